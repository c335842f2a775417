// Software 32-bit surfaces: blits, colour fill, colour keys, locks and the lost state.
#include <algorithm>
#include <cstring>

#include "platform/display.h"

namespace plat {
namespace {

// One row of a keyed copy between two different surfaces, written without a branch per pixel
// so that the compiler turns it into vector selects: sprites with ragged outlines otherwise
// pay a mispredicted branch at every edge. The destination pixel is read whether it is kept or
// not: a read only under the condition is one a compiler may not move ahead of it, and clang
// (the browser build's) then keeps a branch per pixel.
void KeyedRowCopy(const uint32_t* __restrict src, uint32_t* __restrict dst, int32_t w, uint32_t key) {
  for (int32_t i = 0; i < w; ++i) {
    const uint32_t p = src[i], under = dst[i];
    dst[i] = p != key ? p : under;
  }
}

// Rows of two different surfaces never overlap, so they take memcpy; memmove is kept for copies
// within one surface. (Under AddressSanitizer memmove is a byte loop, and the sanitized soak
// spends most of its time in full-frame copies.)
void RowCopy(const uint32_t* src, uint32_t* dst, int32_t w, bool sameSurface) {
  if (w <= 0) return;
  if (sameSurface) std::memmove(dst, src, static_cast<size_t>(w) * 4);
  else std::memcpy(dst, src, static_cast<size_t>(w) * 4);
}

void RowFill(uint32_t* dst, int32_t w, uint32_t color) {
  if (w <= 0) return;
  const uint8_t b = static_cast<uint8_t>(color);
  if (color == b * 0x01010101u) std::memset(dst, b, static_cast<size_t>(w) * 4);
  else std::fill_n(dst, w, color);
}

// A copy of the whole of a source as large as the destination, to the destination's origin.
bool WholePicture(const Surface& src, const Rect& s, int32_t x, int32_t y, int32_t width, int32_t height) {
  return x == 0 && y == 0 && s.left == 0 && s.top == 0 && s.right == width && s.bottom == height &&
         src.Width() == width && src.Height() == height;
}

}  // namespace

Surface::Surface(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(std::max(width, 1) * 4) {
  block_ = PixelBlock::NewZeroed(PixelCount());
  data_ = block_->Pixels();
}

Surface::~Surface() { block_->Release(); }

void Surface::Own(bool keep) const {
  if (!shared_) return;
  shared_ = false;
  if (block_->Unique()) return;
  PixelBlock* own = PixelBlock::Recycled(PixelCount());
  uint32_t* to = own->Pixels();
  const size_t stride = static_cast<size_t>(pitch_ / 4);
  if (keep && !pendingFill_) {
    std::memcpy(to, data_, PixelCount() * 4);
  } else if (keep) {
    // Only what is real: the rest stands for the fill and is written when wanted.
    for (int32_t y = 0; y < height_; ++y)
      if (validTo_[y] > 0) std::memcpy(to + y * stride, data_ + y * stride, static_cast<size_t>(validTo_[y]) * 4);
  }
  block_->Release();
  block_ = own;
  data_ = to;
}

void Surface::FillPendingRow(int32_t y) const {
  if (y < 0 || y >= height_ || validTo_[y] >= width_) return;
  Own(true);
  uint32_t* row = data_ + static_cast<size_t>(y) * (pitch_ / 4);
  RowFill(row + validTo_[y], width_ - validTo_[y], fillColor_);
  validTo_[y] = width_;
  if (--pendingRows_ == 0) pendingFill_ = false;
}

void Surface::FillAllPending() const {
  // Most rows are whole by now (a frame's draws cover them): only the others take the call.
  for (int32_t y = 0; pendingFill_ && y < height_; ++y)
    if (validTo_[static_cast<size_t>(y)] < width_) FillPendingRow(y);
}

uint32_t* Surface::PrepareRow(int32_t y, int32_t x0, int32_t x1, bool covers) {
  Own(true);
  uint32_t* row = data_ + static_cast<size_t>(y) * (pitch_ / 4);
  if (pendingFill_ && y >= 0 && y < height_ && validTo_[y] < width_) {
    int32_t& valid = validTo_[y];
    // The columns before the write, or under it when it reads them, take the fill now.
    const int32_t need = std::min(covers ? x0 : x1, width_);
    if (need > valid) {
      RowFill(row + valid, need - valid, fillColor_);
      valid = need;
    }
    if (covers && x0 <= valid) valid = std::max(valid, std::min(x1, width_));
    if (valid >= width_ && --pendingRows_ == 0) pendingFill_ = false;
  }
  return row;
}

void Surface::MakeAllWritable() {
  FillAllPending();
  Own(true);
}

void Surface::DeferFill(uint32_t color) {
  if (width_ == 0 || height_ == 0) return;
  pendingFill_ = true;
  fillColor_ = color;
  pendingRows_ = height_;
  validTo_.assign(static_cast<size_t>(height_), 0);
}

void Surface::Adopt(const Surface& src) {
  src.FillAllPending();
  pendingFill_ = false;
  pendingRows_ = 0;
  if (block_ != src.block_) {
    src.block_->AddRef();
    block_->Release();
    block_ = src.block_;
    data_ = block_->Pixels();
  }
  shared_ = src.shared_ = true;
}

PixelRef Surface::SharePixels() const {
  FillAllPending();
  block_->AddRef();
  shared_ = true;
  return PixelRef(block_);
}

StatusCode Surface::CheckUsable(const Surface* src) const {
  if (locked_ || canvasBorrowed_ || (src && (src->locked_ || src->canvasBorrowed_))) return kSurfaceBusy;
  return kOk;
}

StatusCode Surface::BlitRect(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t flags, uint32_t fillColor) {
  const Rect whole{0, 0, width_, height_};
  const Rect d = dst ? *dst : whole;
  if (flags & kBlitFill) {
    if (StatusCode r = CheckUsable(nullptr); Failed(r)) return r;
    const int32_t l = std::max(d.left, 0), t = std::max(d.top, 0);
    const int32_t rr = std::min(d.right, width_), b = std::min(d.bottom, height_);
    if (l == 0 && t == 0 && rr == width_ && b == height_) {
      DeferFill(fillColor);
    } else if (l < rr) {
      for (int32_t y = t; y < b; ++y) RowFill(WritableRow(y, l, rr, true) + l, rr - l, fillColor);
    }
    Written();
    return kOk;
  }
  if (!src) return kInvalidParams;
  if (StatusCode r = CheckUsable(src); Failed(r)) return r;
  const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width_, src->height_};
  if (s.Width() <= 0 || s.Height() <= 0 || d.Width() <= 0 || d.Height() <= 0) return kInvalidParams;
  if (s.left < 0 || s.top < 0 || s.right > src->width_ || s.bottom > src->height_) return kInvalidParams;
  const bool keyed = (flags & kBlitKeyed) && src->hasColorKey_;
  const uint32_t key = src->colorKey_;
  const int32_t y0 = std::max(d.top, 0), y1 = std::min(d.bottom, height_);
  const int32_t x0 = std::max(d.left, 0), x1 = std::min(d.right, width_);
  // A destination wholly beside the surface leaves no column to write.
  if (x0 >= x1 || y0 >= y1) {
    Written();
    return kOk;
  }
  const bool sameSize = s.Width() == d.Width() && s.Height() == d.Height();
  if (sameSize && !keyed && src != this && WholePicture(*src, s, d.left, d.top, width_, height_) && d.right == width_ &&
      d.bottom == height_) {
    Adopt(*src);
    Written();
    return kOk;
  }
  if (src == this) MakeAllWritable();
  const Surface& from = *src;
  for (int32_t y = y0; y < y1; ++y) {
    const int32_t sy = sameSize
                           ? s.top + (y - d.top)
                           : s.top + static_cast<int32_t>(static_cast<int64_t>(y - d.top) * s.Height() / d.Height());
    uint32_t* drow = WritableRow(y, x0, x1, !keyed);
    const uint32_t* srow = from.Row(sy);
    if (sameSize && src != this) {
      if (keyed) KeyedRowCopy(srow + s.left + (x0 - d.left), drow + x0, x1 - x0, key);
      else RowCopy(srow + s.left + (x0 - d.left), drow + x0, x1 - x0, false);
      continue;
    }
    for (int32_t x = x0; x < x1; ++x) {
      const int32_t sx = sameSize
                             ? s.left + (x - d.left)
                             : s.left + static_cast<int32_t>(static_cast<int64_t>(x - d.left) * s.Width() / d.Width());
      const uint32_t p = srow[sx];
      if (keyed && p == key) continue;
      drow[x] = p;
    }
  }
  Written();
  return kOk;
}

StatusCode Surface::BlitAt(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (!src) return kInvalidParams;
  if (StatusCode r = CheckUsable(src); Failed(r)) return r;
  const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width_, src->height_};
  if (s.Width() <= 0 || s.Height() <= 0) return kInvalidParams;
  if (s.left < 0 || s.top < 0 || s.right > src->width_ || s.bottom > src->height_) return kInvalidParams;
  if (x < 0 || y < 0 || x + s.Width() > width_ || y + s.Height() > height_) return kInvalidParams;
  const bool keyed = (flags & kBlitAtKeyed) && src->hasColorKey_;
  const uint32_t key = src->colorKey_;
  const int32_t w = s.Width();
  if (!keyed && src != this && WholePicture(*src, s, x, y, width_, height_)) {
    Adopt(*src);
    Written();
    return kOk;
  }
  if (src == this) MakeAllWritable();
  const Surface& from = *src;
  for (int32_t j = 0; j < s.Height(); ++j) {
    uint32_t* drow = WritableRow(y + j, x, x + w, !keyed) + x;
    const uint32_t* srow = from.Row(s.top + j) + s.left;
    if (!keyed) {
      RowCopy(srow, drow, w, src == this);
      continue;
    }
    if (src != this) {
      KeyedRowCopy(srow, drow, w, key);
      continue;
    }
    for (int32_t i = 0; i < w; ++i) {
      const uint32_t p = srow[i];
      if (p != key) drow[i] = p;
    }
  }
  Written();
  return kOk;
}

