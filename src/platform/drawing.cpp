// Device contexts over software surfaces: text, shapes, pixels and stretch copies.
#include "platform/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/fonts.h"

namespace plat {
namespace {

// Blends colour c over pixel p with coverage a (0..255); both 0x00RRGGBB. Red and blue are
// worked together in one word; each channel is (c * a + p * (255 - a)) / 255 rounded.
inline uint32_t Blend(uint32_t p, uint32_t c, uint32_t a) {
  if (a == 255) return c;
  const uint32_t na = 255 - a;
  // Red sits in bits 16 to 23 and blue in bits 0 to 7, so each has a 16-bit lane. A lane reaches
  // at most 255 * 255 + 128 = 65153, so blue never carries into red and red never leaves the word.
  uint32_t rb = (c & 0x00FF00FFu) * a + (p & 0x00FF00FFu) * na + 0x00800080u;
  // Divides both lanes by 255 without a division: (t + (t >> 8)) >> 8, where t already holds the
  // rounding 128. For c = 255 over p = 0 at a = 128, t is 32640 + 128 = 32768, then 32768 + 128 =
  // 32896, and the shift gives 128.
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t g = ((c >> 8) & 0xFFu) * a + ((p >> 8) & 0xFFu) * na + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return rb | (g << 8);
}

}  // namespace

void Canvas::SelectFont(const Font& font) {
  // Without a borrowed context the font is dropped, and text calls then fail their font_ check.
  font_ = surface_ ? AcquireFontFace(surface_->Fonts(), font.Request()) : nullptr;
}

Canvas::Canvas(Surface* surface) {
  if (!surface) {
    result_ = kFailed;
    return;
  }
  result_ = surface->BorrowCanvas();
  // surface_ is set only when the borrow succeeded, so Release never returns a context this canvas
  // does not hold. The pointer is not owned: the surface must live until Release or the destructor
  // has run.
  if (Succeeded(result_)) surface_ = surface;
}

Canvas::~Canvas() { Release(); }

void Canvas::Release() {
  if (surface_) surface_->ReturnCanvas();
  // Clearing the pointer makes a second Release, or the destructor after an explicit one, do
  // nothing.
  surface_ = nullptr;
}

Rgb Canvas::SetTextColor(Rgb c) {
  const Rgb old = textColor_;
  textColor_ = c & 0xFFFFFF;
  return old;
}

Rgb Canvas::SetBackColour(Rgb c) {
  const Rgb old = backColour_;
  backColour_ = c & 0xFFFFFF;
  return old;
}

int Canvas::SetBackMode(int mode) {
  const int old = backMode_;
  // Any other value leaves the mode as it was; the current mode is still returned.
  if (mode == kBackTransparent || mode == kBackOpaque) backMode_ = mode;
  return old;
}

void Canvas::FillSpan(int32_t y, int32_t x0, int32_t x1, uint32_t pixel) {
  // The clipping point for shapes, lines and text backgrounds; x1 is exclusive. Callers must have
  // checked surface_. Row does not check y, and asking for it may copy or fill a shared row, so it
  // is fetched only once some pixel is known to be written.
  if (y < 0 || y >= surface_->Height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, surface_->Width());
  if (x0 >= x1) return;
  uint32_t* row = surface_->Row(y);
  std::fill(row + x0, row + x1, pixel);
}

Size Canvas::MeasureString(std::string_view text) const {
  if (!surface_ || !font_) return {};
  int64_t cx = 0;
  // The cast to uint8_t keeps characters above 127 at 128 to 255 where char is signed. The sum is
  // 64-bit and capped on return, so very long text cannot wrap to a negative width.
  for (char ch : text) cx += font_->GlyphFor(static_cast<uint8_t>(ch)).advance;
  return {static_cast<int32_t>(std::min<int64_t>(cx, INT32_MAX)), font_->metrics.height};
}

bool Canvas::GetFontMetrics(TextMetrics* tm) const {
  if (!surface_ || !font_ || !tm) return false;
  *tm = font_->metrics;
  return true;
}

bool Canvas::DrawString(int32_t x, int32_t y, std::string_view text) {
  if (!surface_ || !font_) return false;
  const uint32_t color = PixelFromRgb(textColor_);
  const int32_t w = surface_->Width(), h = surface_->Height();
  if (backMode_ == kBackOpaque && !text.empty()) {
    const Size ext = MeasureString(text);
    const uint32_t bk = PixelFromRgb(backColour_);
    for (int32_t row = 0; row < ext.cy; ++row) FillSpan(y + row, x, x + ext.cx, bk);
  }
  const int64_t baseline = static_cast<int64_t>(y) + font_->metrics.ascent;
  int64_t pen = x;
  for (char ch : text) {
    const Glyph& g = font_->GlyphFor(static_cast<uint8_t>(ch));
    // g.top counts up from the baseline to the glyph's first row. With y = 10, an ascent of 12 and
    // a top of 9, the glyph starts at row 10 + 12 - 9 = 13.
    const int64_t gx = pen + g.left, gy = baseline - g.top;
    // The pen moves before the skip below, so glyphs without pixels and glyphs off the surface
    // still take up their width.
    pen += g.advance;
    if (g.coverage.empty() || gx >= w || gy >= h || gx + g.width <= 0 || gy + g.rows <= 0) continue;
    // c0 to c1 and r0 to r1 are the glyph's own columns and rows that land on the surface. A glyph
    // 8 wide at gx = -3 is drawn from column 3 on.
    const int32_t c0 = static_cast<int32_t>(std::max<int64_t>(0, -gx));
    const int32_t c1 = static_cast<int32_t>(std::min<int64_t>(g.width, w - gx));
    const int32_t r0 = static_cast<int32_t>(std::max<int64_t>(0, -gy));
    const int32_t r1 = static_cast<int32_t>(std::min<int64_t>(g.rows, h - gy));
    for (int32_t r = r0; r < r1; ++r) {
      const uint8_t* cov = g.coverage.data() + static_cast<size_t>(r) * g.width;
      uint32_t* row = surface_->Row(static_cast<int32_t>(gy + r)) + gx;
      const auto [first, last] = g.inked[static_cast<size_t>(r)];
      for (int32_t c = std::max(c0, first); c < std::min(c1, last); ++c)
        if (cov[c]) row[c] = Blend(row[c], color, cov[c]);
    }
  }
  return true;
}

bool Canvas::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew, int32_t eh) {
  if (!surface_) return false;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int64_t w = static_cast<int64_t>(right) - left, h = static_cast<int64_t>(bottom) - top;
  if (w <= 0 || h <= 0) return true;
  const bool pen = pen_.style != PenStyle::Null;
  // A pen wider than one pixel is centred on the one-pixel outline: (width - 1) / 2 pixels
  // outside it and width / 2 inside.
  const int64_t penW = pen ? std::clamp<int64_t>(pen_.width, 1, 256) : 1;
  const int64_t out = (penW - 1) / 2, in = penW / 2;
  // Only the rows that can reach the surface are worked out.
  const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(top) - 1 - in);
  // One spare row is kept beyond what the pen can reach. On a surface 600 high, with top = 590, h
  // = 100 and a pen 4 wide (out = 1), j1 is 600 - 590 + 1 + 1 = 12.
  const int64_t j1 = std::min<int64_t>(h, static_cast<int64_t>(surface_->Height()) - top + 1 + out);
  if (j0 >= j1) return true;
  // The inside of the shape, row by row: pixel i of row j is inside when start <= i < end.
  // Corners are quarter ellipses tested at pixel centres.
  const double rx = std::min<double>(std::max(ew, 0), static_cast<double>(w)) / 2.0;
  const double ry = std::min<double>(std::max(eh, 0), static_cast<double>(h)) / 2.0;
  const auto span = [&](int64_t j) -> std::pair<int64_t, int64_t> {
    // Rows above and below the shape are empty, which makes the first and last rows all outline in
    // the loop below.
    if (j < 0 || j >= h) return {0, 0};
    // Square corners, as Rectangle asks for with 0, 0; this also keeps a zero ry out of the
    // divisions below.
    if (rx <= 0.5 || ry <= 0.5) return {0, w};
    const double yc = static_cast<double>(j) + 0.5;
    double dy = 0;
    if (yc < ry) dy = (ry - yc) / ry;
    else if (yc > static_cast<double>(h) - ry) dy = (yc - (static_cast<double>(h) - ry)) / ry;
    if (dy <= 0) return {0, w};
    // dy is the row's distance from the corner ellipse's centre line, as a fraction of ry. With rx
    // = ry = 4 and w = 20, row 0 has dy = 0.875 and an inset of about 2.06, so s = 2 and the row
    // covers 2 to 18.
    const double inset = rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - dy * dy)));
    const int64_t s = static_cast<int64_t>(std::ceil(inset - 0.5));
    return {s, w - s};
  };
  // Clamping before the cast keeps far-off coordinates from wrapping back onto the surface; -1 is
  // still outside it, and FillSpan clips it away.
  const auto X = [&](int64_t i) { return static_cast<int32_t>(std::clamp<int64_t>(left + i, -1, INT32_MAX)); };
  const auto Y = [&](int64_t j) { return static_cast<int32_t>(std::clamp<int64_t>(top + j, -1, INT32_MAX)); };
  const uint32_t penPixel = PixelFromRgb(pen_.color & 0xFFFFFF);
  const uint32_t brushPixel = PixelFromRgb(brush_.color & 0xFFFFFF);
  // Outline pixels of a row: those on its ends or not covered by both neighbouring rows. The
  // brush fills the rest; the pen is drawn over it afterwards.
  struct Run {
    int64_t j, from, to;
  };
  std::vector<Run> outline;
  // A sliding window of three rows. It starts one row before j0, even off the surface, so that the
  // outline of the first row worked out is judged by its true neighbour.
  auto prev = span(j0 - 1), cur = span(j0);
  for (int64_t j = j0; j < j1; ++j) {
    const auto next = span(j + 1);
    const auto [s, e] = cur;
    if (s < e) {
      // is to ie is the part the brush fills. If a row covers 1 to 19 and its neighbours 2 to 18
      // and 0 to 20, that part is 2 to 18, leaving pixels 1 and 18 to the pen. Without a pen the
      // brush gets the whole row.
      int64_t is = s, ie = e;
      if (pen) {
        is = std::max({s + 1, prev.first, next.first});
        ie = std::min({e - 1, prev.second, next.second});
      }
      if (is < ie) {
        if (!brush_.hollow) FillSpan(Y(j), X(is), X(ie), brushPixel);
        if (pen) {
          outline.push_back({j, s, is});
          outline.push_back({j, ie, e});
        }
      } else if (pen) {
        outline.push_back({j, s, e});
      }
    }
    prev = cur;
    cur = next;
  }
  // The pen waits until every brush row is done, because a wide pen spills into neighbouring rows
  // that a later brush span would paint over.
  for (const Run& r : outline) {
    if (r.from >= r.to) continue;
    // Each run grows by out pixels up and left and by in pixels down and right. A pen 4 wide has
    // out = 1 and in = 2, so one outline pixel becomes a 4 by 4 block.
    for (int64_t dj = -out; dj <= in; ++dj) FillSpan(Y(r.j + dj), X(r.from - out), X(r.to + in), penPixel);
  }
  return true;
}

