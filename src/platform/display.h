// The display surfaces: software 32-bit surfaces with blits, colour keys and locks,
// and the display object that creates them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pixel_block.h"
#include "platform/types.h"

namespace plat {

class FontCache;  // the fonts text is drawn with (drawing.h)

// BlitRect flags.
constexpr uint32_t kBlitFill = 0x00000400;
constexpr uint32_t kBlitKeyed = 0x00008000;
constexpr uint32_t kBlitWait = 0x01000000;
// BlitAt flags.
constexpr uint32_t kBlitAtOpaque = 0x00000000;
constexpr uint32_t kBlitAtKeyed = 0x00000001;
constexpr uint32_t kBlitAtWait = 0x00000010;
constexpr uint32_t kBlitAtNoWait = 0x00000020;
// Lock flags.
constexpr uint32_t kLockWait = 0x00000001;
// Surface description flags and capabilities.
constexpr uint32_t kDescCaps = 0x00000001;
constexpr uint32_t kDescHeight = 0x00000002;
constexpr uint32_t kDescWidth = 0x00000004;
constexpr uint32_t kSurfaceKindOffscreen = 0x00000040;
constexpr uint32_t kSurfaceKindScreen = 0x00000200;
// Cooperative levels.
constexpr uint32_t kDisplayFullScreen = 0x00000001;
constexpr uint32_t kDisplayAllowReboot = 0x00000002;
constexpr uint32_t kDisplayWindowed = 0x00000008;
constexpr uint32_t kDisplayExclusive = 0x00000010;

// What a surface is asked to be.
struct SurfaceDesc {
  uint32_t flags = 0;  // kDesc*
  uint32_t caps = 0;   // kSurfaceKind*
  int32_t width = 0;
  int32_t height = 0;
};

// A locked surface's memory: pitch is in bytes, bits points at the first pixel of the locked
// rectangle. Valid until Unlock.
struct LockedRect {
  uint32_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// An off-screen surface of 32-bit pixels 0x00RRGGBB. Blits clip to both surfaces and fail with
// kSurfaceBusy while either side is locked or has its device context borrowed. A surface keeps
// its pixels for its whole life: neither backend takes one away.
class Surface {
 public:
  Surface(int32_t width, int32_t height);
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Pitch() const { return pitch_; }  // bytes per row

  // Blit of src's srcRect (whole source when null) into dst (whole surface when null),
  // stretching when the sizes differ. With kBlitFill, src is ignored and the destination
  // is filled with fillColor (a raw pixel). kBlitKeyed skips source pixels equal to the
  // source's colour key.
  virtual StatusCode BlitRect(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t flags,
                              uint32_t fillColor = 0);
  // Copy of src's srcRect (whole source when null) to (x, y) at 1:1. kBlitAtKeyed
  // skips pixels equal to the source's colour key. Fails with kInvalidParams when the
  // rectangle does not lie inside both surfaces.
  virtual StatusCode BlitAt(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags);

  // Source colour key (low = high): the raw pixel value that keyed blits skip.
  StatusCode SetColorKey(uint32_t key);
  StatusCode GetColorKey(uint32_t* key) const;
  bool HasColorKey() const { return hasColorKey_; }
  uint32_t ColorKey() const { return colorKey_; }

  // Locks a rectangle (whole surface when null). Fails with kSurfaceBusy when already locked or
  // while the device context is borrowed.
  StatusCode Lock(const Rect* rect, LockedRect* out, uint32_t flags);
  StatusCode Unlock(const Rect* rect);
  bool IsLocked() const { return locked_; }

  // Borrowing the device context for canvas drawing (see drawing.h). While borrowed, blits and locks
  // fail with kSurfaceBusy; a second BorrowCanvas fails with kCanvasAlreadyBorrowed.
  StatusCode BorrowCanvas();
  StatusCode ReturnCanvas();
  bool CanvasBorrowed() const { return canvasBorrowed_; }

  // The fonts device contexts on this surface draw with: those of the display object that made
  // it (see DisplayDevice::Fonts), or, for a surface made on its own, a cache of its own made at
  // the first font selected.
  FontCache& Fonts();
  void ShareFonts(std::shared_ptr<FontCache> fonts) { fonts_ = std::move(fonts); }

