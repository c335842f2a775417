// Counted pixel blocks and the pool of finished ones.
#include "platform/pixel_block.h"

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

// The pixels come from malloc and go back to free. A large block is fresh memory from the
// system, which is zero already: calloc then writes nothing, and the pages are only touched (and
// zeroed by the system) where the surface is first written, in the one pass of its first draw.
uint32_t* Allocate(size_t count, bool zeroed) {
  const size_t n = std::max<size_t>(count, 1);
  void* p = zeroed ? std::calloc(n, sizeof(uint32_t)) : std::malloc(n * sizeof(uint32_t));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<uint32_t*>(p);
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

PixelBlock::~PixelBlock() { std::free(pixels_); }

}  // namespace plat