void Canvas::MoveTo(int32_t x, int32_t y) {
  penX_ = x;
  penY_ = y;
}

bool Canvas::LineTo(int32_t x, int32_t y) {
  if (!surface_) return false;
  const int64_t x0 = penX_, y0 = penY_, x1 = x, y1 = y;
  // The position moves before the early returns, so a null pen or a line off the surface still
  // leaves it at (x, y).
  penX_ = x;
  penY_ = y;
  if (pen_.style == PenStyle::Null) return true;
  const int64_t penW = std::clamp<int64_t>(pen_.width, 1, 256);
  const int64_t out = (penW - 1) / 2, in = penW / 2;
  const uint32_t pixel = PixelFromRgb(pen_.color & 0xFFFFFF);
  // Steps from the first point towards the last, which is not drawn; each step stamps the pen.
  const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int64_t W = surface_->Width(), H = surface_->Height();
  // Drops a line whose bounding box, widened by the pen, misses the surface, rather than stepping
  // through all of it.
  if (std::max(x0, x1) + in < 0 || std::min(x0, x1) - out >= W || std::max(y0, y1) + in < 0 ||
      std::min(y0, y1) - out >= H)
    return true;
  // err decides which axis moves at each step. From (0, 0) to (4, 2) it starts at 2, and the
  // pixels drawn are (0, 0), (1, 0), (2, 1) and (3, 1).
  int64_t err = dx - dy, px = x0, py = y0;
  // The pen's width lies across the line (flat ends): rows for a mostly level line, columns
  // for a mostly upright one.
  const bool level = dx >= dy;
  // One step per pixel of the longer axis, so a line of zero length draws nothing.
  for (int64_t n = std::max(dx, dy); n > 0; --n) {
    const int64_t c0 = level ? px : px - out, c1 = level ? px : px + in;
    const int64_t r0 = level ? py - out : py, r1 = level ? py + in : py;
    if (c1 >= 0 && c0 < W && r1 >= 0 && r0 < H)
      for (int64_t j = std::max<int64_t>(r0, 0); j <= std::min(r1, H - 1); ++j)
        FillSpan(static_cast<int32_t>(j), static_cast<int32_t>(std::max<int64_t>(c0, 0)),
                 static_cast<int32_t>(std::min<int64_t>(c1 + 1, W)), pixel);
    const int64_t e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      px += sx;
    }
    if (e2 < dx) {
      err += dx;
      py += sy;
    }
  }
  return true;
}

