// Counted pixel blocks and the pool of finished ones.
#include "platform/pixel_block.h"

#include <algorithm>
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

}  // namespace

PixelBlock* PixelBlock::NewZeroed(size_t count) {
  return new PixelBlock(new uint32_t[std::max<size_t>(count, 1)](), count);
}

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
  return new PixelBlock(new uint32_t[std::max<size_t>(count, 1)], count);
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

PixelBlock::~PixelBlock() { delete[] pixels_; }

}  // namespace plat
