// Text and shape drawing through the drawing routines.
#include "graphics/text_draw.h"

#include "platform/drawing.h"

namespace brinwick {

void DrawShadowText(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text, plat::Surface* surface,
                    plat::Rgb colour) {
  plat::Canvas dc(surface);
  if (!dc.Valid()) return;
  // The font cache makes this a look-up after the first call with the same size.
  const plat::Font font(plat::FontRequest{kTextFace, height, width, plat::kWeightExtraBold, false});
  dc.SelectFont(font);
  dc.SetTextColor(kShadowColour);
  // An opaque background would fill the cell of the second string and wipe out the shadow drawn
  // before it.
  dc.SetBackMode(plat::kBackTransparent);
  // The shadow goes first so that the text covers it where the two overlap.
  dc.DrawString(x + 1, y + 1, text);
  dc.SetTextColor(colour);
  dc.DrawString(x, y, text);
}

int32_t DrawShadowTextRight(int32_t right, int32_t y, int32_t height, int32_t width, std::string_view text,
                            plat::Surface* surface, plat::Rgb colour) {
  int32_t extent = 0;
  {
    // The inner block ends this canvas before DrawShadowText makes its own on the same surface.
    // The font request must match the one there, or the measured width would not be that of the
    // drawn text.
    plat::Canvas dc(surface);
    if (!dc.Valid()) return right;
    const plat::Font font(plat::FontRequest{kTextFace, height, width, plat::kWeightExtraBold, false});
    dc.SelectFont(font);
    extent = dc.MeasureString(text).cx;
  }
  // With right = 100 and an extent of 30, x is 69: the text takes columns 69-98 and its shadow
  // 70-99.
  const int32_t x = right - extent - 1;  // the shadow lies one pixel to the right
  DrawShadowText(x, y, height, width, text, surface, colour);
  return x;
}

namespace {

void Box(int32_t x, int32_t y, int32_t width, int32_t height, plat::Rgb colour, plat::Surface* surface,
         const plat::Brush& brush, int32_t corner) {
  plat::Canvas dc(surface);
  if (!dc.Valid()) return;
  dc.SelectPen(plat::Pen::Solid(colour));
  dc.SelectBrush(brush);
  dc.RoundRect(x, y, x + width, y + height, corner, corner);
}

}  // namespace

void DrawRoundFrame(int32_t x, int32_t y, int32_t width, int32_t height, plat::Rgb colour, plat::Surface* surface) {
  Box(x, y, width, height, colour, surface, plat::Brush::Hollow(), 5);
}

void FillBox(int32_t x, int32_t y, int32_t width, int32_t height, plat::Rgb colour, plat::Surface* surface) {
  // Pen and brush share the colour, so the outline that Box draws merges with the inside.
  Box(x, y, width, height, colour, surface, plat::Brush::Solid(colour), 1);
}

}  // namespace brinwick
