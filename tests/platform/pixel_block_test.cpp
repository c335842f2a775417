// Pixel blocks: zeroed ones are zero at every size, whatever the pool held before, and a large
// one takes no memory until it is written.
#include "platform/pixel_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using plat::PixelBlock;

// Around the size from which a block is mapped on its own, and the frames' sizes.
constexpr size_t kCounts[] = {1, 1000, 65535, 65536, 65537, 800 * 600, 1920 * 1080};

size_t NonZero(const PixelBlock& b) {
  size_t n = 0;
  for (size_t i = 0; i < b.Count(); ++i) n += b.Pixels()[i] != 0;
  return n;
}

TEST(PixelBlock, ANewZeroedBlockIsZeroAndWritableToItsEnd) {
  for (size_t count : kCounts) {
    SCOPED_TRACE(count);
    PixelBlock* b = PixelBlock::NewZeroed(count);
    ASSERT_EQ(b->Count(), count);
    EXPECT_EQ(NonZero(*b), 0u);
    for (size_t i = 0; i < count; ++i) b->Pixels()[i] = static_cast<uint32_t>(i * 2654435761u) | 1u;
    EXPECT_EQ(b->Pixels()[count - 1], static_cast<uint32_t>((count - 1) * 2654435761u) | 1u);
    EXPECT_EQ(NonZero(*b), count);
    b->Release();
  }
}

TEST(PixelBlock, ZeroedBlocksAreZeroAfterDirtyOnesWentBackToThePool) {
  for (size_t count : kCounts) {
    SCOPED_TRACE(count);
    // More dirty blocks than the pool keeps, so that some are freed and some wait in it.
    std::vector<PixelBlock*> dirty;
    for (int i = 0; i < 10; ++i) {
      PixelBlock* b = PixelBlock::Recycled(count);
      ASSERT_EQ(b->Count(), count);
      for (size_t j = 0; j < count; ++j) b->Pixels()[j] = 0xFFFFFFFFu;
      dirty.push_back(b);
    }
    for (PixelBlock* b : dirty) b->Release();
    for (int i = 0; i < 10; ++i) {
      PixelBlock* z = PixelBlock::NewZeroed(count);
      EXPECT_EQ(NonZero(*z), 0u) << "block " << i;
      z->Release();
    }
    // The pool still hands out its blocks, of the size asked for, whole.
    PixelBlock* again = PixelBlock::Recycled(count);
    ASSERT_EQ(again->Count(), count);
    again->Pixels()[0] = 1;
    again->Pixels()[count - 1] = 2;
    EXPECT_EQ(again->Pixels()[count - 1], 2u);
    again->Release();
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_PIXELS_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_PIXELS_ONLY 1
#endif
#endif

#ifndef HEAP_PIXELS_ONLY
// Pages of the block that are in memory.
size_t ResidentPages(const PixelBlock& b) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(b.Pixels());
  const uintptr_t first = start / page * page;
  const size_t bytes = start + b.Count() * 4 - first;
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(first), bytes, resident.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  for (unsigned char r : resident) n += r & 1;
  return n;
}
#endif

TEST(PixelBlock, ALargeZeroedBlockTakesMemoryOnlyWhereWritten) {
#ifdef HEAP_PIXELS_ONLY
  GTEST_SKIP() << "under AddressSanitizer every block comes from the heap";
#else
  PixelBlock* b = PixelBlock::NewZeroed(1920 * 1080);
  const size_t untouched = ResidentPages(*b);
  // Half the rows written: about half the pages come in.
  for (size_t i = 0; i < b->Count() / 2; ++i) b->Pixels()[i] = 7;
  const size_t half = ResidentPages(*b);
  const size_t pages = b->Count() * 4 / static_cast<size_t>(sysconf(_SC_PAGESIZE));
  b->Release();
  EXPECT_LE(untouched, 2u) << "of " << pages << " pages";
  EXPECT_GE(half, pages / 2 - 1) << "of " << pages << " pages";
  // A system that backs large mappings with 2 MB pages brings in up to one more of them.
  const size_t hugePage = 2 * 1024 * 1024 / static_cast<size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_LE(half, pages / 2 + hugePage + 2) << "of " << pages << " pages";
#endif
}

}  // namespace