  // Direct pixel access for platform code (presenting, canvas, tests). Program code locks.
  uint32_t* Row(int32_t y) {
    if (shared_ || pendingFill_ || borrowedRows_ > 0) return PrepareRow(y, 0, width_, false);
    return rows_[static_cast<size_t>(y)];
  }
  const uint32_t* Row(int32_t y) const {
    if (pendingFill_) FillPendingRow(y);
    return rows_[static_cast<size_t>(y)];
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
  void SetPixel(int32_t x, int32_t y, uint32_t p) { Row(y)[x] = p; }

  // A counted reference to the surface's picture as it stands, in one block, for a reader on
  // another thread; the surface's next write goes to memory of its own. Platform side (the
  // browser's page). A picture whose rows lie in more than one block is gathered into one first.
  PixelRef SharePixels() const;
  // The same, row by row, with no copy: rows the surface took from another picture and did not
  // write stay in that picture's memory (the presenter).
  PixelRows ShareRows() const;

 protected:
  // Called after a successful BlitRect or BlitAt into this surface; the primary surface presents.
  virtual void Written() {}

 private:
  StatusCode CheckUsable(const Surface* src) const;

  // The memory behind the pixels is shared between surfaces that copied a whole picture from
  // one another, row by row: each row lies either in the surface's own block or in a block it
  // holds from the picture it took (borrowed_), and the first write into a borrowed row copies
  // that row alone into the own block. So a picture drawn over another in a few places costs
  // those rows, not a copy of the whole. A fill of the whole surface waits until a pixel is
  // wanted: a row keeps its real pixels up to validTo_[y] and stands for the fill colour beyond.
  // The first write that covers a span opaquely does not fill it first, so a picture drawn over
  // the whole surface costs no clear before it.
  //
  // Makes the own block one nobody else holds (rows in the one held before become borrowed).
  void OwnBlock() const;
  // Row y in the own block, its real pixels copied there if it was borrowed, except columns
  // [skip0, skip1) that the caller is about to set.
  uint32_t* TakeRow(int32_t y, int32_t skip0, int32_t skip1) const;
  // Every row in the own block.
  void TakeAllRows() const;
  // Makes the block every row is borrowed from the surface's own, when nobody else holds it and
  // each row lies at its place in it; false, and nothing changed, otherwise.
  bool TakeWholeBorrowedBlock() const;
  // Readies row y for a write of columns [x0, x1); `covers` says the write sets every one of
  // them without reading them.
  uint32_t* PrepareRow(int32_t y, int32_t x0, int32_t x1, bool covers);
  uint32_t* WritableRow(int32_t y, int32_t x0, int32_t x1, bool covers) {
    if (shared_ || pendingFill_ || borrowedRows_ > 0) return PrepareRow(y, x0, x1, covers);
    return rows_[static_cast<size_t>(y)];
  }
  uint32_t* OwnRowStart(int32_t y) const { return data_ + static_cast<size_t>(y) * (pitch_ / 4); }
  // Every row pointing at its place in the own block, nothing borrowed.
  void RowsToOwnBlock() const;
  void FillPendingRow(int32_t y) const;
  void FillAllPending() const;
  // Every pixel real, in the own block, nobody else holding it: before a lock hands out the memory.
  void MakeAllWritable();
  // A fill of the whole surface, kept for later.
  void DeferFill(uint32_t color);
  // This surface takes the whole picture of src (of the same size) without a copy.
  void Adopt(const Surface& src);
  size_t PixelCount() const { return static_cast<size_t>(std::max(width_, 1)) * std::max(height_, 1); }

  int32_t width_;
  int32_t height_;
  int32_t pitch_;
  mutable PixelBlock* block_;
  mutable uint32_t* data_;
  // Where each row's pixels are, and the blocks of the rows that are not in block_.
  mutable std::vector<uint32_t*> rows_;
  mutable std::vector<PixelRef> borrowed_;
  mutable int32_t borrowedRows_ = 0;
  // Someone else may hold block_: a write first checks and takes a block of its own.
  mutable bool shared_ = false;
  mutable bool pendingFill_ = false;
  uint32_t fillColor_ = 0;
  mutable int32_t pendingRows_ = 0;
  mutable std::vector<int32_t> validTo_;
  bool hasColorKey_ = false;
  uint32_t colorKey_ = 0;
  bool locked_ = false;
  bool canvasBorrowed_ = false;
  std::shared_ptr<FontCache> fonts_;
};

// A clipper bound to the main window: blits to the primary stay inside the window's client area.
class Clipper {
 public:
  virtual ~Clipper() = default;
};

// The display object. Owned by the backend; the program holds it by
// reference. Surfaces it creates are owned by the caller.
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;

  // Creating the display object at the first display set-up, and releasing it at exit.
  virtual StatusCode Create() { return kOk; }
  virtual void Release() {}

  virtual StatusCode SetAccessLevel(uint32_t flags) = 0;
  // Windowed: the desktop keeps its size. Full screen: the 800 x 600 frame fills the display.
  virtual StatusCode SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
  // Off-screen plain surfaces get the desc's size; kSurfaceKindScreen gives the visible
  // screen, whose blits present. Returns kOutOfMemory and leaves out empty on refusal.
  virtual StatusCode CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* out) = 0;
  virtual StatusCode CreateClipper(std::unique_ptr<Clipper>* out) = 0;
  // Attaches the clipper to the primary (null detaches).
  virtual StatusCode SetClipper(Surface* primary, Clipper* clipper) = 0;

  // The fonts of the program this display object serves, made at the first call and shared by
  // every surface it makes: matched faces and rendered glyphs are kept for the program's life,
  // and two programs in one process keep apart.
  const std::shared_ptr<FontCache>& Fonts();

 private:
  std::shared_ptr<FontCache> fonts_;
};

}  // namespace plat
