// Pixel memory that surfaces and the presenter share instead of copying: a counted block that
// its holders only read while another holds it too, and a small pool of finished blocks, so
// that a frame's new memory is neither allocated nor faulted in on every frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

class PixelBlock {
 public:
  // A block of `count` pixels, every one 0; one reference, the caller's.
  static PixelBlock* NewZeroed(size_t count);
  // A block of `count` pixels holding whatever an earlier holder left: for a caller that writes
  // every pixel before it reads one. One reference, the caller's.
  static PixelBlock* Recycled(size_t count);

  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the last one hands the block to the pool (or frees it).
  void Release();
  // True when the caller holds the only reference. The caller may then write: every other
  // holder's reads happened before its release, which this observes.
  bool Unique() const { return refs_.load(std::memory_order_acquire) == 1; }

  uint32_t* Pixels() { return pixels_; }
  const uint32_t* Pixels() const { return pixels_; }
  size_t Count() const { return count_; }

  PixelBlock(const PixelBlock&) = delete;
  PixelBlock& operator=(const PixelBlock&) = delete;

 private:
  PixelBlock(uint32_t* pixels, size_t count) : pixels_(pixels), count_(count) {}
  ~PixelBlock();

  std::atomic<int32_t> refs_{1};
  uint32_t* pixels_;
  size_t count_;
};

// One counted reference to a block, for holders beside the surfaces (the presenter thread).
class PixelRef {
 public:
  PixelRef() = default;
  // Takes over the caller's reference.
  explicit PixelRef(PixelBlock* adopted) : block_(adopted) {}
  PixelRef(const PixelRef& o) : block_(o.block_) {
    if (block_) block_->AddRef();
  }
  PixelRef(PixelRef&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
  PixelRef& operator=(PixelRef o) noexcept {
    std::swap(block_, o.block_);
    return *this;
  }
  ~PixelRef() {
    if (block_) block_->Release();
  }

  const PixelBlock* get() const { return block_; }
  // Hands the reference back to the caller, who releases it.
  PixelBlock* Detach() { return std::exchange(block_, nullptr); }
  const uint32_t* Pixels() const { return block_ ? block_->Pixels() : nullptr; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  PixelBlock* block_ = nullptr;
};

// A picture held row by row: each row points into one of the blocks it holds a reference to, so
// that a picture made of another's rows and a few of its own is handed on without a copy. Rows
// of two pictures that point at the same memory hold the same pixels (a block held by more than
// one is only read).
class PixelRows {
 public:
  PixelRows() = default;

  explicit operator bool() const { return !rows_.empty(); }
  int32_t Height() const { return static_cast<int32_t>(rows_.size()); }
  const uint32_t* Row(int32_t y) const { return rows_[static_cast<size_t>(y)]; }
  const uint32_t* const* Rows() const { return rows_.data(); }

 private:
  friend class Surface;
  std::vector<const uint32_t*> rows_;
  std::vector<PixelRef> blocks_;
};

}  // namespace plat
