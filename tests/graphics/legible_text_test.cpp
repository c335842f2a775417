// Plated and outlined text: legible over the game's water, sand and grass, and nothing drawn
// outside the text's own box.
#include "graphics/legible_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics_support.h"
#include "graphics/text_draw.h"
#include "platform/drawing.h"
#include "vision.h"

using gfx_test::Fill;

using namespace brinwick;
namespace vision = forge::vision;

namespace {

constexpr plat::Rgb kYellow = plat::MakeRgb(243, 243, 0);
constexpr plat::Rgb kDialogBlue = plat::MakeRgb(0, 51, 153);

// Grounds the texts stand over (0xRRGGBB): the sea tile's mean and its troughs, the islands' sand
// and foam, and their light and dark grass.
struct Ground {
  const char* name;
  uint32_t colour;
};
constexpr Ground kGrounds[] = {{"water", 0x175F78}, {"deep water", 0x0E4A62}, {"sand", 0xEED9A0},
                               {"foam", 0xEAF8FA},  {"grass", 0x6DBA45},      {"dark grass", 0x3E8A34}};

// The contrast between a text's face (the pixels of exactly its colour) and what lies round the
// letters: the mean luminance of every other pixel within two pixels of a face pixel.
double FaceContrast(const plat::Surface& s, uint32_t face) {
  double faceLum = vision::Luminance(face), ring = 0;
  int faces = 0, around = 0;
  for (int y = 2; y < s.Height() - 2; ++y)
    for (int x = 2; x < s.Width() - 2; ++x) {
      if (s.Pixel(x, y) == face) {
        ++faces;
        continue;
      }
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = s.Pixel(x + dx, y + dy) == face;
      if (near) ring += vision::Luminance(s.Pixel(x, y)), ++around;
    }
  EXPECT_GT(faces, 100) << "the text's face was not found";
  return around ? vision::Contrast(faceLum, ring / around) : 0;
}

struct Drawn {
  const char* what;
  plat::Rgb colour;
  void (*draw)(plat::Surface&, const std::string&);
  int32_t height, width;
};
const Drawn kPause{"Pause on its plate", kDialogBlue,
                   [](plat::Surface& s, const std::string& t) {
                     DrawPlatedText(20, 10, 32, 20, t, &s, kDialogBlue, kLabelPlate, kLabelPlateEdge);
                   },
                   32, 20};
const Drawn kBanner{
    "a banner in its ring", kYellow,
    [](plat::Surface& s, const std::string& t) { DrawOutlinedText(20, 10, 24, 12, t, &s, kYellow, kBannerOutline); },
    24, 12};

TEST(LegibleText, ReadsAtThreeToOneOverEveryGround) {
  const std::pair<const Drawn*, std::string> texts[] = {{&kPause, "Pause"}, {&kBanner, "Enemies to kill: 5"}};
  for (const auto& [d, text] : texts)
    for (const Ground& g : kGrounds) {
      plat::Surface s(400, 60);
      Fill(s, g.colour);
      d->draw(s, text);
      EXPECT_GE(FaceContrast(s, plat::PixelFromRgb(d->colour)), 3.0) << d->what << " over " << g.name;
    }
}

// The plain shadowed text is what the plate and the ring are for: over these grounds it does not
// reach 3 : 1, so the check above measures something.
TEST(LegibleText, PlainShadowedTextFallsShortOverTheSameGrounds) {
  const struct {
    plat::Rgb colour;
    uint32_t ground;
  } cases[] = {{kDialogBlue, 0x175F78}, {kYellow, 0xEED9A0}, {kYellow, 0x6DBA45}};
  for (const auto& c : cases) {
    plat::Surface s(400, 60);
    Fill(s, c.ground);
    DrawShadowText(20, 10, 32, 20, "Pause", &s, c.colour);
    EXPECT_LT(FaceContrast(s, plat::PixelFromRgb(c.colour)), 3.0) << std::hex << c.ground;
  }
}

// Over a ground of many colours, every pixel that changes lies inside the text's box, the box
// holds the whole text (the game's texts have no letter that reaches out of its cell), and a text at the surface's
// corner draws without touching memory outside it.
TEST(LegibleText, ChangesOnlyTheTextsBox) {
  for (const Drawn* d : {&kPause, &kBanner})
    for (const std::string text : {"Pause", "Level 12", "VELKARRA", "Game Over", "Need kill: 15"}) {
      SCOPED_TRACE(std::string(d->what) + ": " + text);
      plat::Surface s(400, 60), before(400, 60);
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x) s.SetPixel(x, y, (x * 7 + y * 13) % 2 ? 0x175F78u : 0xEED9A0u);
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x) before.SetPixel(x, y, s.Pixel(x, y));
      const plat::Rect box = ShadowTextBox(20, 10, d->height, d->width, text, &s);
      ASSERT_GT(box.Width(), 0);
      d->draw(s, text);
      int changed = 0, outside = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
          if (s.Pixel(x, y) != before.Pixel(x, y)) {
            ++changed;
            outside += x < box.left || x >= box.right || y < box.top || y >= box.bottom;
          }
      EXPECT_GT(changed, 50);
      EXPECT_EQ(outside, 0);
      // The plain text alone stays inside the same box.
      plat::Surface plain(400, 60);
      Fill(plain, 0);
      DrawShadowText(20, 10, d->height, d->width, text, &plain, d->colour);
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
          if (plain.Pixel(x, y) != 0) {
            ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << ", " << y;
          }
    }
  plat::Surface corner(30, 20);
  Fill(corner, 0x175F78);
  DrawOutlinedText(-4, -6, 24, 12, "Level", &corner, kYellow, kBannerOutline);
  DrawPlatedText(10, 8, 32, 20, "Pause", &corner, kDialogBlue, kLabelPlate, kLabelPlateEdge);
  EXPECT_FALSE(corner.CanvasBorrowed());
}

