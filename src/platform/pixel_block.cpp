// Counted pixel blocks and the pool of finished ones.
#include "platform/pixel_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace plat {
namespace {

// Finished blocks wait here for the next frame of their size: a frame, the one being shown and
// the one waiting to be shown take a block each, so a handful covers a program's surfaces.
constexpr size_t kPooledBlocks = 6;

struct Pool {
  std::mutex lock;
  std::vector<PixelBlock*> free;  // the newest last
};

Pool& ThePool() {
  // Shared by every program in the process; it only ever holds memory nobody refers to.
  static Pool* pool = new Pool;
  return *pool;
}

// A large block is mapped from the system on its own: its pages are zero already and are only
// touched (and zeroed by the system) where the surface is first written, in the one pass of its
// first draw, and a block that is never written costs no memory. malloc would hand back a
// freed block again once its threshold has grown past a frame's size, and calloc would then
// clear it whole. Small blocks, and every block under AddressSanitizer (which watches the
// heap's bounds only), come from the heap, as do all of them in the browser, whose mapping is
// the heap cleared.
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
#define BRINWICK_HEAP_PIXELS_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINWICK_HEAP_PIXELS_ONLY 1
#endif
#endif
#ifdef BRINWICK_HEAP_PIXELS_ONLY
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
constexpr size_t kMappedBytes = 256 * 1024;

size_t BytesOf(size_t count) { return std::max<size_t>(count, 1) * sizeof(uint32_t); }
bool Mapped(size_t bytes) { return kMapLargeBlocks && bytes >= kMappedBytes; }

uint32_t* Allocate(size_t count, bool zeroed) {
  const size_t bytes = BytesOf(count);
  void* p = nullptr;
  if (Mapped(bytes)) {
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  } else {
    p = zeroed ? std::calloc(bytes / sizeof(uint32_t), sizeof(uint32_t)) : std::malloc(bytes);
  }
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<uint32_t*>(p);
}

void Free(uint32_t* pixels, size_t count) {
  const size_t bytes = BytesOf(count);
  if (Mapped(bytes)) munmap(pixels, bytes);
  else std::free(pixels);
}

}  // namespace

PixelBlock* PixelBlock::NewZeroed(size_t count) { return new PixelBlock(Allocate(count, true), count); }

PixelBlock* PixelBlock::Recycled(size_t count) {
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    for (size_t i = pool.free.size(); i-- > 0;) {
      if (pool.free[i]->count_ != count) continue;
      PixelBlock* b = pool.free[i];
      pool.free.erase(pool.free.begin() + static_cast<std::ptrdiff_t>(i));
      b->refs_.store(1, std::memory_order_relaxed);
      return b;
    }
  }
  return new PixelBlock(Allocate(count, false), count);
}

void PixelBlock::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  PixelBlock* evicted = this;
  {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.free.push_back(this);
    if (pool.free.size() > kPooledBlocks) {
      evicted = pool.free.front();
      pool.free.erase(pool.free.begin());
    } else {
      evicted = nullptr;
    }
  }
  delete evicted;
}

PixelBlock::~PixelBlock() { Free(pixels_, count_); }

}  // namespace plat
