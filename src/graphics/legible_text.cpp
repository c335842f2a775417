// Plated and outlined text through the drawing routines.
#include "graphics/legible_text.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "graphics/text_draw.h"
#include "platform/drawing.h"

namespace brinwick {

namespace {

// Measuring, the outline ring and the zero slashes all take their font from here, so the same
// height and width give the same extents in each.
plat::Font TextFont(int32_t height, int32_t width) {
  return plat::Font(plat::FontRequest{kTextFace, height, width, plat::kWeightExtraBold, false});
}

// Needs the font already selected in dc. Text without width gives an empty box, which callers
// detect by right <= left.
plat::Rect BoxIn(plat::Canvas& dc, int32_t x, int32_t y, std::string_view text) {
  const plat::Size extent = dc.MeasureString(text);
  if (extent.cx <= 0) return {};
  return plat::Rect{x, y, x + extent.cx + 1, y + extent.cy + 1};
}

}  // namespace

plat::Rect ShadowTextBox(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text,
                         plat::Surface* surface) {
  if (text.empty()) return {};
  plat::Canvas dc(surface);
  if (!dc.Valid()) return {};
  dc.SelectFont(TextFont(height, width));
  return BoxIn(dc, x, y, text);
}

void DrawPlatedText(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text, plat::Surface* surface,
                    plat::Rgb colour, plat::Rgb plate, plat::Rgb edge) {
  const plat::Rect box = ShadowTextBox(x, y, height, width, text, surface);
  if (box.right <= box.left) return;
  {
    // The inner scope ends this canvas before DrawShadowText is handed the surface.
    plat::Canvas dc(surface);
    if (!dc.Valid()) return;
    dc.SelectPen(plat::Pen::Solid(edge));
    dc.SelectBrush(plat::Brush::Solid(plate));
    dc.RoundRect(box.left, box.top, box.right, box.bottom, 5, 5);
  }
  DrawShadowText(x, y, height, width, text, surface, colour);
}

void DrawOutlinedText(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text,
                      plat::Surface* surface, plat::Rgb colour, plat::Rgb outline) {
  if (text.empty()) return;
  {
    plat::Canvas dc(surface);
    if (!dc.Valid()) return;
    dc.SelectFont(TextFont(height, width));
    const plat::Rect box = BoxIn(dc, x, y, text);
    if (box.right <= box.left) return;
    // The ring may reach past the box by its radius: keep the band round the box as it is.
    constexpr int32_t r = kOutlineRadius;
    struct Kept {
      int32_t x, y;
      plat::Rgb c;
    };
    std::vector<Kept> kept;
    // An upper bound on the band, so the list never reallocates: a 100 x 20 box with r = 2
    // reserves 4 * (120 + 8) = 512 entries, while the band holds 104 * 24 - 100 * 20 = 496 pixels.
    kept.reserve(static_cast<size_t>(2 * r * (box.right - box.left + box.bottom - box.top + 4 * r)));
    for (int32_t py = box.top - r; py < box.bottom + r; ++py)
      for (int32_t px = box.left - r; px < box.right + r; ++px) {
        // On rows that cross the box, px jumps from its left edge to box.right, the first band
        // pixel on the far side, which this same pass then reads.
        if (py >= box.top && py < box.bottom && px == box.left) px = box.right;
        const plat::Rgb c = dc.GetPixel(px, py);
        if (c != plat::kNoColour) kept.push_back({px, py, c});
      }
    dc.SetTextColor(outline);
    // With an opaque background each shifted copy would paint over the ones before it.
    dc.SetBackMode(plat::kBackTransparent);
    // With r = 2 the limit is 5, so (1, 2) passes and the corners (2, 2), at 8, do not: 20 copies
    // make a rounded ring.
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx)
        if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= r * r + 1) dc.DrawString(x + dx, y + dy, text);
    // Must follow the last ring copy, since putting the band back is what cuts the ring at the
    // box.
    for (const Kept& k : kept) dc.SetPixel(k.x, k.y, k.c);
  }
  DrawShadowText(x, y, height, width, text, surface, colour);
}

void DrawZeroSlashes(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text, plat::Surface* surface,
                     plat::Rgb colour) {
  if (text.find('0') == std::string_view::npos) return;
  plat::Canvas dc(surface);
  if (!dc.Valid()) return;
  dc.SelectFont(TextFont(height, width));
  const int32_t cell = dc.MeasureString("0").cy;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '0') continue;
    const int32_t at = x + dc.MeasureString(text.substr(0, i)).cx;
    const int32_t advance = dc.MeasureString("0").cx;
    // The zero's ink as drawn: the pixels of the face's own colour in its cell.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    // The match is exact, so shadow pixels of another colour do not widen the bounds.
    for (int32_t py = y; py < y + cell; ++py)
      for (int32_t px = at; px < at + advance; ++px)
        if (dc.GetPixel(px, py) == colour) {
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, py), bottom = std::max(bottom, py);
        }
    // Tested before any subtraction: with no match the bounds still hold their INT32 extremes, and
    // right - left would overflow.
    if (right < left) continue;                          // not drawn
    if (right - left < 6 || bottom - top < 6) continue;  // too small to take a slash
    const int32_t w = right - left, h = bottom - top;
    // The stroke grows with the zero: h = 10 gives 1 pixel, h = 20 gives 2.
    const int32_t pen = std::max(1, (h + 6) / 10);
    // From the lower left of the zero's opening to its upper right.
    const int32_t x0 = left + w * 3 / 10, y0 = top + h * 7 / 10;
    // For left = 100, top = 50, w = 10 and h = 20 the slash runs from (103, 64) to (107, 56).
    const int32_t x1 = left + w * 7 / 10, y1 = top + h * 3 / 10;
    // The shadow stroke goes first, so the face colour covers it where they overlap.
    for (const auto& [d, c] : {std::pair{1, kShadowColour}, std::pair{0, colour}}) {
      dc.SelectPen(plat::Pen::Solid(c, pen));
      dc.MoveTo(x0 + d, y0 + d);
      dc.LineTo(x1 + d, y1 + d);
    }
  }
}

}  // namespace brinwick
