// Text and shape routines: the shadowed text, the round frame's exact extent and the filled box.
#include "graphics/text_draw.h"

#include <gtest/gtest.h>

#include "graphics/graphics_support.h"
#include "platform/drawing.h"

using gfx_test::ChangedBox;
using gfx_test::Fill;
using gfx_test::Pixels;

using namespace brinwick;

namespace {

constexpr uint32_t kBack = 0x00000000;

TEST(DrawShadowText, AnEmptyTextChangesNothing) {
  plat::Surface s(100, 40);
  Fill(s, kBack);
  DrawShadowText(5, 5, 24, 14, "", &s, plat::MakeRgb(255, 255, 255));
  EXPECT_EQ(ChangedBox(s, kBack), plat::Rect{});
  EXPECT_FALSE(s.CanvasBorrowed());
}

TEST(DrawShadowText, TheShadowLiesOnePixelDownAndRight) {
  plat::Surface s(300, 60);
  Fill(s, kBack);
  const plat::Rgb white = plat::MakeRgb(255, 255, 255);
  DrawShadowText(10, 12, 24, 14, "Lives 3", &s, white);
  EXPECT_FALSE(s.CanvasBorrowed());
  const uint32_t shadow = plat::PixelFromRgb(kShadowColour);
  int faces = 0, shadows = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint32_t p = s.Pixel(x, y);
      if (p == 0xFFFFFFu) ++faces;
      if (p == shadow) {
        ++shadows;
        // Full shadow here is the full face of the same glyph pixel one up and one left.
        EXPECT_EQ(s.Pixel(x - 1, y - 1), 0xFFFFFFu) << x << "," << y;
      }
    }
  EXPECT_GT(faces, 30);
  EXPECT_GT(shadows, 10);
  // The face alone, drawn the same way without a shadow, is the shadow's shape moved up-left.
  plat::Surface face(300, 60);
  Fill(face, kBack);
  {
    plat::Canvas dc(&face);
    dc.SelectFont(plat::Font({kTextFace, 24, 14, plat::kWeightExtraBold}));
    dc.SetBackMode(plat::kBackTransparent);
    dc.SetTextColor(white);
    dc.DrawString(10, 12, "Lives 3");
  }
  const plat::Rect a = ChangedBox(face, kBack), b = ChangedBox(s, kBack);
  EXPECT_EQ(b, (plat::Rect{a.left, a.top, a.right + 1, a.bottom + 1}));
  EXPECT_GE(a.top, 12);
  EXPECT_LE(a.bottom, 12 + 24);
}

// Right-aligned text of any length ends at the given edge (its shadow included) and is the
// same picture as the left-aligned call at the x it reports.
TEST(DrawShadowTextRight, EndsAtItsRightEdgeWhateverItsLength) {
  const plat::Rgb white = plat::MakeRgb(255, 255, 255);
  for (const char* text : {"7", "99", "100", "4096"}) {
    SCOPED_TRACE(text);
    plat::Surface s(200, 40);
    Fill(s, kBack);
    const int32_t x = DrawShadowTextRight(150, 10, 16, 10, text, &s, white);
    EXPECT_FALSE(s.CanvasBorrowed());
    const plat::Rect box = ChangedBox(s, kBack);
    EXPECT_LE(box.right, 150);
    EXPECT_GE(box.right, 146) << "the text stops short of its edge";
    EXPECT_GE(box.left, x);
    plat::Surface same(200, 40);
    Fill(same, kBack);
    DrawShadowText(x, 10, 16, 10, text, &same, white);
    EXPECT_EQ(Pixels(same), Pixels(s));
  }
}

TEST(DrawShadowText, TextInTheShadowColourIsOneColourInTwoLayers) {
  plat::Surface s(200, 50);
  Fill(s, kBack);
  DrawShadowText(4, 4, 30, 0, "Pause", &s, kShadowColour);
  const uint32_t shadow = plat::PixelFromRgb(kShadowColour);
  int solid = 0;
  for (uint32_t p : Pixels(s)) {
    if (p == kBack) continue;
    // Every touched pixel is the shadow colour blended over black: one hue, scaled.
    const double k = static_cast<double>(p & 0xFF) / (shadow & 0xFF);
    EXPECT_NEAR(((p >> 8) & 0xFF), k * ((shadow >> 8) & 0xFF), 2.0);
    EXPECT_NEAR(((p >> 16) & 0xFF), k * ((shadow >> 16) & 0xFF), 2.0);
    solid += p == shadow;
  }
  EXPECT_GT(solid, 30);
}

TEST(DrawShadowText, ALockedSurfaceIsLeftAlone) {
  plat::Surface s(100, 40);
  Fill(s, kBack);
  plat::LockedRect held;
  ASSERT_EQ(s.Lock(nullptr, &held, plat::kLockWait), plat::kOk);
  DrawShadowText(5, 5, 24, 14, "Score", &s, plat::MakeRgb(255, 255, 255));
  DrawRoundFrame(1, 1, 50, 20, plat::MakeRgb(255, 255, 255), &s);
  FillBox(1, 1, 50, 20, plat::MakeRgb(255, 255, 255), &s);
  DrawShadowText(5, 5, 24, 14, "Score", nullptr, plat::MakeRgb(255, 255, 255));
  EXPECT_FALSE(s.CanvasBorrowed());
  s.Unlock(nullptr);
  EXPECT_EQ(ChangedBox(s, kBack), plat::Rect{});
}

TEST(DrawRoundFrame, TouchesExactlyTheColumnsAndRowsOfItsRectangle) {
  plat::Surface s(200, 60);
  Fill(s, kBack);
  const plat::Rgb blue = plat::MakeRgb(0, 51, 153);
  DrawRoundFrame(30, 20, 123, 17, blue, &s);
  EXPECT_FALSE(s.CanvasBorrowed());
  EXPECT_EQ(ChangedBox(s, kBack), (plat::Rect{30, 20, 153, 37}));
  EXPECT_EQ(s.Pixel(90, 28), kBack);  // the inside is untouched
  for (uint32_t p : Pixels(s)) EXPECT_TRUE(p == kBack || p == plat::PixelFromRgb(blue));
  // Rounded: the outermost corner pixels stay off, the edges' middles are on.
  EXPECT_EQ(s.Pixel(30, 20), kBack);
  EXPECT_EQ(s.Pixel(152, 36), kBack);
  EXPECT_NE(s.Pixel(90, 20), kBack);
  EXPECT_NE(s.Pixel(30, 28), kBack);
}

TEST(FillBox, FillsEdgeToEdgeInOneColour) {
  struct Case {
    int x, y, w, h;
  } cases[] = {{3, 4, 10, 6}, {0, 0, 1, 1}, {5, 5, 2, 9}, {-3, -2, 8, 5}};
  for (const Case& c : cases) {
    plat::Surface s(20, 20);
    Fill(s, kBack);
    FillBox(c.x, c.y, c.w, c.h, plat::MakeRgb(243, 243, 0), &s);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        ASSERT_EQ(s.Pixel(x, y), inside ? 0x00F3F300u : kBack) << x << "," << y;
      }
  }
}

}  // namespace