bool Canvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return RoundRect(left, top, right, bottom, 0, 0);
}

Rgb Canvas::SetPixel(int32_t x, int32_t y, Rgb c) {
  // Surface::SetPixel and Pixel do not check their coordinates, so the bounds test has to be made
  // here.
  if (!surface_ || x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) return kNoColour;
  surface_->SetPixel(x, y, PixelFromRgb(c & 0xFFFFFF));
  return c & 0xFFFFFF;
}

Rgb Canvas::GetPixel(int32_t x, int32_t y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) return kNoColour;
  return RgbFromPixel(surface_->Pixel(x, y));
}

bool Canvas::StretchBlit(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const BitmapSource& src, int32_t sx,
                         int32_t sy, int32_t sw, int32_t sh) {
  const Bitmap* bm = src.Selected();
  // Only the destination is limited to the surface here. Source rows and columns outside the
  // bitmap are skipped below, and the pixels they would have set keep their old value.
  if (!surface_ || !bm || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  const int64_t y0 = std::max<int64_t>(dy, 0), y1 = std::min<int64_t>(int64_t{dy} + dh, surface_->Height());
  const int64_t x0 = std::max<int64_t>(dx, 0), x1 = std::min<int64_t>(int64_t{dx} + dw, surface_->Width());
  if (sw == dw && sh == dh) {
    // At 1:1 (every picture the pack gives) each row is one copy of the columns inside both.
    const int64_t from = std::max<int64_t>(x0, int64_t{dx} - sx),
                  to = std::min<int64_t>(x1, int64_t{dx} - sx + bm->width);
    // from and to are surface columns. With dx = 10 and sx = -3, bitmap column 0 lands on column
    // 13, so from is at least 13. The from < to test must come before the copy, whose unsigned
    // length would otherwise become huge.
    for (int64_t y = y0; y < y1 && from < to; ++y) {
      const int64_t by = sy + (y - dy);
      if (by < 0 || by >= bm->height) continue;
      const uint32_t* brow = bm->pixels.data() + static_cast<size_t>(by) * bm->width;
      std::memcpy(surface_->Row(static_cast<int32_t>(y)) + from, brow + (sx + (from - dx)),
                  static_cast<size_t>(to - from) * 4);
    }
    return true;
  }
  for (int64_t y = y0; y < y1; ++y) {
    // Multiplying before dividing keeps the fraction: 3 source rows stretched to 6 are read as 0,
    // 0, 1, 1, 2, 2. y is never below dy, so the division always rounds down.
    const int64_t by = sy + (y - dy) * sh / dh;
    if (by < 0 || by >= bm->height) continue;
    const uint32_t* brow = bm->pixels.data() + static_cast<size_t>(by) * bm->width;
    uint32_t* row = surface_->Row(static_cast<int32_t>(y));
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t bx = sx + (x - dx) * sw / dw;
      if (bx < 0 || bx >= bm->width) continue;
      row[x] = brow[bx];
    }
  }
  return true;
}

}  // namespace plat
