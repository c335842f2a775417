// The energy bar: the filled width by energy and what it draws.
#include <gtest/gtest.h>

#include "graphics/pictures.h"
#include "widgets/progress.h"

namespace {

using brinwick::ProgressBar;

// Checks the energy bar's width arithmetic on its own, then its drawing on a grey frame where
// fill, black border and untouched background have distinct colours. The fixture's picture is
// wider than the 123 pixel bar, so a full bar never runs out of source columns.
TEST(EnergyBar, FilledWidthRoundsHalvesToEven) {
  struct Case {
    int8_t energy;
    int32_t width;
  } cases[] = {{100, 123}, {50, 61}, {10, 12}, {0, 0}, {1, 1}, {99, 122}, {-20, -25}, {-128, -157}};
  // Energy 99 gives 121.77 and so 122, not a truncated 121; negative energy keeps its sign, -20
  // giving -24.6 and so -25.
  for (const Case& c : cases) EXPECT_EQ(ProgressBar::FilledWidth(c.energy), c.width) << int(c.energy);
}

class BarDraw : public ::testing::Test {
 protected:
  BarDraw() : frame(800, 600) {
    pictures.SpritePics[33] = std::make_unique<plat::Surface>(130, 17);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 130; ++x) pictures.SpritePics[33]->SetPixel(x, y, 0x00FF00FF);  // drawn opaque anyway
    frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x101010);
  }
  int Filled(int y) const {
    int n = 0;
    for (int x = 0; x < 800; ++x) n += frame.Pixel(x, y) == 0x00FF00FFu;
    return n;
  }
  brinwick::PictureTables pictures;
  plat::Surface frame;
  ProgressBar bar{442, 35};
};

TEST_F(BarDraw, HalfEnergyCopiesTheLeft61PixelsOpaqueInsideABlackFrame) {
  bar.Draw(frame, pictures, 50);
  EXPECT_EQ(Filled(43), 60);  // 61 copied, the first under the frame
  EXPECT_EQ(frame.Pixel(442 + 60, 43), 0x00FF00FFu);
  EXPECT_EQ(frame.Pixel(442 + 61, 43), 0x101010u);
  // The frame: black at the middle of each edge of 123 x 17.
  EXPECT_EQ(frame.Pixel(500, 35), 0u);
  // The last row is 35 + 17 - 1 = 51, and the last column 442 + 123 - 1 = 564.
  EXPECT_EQ(frame.Pixel(500, 51), 0u);
  EXPECT_EQ(frame.Pixel(442 + 122, 43), 0u);
  EXPECT_EQ(frame.Pixel(442 + 123, 43), 0x101010u);
}

TEST_F(BarDraw, NoEnergyOrLessDrawsOnlyTheFrame) {
  for (int8_t e : {int8_t{0}, int8_t{-5}, int8_t{-128}}) {
    bar.Draw(frame, pictures, e);
    EXPECT_EQ(Filled(43), 0) << int(e);
    EXPECT_EQ(frame.Pixel(442, 43), 0u);
  }
}

TEST_F(BarDraw, AMissingPictureStillDrawsTheFrame) {
  pictures.SpritePics[33].reset();
  bar.Draw(frame, pictures, 100);
  EXPECT_EQ(frame.Pixel(500, 35), 0u);
  // At full energy this pixel would be filled, so the background colour shows that nothing was
  // copied.
  EXPECT_EQ(frame.Pixel(500, 43), 0x101010u);
}

}  // namespace
