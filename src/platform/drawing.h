// The drawing routines: device contexts over surfaces, fonts, text, pens, brushes, shapes, pixels
// and stretch copies from memory contexts holding decoded bitmaps. Pure software.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/types.h"

namespace plat {

// Font weights as canvas counts them.
constexpr int32_t kWeightNormal = 400;
constexpr int32_t kWeightBold = 700;
constexpr int32_t kWeightExtraBold = 800;

// What a font is asked to be. A positive height is the cell height (ascent plus descent), a
// negative one the character height (em size); 0 takes a default of 16. A width of 0 keeps the
// face's own proportions; otherwise glyphs are scaled horizontally so that the average
// character width comes out as the width.
struct FontRequest {
  std::string face;
  int32_t height = 0;
  int32_t width = 0;
  int32_t weight = kWeightNormal;
  bool italic = false;
};

struct TextMetrics {
  int32_t height = 0;  // cell height, ascent + descent
  int32_t ascent = 0;  // from the top of the cell to the baseline
  int32_t descent = 0;
  int32_t averageCharWidth = 0;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const Size&) const = default;
};

class FontFace;  // a matched face at one size, shared through the font cache

// The fonts of one program: its own fontconfig configuration (with the program's font rules),
// a FreeType library, and every face matched, opened and sized so far with its rendered glyphs.
// Making the same font again costs a table look-up and opens no file. Safe to use from several
// threads. Made by MakeFontCache; owned by the display object (DisplayDevice::Fonts) and shared by
// its surfaces.
std::shared_ptr<FontCache> MakeFontCache();

// A font object: the request alone. It is matched and loaded, through the
// surface's font cache, when a device context selects it. Never fails: when no face can be
// matched or loaded, text drawn with it draws nothing and measures 0 wide.
class Font {
 public:
  explicit Font(const FontRequest& request) : request_(request) {}
  const FontRequest& Request() const { return request_; }

 private:
  FontRequest request_;
};

// The file and family fontconfig chose for a request ("" when none), for diagnostics and tests.
std::string FontFilePath(FontCache& cache, const FontRequest& request);
std::string FontFamilyName(FontCache& cache, const FontRequest& request);

enum class PenStyle { Solid, Null };
struct Pen {
  PenStyle style = PenStyle::Solid;
  int32_t width = 1;
  Rgb color = 0;
  static Pen Solid(Rgb c, int32_t w = 1) { return Pen{PenStyle::Solid, w, c}; }
  static Pen NullPen() { return Pen{PenStyle::Null, 0, 0}; }
};

struct Brush {
  bool hollow = false;
  Rgb color = 0xFFFFFF;
  static Brush Solid(Rgb c) { return Brush{false, c}; }
  static Brush Hollow() { return Brush{true, 0}; }
};

constexpr int kBackTransparent = 1;
constexpr int kBackOpaque = 2;

// A memory device context with a bitmap selected into it, the source of
// StretchBlit. It does not own the bitmap, which must outlive the selection.
class BitmapSource {
 public:
  BitmapSource() = default;
  // Selects a bitmap; returns the one selected before (null at first).
  const Bitmap* SelectBitmap(const Bitmap* bitmap) {
    const Bitmap* old = bitmap_;
    bitmap_ = bitmap;
    return old;
  }
  const Bitmap* Selected() const { return bitmap_; }

 private:
  const Bitmap* bitmap_ = nullptr;
};

// A surface's device context. Constructing it borrows the surface's context (Surface::BorrowCanvas);
// when that fails, Valid() is false, Result() holds the surface's error and every drawing call
// does nothing. Release() (or the destructor) gives the context back. Drawing is clipped to the
// surface. Text is drawn with its reference point at the top left of the cell.
class Canvas {
 public:
  explicit Canvas(Surface* surface);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Valid() const { return surface_ != nullptr; }
  StatusCode Result() const { return result_; }
  void Release();

  // Matches and loads the font through the surface's font cache (once per cache and request).
  void SelectFont(const Font& font);
  Rgb SetTextColor(Rgb c);
  Rgb SetBackColour(Rgb c);
  int SetBackMode(int mode);
  void SelectPen(const Pen& pen) { pen_ = pen; }
  void SelectBrush(const Brush& brush) { brush_ = brush; }

  // Single-byte text (Latin-1), one line. Returns false when nothing could be drawn at all.
  bool DrawString(int32_t x, int32_t y, std::string_view text);
  Size MeasureString(std::string_view text) const;
  bool GetFontMetrics(TextMetrics* tm) const;

  // Outline with the pen and interior with the brush of (left, top) to (right, bottom), right
  // and bottom exclusive. RoundRect rounds the corners with ellipses ew wide and eh high.
  bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  bool RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew, int32_t eh);
  // A line with the pen from the current position to (x, y), the last point not drawn; (x, y)
  // becomes the current position. Pens wider than a pixel are centred on the line.
  void MoveTo(int32_t x, int32_t y);
  bool LineTo(int32_t x, int32_t y);

  // SetPixel returns the colour set, GetPixel the colour there; kNoColour outside the surface
  // or without a context.
  Rgb SetPixel(int32_t x, int32_t y, Rgb c);
  Rgb GetPixel(int32_t x, int32_t y) const;

  // Copies src's rectangle (sx, sy, sw, sh) onto (dx, dy, dw, dh), scaling by nearest pixel
  // (source copy). False without a context or a selected bitmap, or for empty rectangles.
  bool StretchBlit(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const BitmapSource& src, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh);

 private:
  void FillSpan(int32_t y, int32_t x0, int32_t x1, uint32_t pixel);

  Surface* surface_ = nullptr;
  StatusCode result_ = kOk;
  std::shared_ptr<const FontFace> font_;
  Rgb textColor_ = 0;
  Rgb backColour_ = 0xFFFFFF;
  int backMode_ = kBackOpaque;
  Pen pen_;
  Brush brush_;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
};

}  // namespace plat
