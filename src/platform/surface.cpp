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
  rows_.resize(static_cast<size_t>(height_));
  RowsToOwnBlock();
}

Surface::~Surface() { block_->Release(); }

void Surface::RowsToOwnBlock() const {
  for (int32_t y = 0; y < height_; ++y) rows_[static_cast<size_t>(y)] = OwnRowStart(y);
  borrowed_.clear();
  borrowedRows_ = 0;
}

void Surface::OwnBlock() const {
  if (!shared_) return;
  shared_ = false;
  if (block_->Unique()) return;
  // The rows in the block others hold now are borrowed from it; a write copies them one by one.
  if (borrowedRows_ < height_) borrowed_.emplace_back(block_);  // takes over this surface's reference
  else block_->Release();
  borrowedRows_ = height_;
  block_ = PixelBlock::Recycled(PixelCount());
  data_ = block_->Pixels();
  // A picture taken again and again and written in a few rows each time would hold on to ever more
  // blocks: past a few, the rows are gathered into the own block.
  constexpr size_t kMostBorrowedBlocks = 4;
  if (borrowed_.size() > kMostBorrowedBlocks) TakeAllRows();
}

uint32_t* Surface::TakeRow(int32_t y, int32_t skip0, int32_t skip1) const {
  OwnBlock();
  uint32_t* own = OwnRowStart(y);
  uint32_t*& row = rows_[static_cast<size_t>(y)];
  if (row == own) return own;
  if (TakeWholeBorrowedBlock()) return OwnRowStart(y);
  // Only what is real: beyond validTo_ the row stands for the kept fill.
  const int32_t real = pendingFill_ ? validTo_[static_cast<size_t>(y)] : width_;
  const int32_t head = std::min(std::max(skip0, 0), real);
  const int32_t tail = std::max(std::min(skip1, real), head);
  if (head > 0) std::memcpy(own, row, static_cast<size_t>(head) * 4);
  if (real > tail) std::memcpy(own + tail, row + tail, static_cast<size_t>(real - tail) * 4);
  row = own;
  if (--borrowedRows_ == 0) borrowed_.clear();
  return own;
}

bool Surface::TakeWholeBorrowedBlock() const {
  // Only at the first write after a picture was taken whole, from a surface that is gone since.
  if (borrowedRows_ != height_ || borrowed_.size() != 1 || !borrowed_[0].get()->Unique() ||
      borrowed_[0].get()->Count() != PixelCount())
    return false;
  const uint32_t* start = borrowed_[0].Pixels();
  for (int32_t y = 0; y < height_; ++y)
    if (rows_[static_cast<size_t>(y)] != start + static_cast<size_t>(y) * (pitch_ / 4)) return false;
  // Nobody else holds the block its rows are in, each at its place: that block becomes the
  // surface's own, and no row is copied.
  block_->Release();
  block_ = borrowed_[0].Detach();
  data_ = block_->Pixels();
  borrowed_.clear();
  borrowedRows_ = 0;
  return true;
}

void Surface::TakeAllRows() const {
  OwnBlock();
  for (int32_t y = 0; borrowedRows_ > 0 && y < height_; ++y) TakeRow(y, 0, 0);
}

void Surface::FillPendingRow(int32_t y) const {
  if (y < 0 || y >= height_ || validTo_[y] >= width_) return;
  uint32_t* row = TakeRow(y, 0, 0);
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
  uint32_t* row = TakeRow(y, covers ? x0 : 0, covers ? x1 : 0);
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
  TakeAllRows();
}

void Surface::DeferFill(uint32_t color) {
  if (width_ == 0 || height_ == 0) return;
  // Nothing of the picture stays: a block others hold is left to them now.
  if (shared_ && !block_->Unique()) {
    block_->Release();
    block_ = PixelBlock::Recycled(PixelCount());
    data_ = block_->Pixels();
  }
  shared_ = false;
  RowsToOwnBlock();
  pendingFill_ = true;
  fillColor_ = color;
  pendingRows_ = height_;
  validTo_.assign(static_cast<size_t>(height_), 0);
}

void Surface::Adopt(const Surface& src) {
  src.FillAllPending();
  pendingFill_ = false;
  pendingRows_ = 0;
  // The blocks src's rows lie in, held before this surface lets go of its own.
  std::vector<PixelRef> blocks = src.borrowed_;
  if (src.borrowedRows_ < src.height_) {
    src.block_->AddRef();
    blocks.emplace_back(src.block_);
    src.shared_ = true;
  }
  rows_ = src.rows_;
  borrowed_ = std::move(blocks);
  borrowedRows_ = 0;
  for (int32_t y = 0; y < height_; ++y)
    if (rows_[static_cast<size_t>(y)] != OwnRowStart(y)) ++borrowedRows_;
  // Rows still in the own block (a picture that was this surface's) are in a block src holds too.
  if (borrowedRows_ < height_) shared_ = true;
  if (borrowedRows_ == 0) borrowed_.clear();
}

PixelRef Surface::SharePixels() const {
  FillAllPending();
  if (borrowedRows_ > 0) {
    // Every row at its place in one block (a picture taken whole): that block.
    for (const PixelRef& b : borrowed_) {
      bool whole = true;
      for (int32_t y = 0; whole && y < height_; ++y)
        whole = rows_[static_cast<size_t>(y)] == b.Pixels() + static_cast<size_t>(y) * (pitch_ / 4);
      if (whole) return b;
    }
    TakeAllRows();
  }
  block_->AddRef();
  shared_ = true;
  return PixelRef(block_);
}

PixelRows Surface::ShareRows() const {
  FillAllPending();
  PixelRows out;
  out.rows_.assign(rows_.begin(), rows_.end());
  out.blocks_ = borrowed_;
  if (borrowedRows_ < height_) {
    block_->AddRef();
    out.blocks_.emplace_back(block_);
    shared_ = true;
  }
  return out;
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