// A zero is struck through its opening (the middle of its ink is the face's colour, as it is not
// in the plain text), other digits are left alone, and nothing is drawn outside the zero's ring.
TEST(ZeroSlashes, StrikeEveryZeroAndNothingElse) {
  constexpr plat::Rgb kWhite = plat::MakeRgb(255, 255, 255);
  const struct { int32_t height, width; } sizes[] = {{24, 18}, {42, 24}, {16, 10}};
  for (const auto& z : sizes) {
    SCOPED_TRACE(testing::Message() << z.height << " x " << z.width);
    plat::Surface plain(300, 60), struck(300, 60);
    for (plat::Surface* s : {&plain, &struck}) {
      Fill(*s, 0x17305E);
      DrawShadowText(10, 5, z.height, z.width, "1020", s, kWhite);
    }
    DrawZeroSlashes(10, 5, z.height, z.width, "1020", &struck, kWhite);
    // Each glyph's cell, from the text's extents: first and last column.
    std::vector<std::pair<int, int>> glyphs;
    {
      plat::Canvas dc(&plain);
      dc.SelectFont(plat::Font(plat::FontRequest{kTextFace, z.height, z.width, plat::kWeightExtraBold, false}));
      for (size_t i = 0; i < 4; ++i)
        glyphs.push_back({10 + dc.MeasureString(std::string("1020").substr(0, i)).cx,
                          10 + dc.MeasureString(std::string("1020").substr(0, i + 1)).cx - 1});
    }
    ASSERT_EQ(glyphs.size(), 4u);
    for (size_t g = 0; g < glyphs.size(); ++g) {
      int top = 60, bottom = -1, changed = 0, outside = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = glyphs[g].first; x <= glyphs[g].second; ++x)
          if (plain.Pixel(x, y) == 0xFFFFFFu) top = std::min(top, y), bottom = std::max(bottom, y);
      for (int y = 0; y < 60; ++y)
        for (int x = glyphs[g].first - 2; x <= glyphs[g].second + 2; ++x)
          if (plain.Pixel(x, y) != struck.Pixel(x, y)) {
            ++changed;
            outside += x < glyphs[g].first || x > glyphs[g].second || y < top || y > bottom;
          }
      const int cx = (glyphs[g].first + glyphs[g].second) / 2, cy = (top + bottom) / 2;
      const bool zero = g % 2 == 1;
      EXPECT_EQ(changed > 0, zero) << "glyph " << g;
      EXPECT_EQ(outside, 0) << "glyph " << g;
      if (zero) {
        EXPECT_NE(plain.Pixel(cx, cy), 0xFFFFFFu) << "the plain zero is not open in the middle";
        int face = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
          for (int x = cx - 1; x <= cx + 1; ++x) face += struck.Pixel(x, y) == 0xFFFFFFu;
        EXPECT_GE(face, 2) << "glyph " << g << " is not struck through its middle";
      }
    }
  }
  plat::Surface s(50, 30);
  Fill(s, 0x17305E);
  DrawZeroSlashes(5, 5, 24, 18, "0", &s, kWhite);  // no zero drawn there: nothing to strike
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(s.Pixel(x, y), 0x17305Eu);
}

TEST(LegibleText, EmptyTextOrNoSurfaceDrawsNothing) {
  plat::Surface s(100, 40);
  Fill(s, 0x175F78);
  DrawOutlinedText(5, 5, 24, 12, "", &s, kYellow, kBannerOutline);
  DrawPlatedText(5, 5, 24, 12, "", &s, kDialogBlue, kLabelPlate, kLabelPlateEdge);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(s.Pixel(x, y), 0x175F78u);
  EXPECT_EQ(ShadowTextBox(5, 5, 24, 12, "", &s).Width(), 0);
  DrawOutlinedText(5, 5, 24, 12, "Level", nullptr, kYellow, kBannerOutline);
  DrawPlatedText(5, 5, 24, 12, "Pause", nullptr, kDialogBlue, kLabelPlate, kLabelPlateEdge);
  EXPECT_EQ(ShadowTextBox(5, 5, 24, 12, "Pause", nullptr).Width(), 0);
}

}  // namespace