StatusCode Surface::SetColorKey(uint32_t key) {
  hasColorKey_ = true;
  colorKey_ = key;
  return kOk;
}

StatusCode Surface::GetColorKey(uint32_t* key) const {
  if (!hasColorKey_) return kNoColorKey;
  if (key) *key = colorKey_;
  return kOk;
}

StatusCode Surface::Lock(const Rect* rect, LockedRect* out, uint32_t /*flags*/) {
  if (!out) return kInvalidParams;
  if (locked_ || canvasBorrowed_) return kSurfaceBusy;
  const Rect r = rect ? *rect : Rect{0, 0, width_, height_};
  if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.Width() < 0 || r.Height() < 0)
    return kInvalidParams;
  MakeAllWritable();
  locked_ = true;
  out->bits = Row(r.top) + r.left;
  out->pitch = pitch_;
  out->width = r.Width();
  out->height = r.Height();
  return kOk;
}

StatusCode Surface::Unlock(const Rect*) {
  if (!locked_) return kNotLocked;
  locked_ = false;
  return kOk;
}

StatusCode Surface::BorrowCanvas() {
  if (canvasBorrowed_) return kCanvasAlreadyBorrowed;
  if (locked_) return kSurfaceBusy;
  canvasBorrowed_ = true;
  return kOk;
}

StatusCode Surface::ReturnCanvas() {
  if (!canvasBorrowed_) return kInvalidParams;
  canvasBorrowed_ = false;
  return kOk;
}

}  // namespace plat
