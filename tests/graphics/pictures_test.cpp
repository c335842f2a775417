// The picture tables: the 82 reads and their order, mirroring, reloads, refusals, and where a
// short pack stops the load.
#include "graphics/pictures.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "graphics/ddutil.h"
#include "graphics/graphics_support.h"
#include "graphics/rotate.h"

using gfx_test::MakeBmp;
using gfx_test::Pixels;
using gfx_test::TestDirectDraw;
using gfx_test::WritePack;

using namespace brinwick;

namespace {

using PictureTablesTest = gfx_test::OwnFolder;

// Record n is (n + 2) x 3: a colour naming the record at (0, 0), magenta and the near-magenta
// (254, 0, 255) in the middle row, and an asymmetric last row so that mirroring shows.
std::vector<uint32_t> RecordPixels(int n) {
  const int w = n + 2;
  std::vector<uint32_t> p(static_cast<size_t>(w) * 3, 0x00404040);
  p[0] = 0x00100000u + static_cast<uint32_t>(n);
  p[static_cast<size_t>(w)] = 0x00FF00FF;
  p[static_cast<size_t>(w) + 1] = 0x00FE00FF;
  for (int x = 0; x < w; ++x) p[static_cast<size_t>(2 * w + x)] = static_cast<uint32_t>(0x1000 * n + x);
  return p;
}

void WriteTestPack(int records) {
  std::filesystem::create_directories("Data");
  std::vector<std::vector<uint8_t>> r;
  for (int n = 0; n < records; ++n) r.push_back(MakeBmp(n + 2, 3, RecordPixels(n), {n % 2 ? 32 : 24, 40}));
  WritePack(kPackPath, r);
}

TEST_F(PictureTablesTest, LoadAllPictures_FillsTheThreeTablesIn82ReadsInOrder) {
  WriteTestPack(70);
  TestDirectDraw dd;
  PictureTables pics;
  int widgetCalls = 0;
  LoadAllPictures(dd, pics, [&] { ++widgetCalls; });
  EXPECT_EQ(pics.FilledCount(), 82);
  EXPECT_EQ(dd.alive, 82);
  EXPECT_EQ(widgetCalls, 1);
  std::vector<int> order;
  for (const auto& d : dd.asked) order.push_back(d.width - 2);
  std::vector<int> want;
  for (int i = 40; i < 70; ++i) want.push_back(i);
  for (int i = 0; i < 40; ++i) want.push_back(i);
  for (int i = 0; i < 12; ++i) want.push_back(i);
  EXPECT_EQ(order, want);

  for (int i = 0; i < 30; ++i) EXPECT_EQ(Pixels(*pics.ScreenPics[i]), RecordPixels(40 + i)) << "screen " << i;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Pixels(*pics.SpritePics[i]), RecordPixels(i)) << "sprite " << i;
  for (int i = 0; i < 12; ++i) {
    const plat::Surface& m = *pics.MirroredPics[i];
    const plat::Surface& s = *pics.SpritePics[i];
    ASSERT_EQ(m.Width(), s.Width());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < s.Width(); ++x) ASSERT_EQ(m.Pixel(x, y), s.Pixel(s.Width() - 1 - x, y)) << i;
  }
}

TEST_F(PictureTablesTest, LoadAllPictures_OnlyExactMagentaIsTransparentInEveryTable) {
  WriteTestPack(70);
  TestDirectDraw dd;
  PictureTables pics;
  LoadAllPictures(dd, pics);
  const auto check = [](plat::Surface& pic, int row1Magenta, int row1Near) {
    EXPECT_EQ(pic.ColorKey(), kTransparentPixel);
    plat::Surface frame(800, 600);
    gfx_test::Fill(frame, 0x00000077);
    ClippedDraw(&pic, &frame, {0, 0, pic.Width(), pic.Height()}, 10, 10);
    EXPECT_EQ(frame.Pixel(10 + row1Magenta, 11), 0x00000077u);
    EXPECT_EQ(frame.Pixel(10 + row1Near, 11), 0x00FE00FFu);
  };
  check(*pics.ScreenPics[5], 0, 1);
  check(*pics.SpritePics[20], 0, 1);
  // Mirrored: the two pixels sit at the other end of the row, and the key still holds.
  const int w = pics.MirroredPics[7]->Width();
  check(*pics.MirroredPics[7], w - 1, w - 2);
}

TEST_F(PictureTablesTest, LoadAllPictures_AReloadReplacesEverySurfaceAndKeepsTheCount) {
  WriteTestPack(70);
  TestDirectDraw dd;
  PictureTables pics;
  int widgetCalls = 0;
  const auto widgets = [&] { ++widgetCalls; };
  LoadAllPictures(dd, pics, widgets);
  const plat::Surface* before = pics.SpritePics[3].get();
  LoadAllPictures(dd, pics, widgets);
  EXPECT_EQ(dd.created, 164);
  EXPECT_EQ(dd.alive, 82);
  EXPECT_EQ(pics.FilledCount(), 82);
  EXPECT_EQ(widgetCalls, 2);  // the hook decides itself what already exists
  EXPECT_NE(pics.SpritePics[3].get(), before);
  EXPECT_EQ(Pixels(*pics.SpritePics[3]), RecordPixels(3));
}

TEST_F(PictureTablesTest, LoadAllPictures_AShortPackStopsAtRecord69WhileFillingTheScreenTable) {
  WriteTestPack(69);
  TestDirectDraw dd;
  PictureTables pics;
  int widgetCalls = 0;
  std::string error;
  try {
    LoadAllPictures(dd, pics, [&] { ++widgetCalls; });
  } catch (const PackError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Stream read error");
  for (int i = 0; i < 29; ++i) EXPECT_TRUE(pics.ScreenPics[i]) << i;
  EXPECT_FALSE(pics.ScreenPics[29]);
  for (const auto& s : pics.SpritePics) EXPECT_FALSE(s);
  for (const auto& s : pics.MirroredPics) EXPECT_FALSE(s);
  EXPECT_EQ(widgetCalls, 0);
}

TEST_F(PictureTablesTest, LoadAllPictures_AFailedReloadLeavesTheLaterSlotsAsTheyWere) {
  WriteTestPack(70);
  TestDirectDraw dd;
  PictureTables pics;
  LoadAllPictures(dd, pics);
  const plat::Surface* screen29 = pics.ScreenPics[29].get();
  const plat::Surface* screen0 = pics.ScreenPics[0].get();
  std::vector<const plat::Surface*> sprites;
  for (const auto& s : pics.SpritePics) sprites.push_back(s.get());
  WriteTestPack(69);
  EXPECT_THROW(LoadAllPictures(dd, pics), PackError);
  EXPECT_NE(pics.ScreenPics[0].get(), screen0);
  EXPECT_EQ(pics.ScreenPics[29].get(), screen29);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(pics.SpritePics[i].get(), sprites[i]);
  EXPECT_EQ(dd.alive, 82);
}

TEST_F(PictureTablesTest, LoadAllPictures_RefusedSurfacesLeaveTheirSlotsEmptyAndTheLoadGoesOn) {
  WriteTestPack(70);
  TestDirectDraw dd;
  // Creations 0 (screen 0), 31 (sprite 1) and 71 (the mirror of sprite 1).
  dd.refuse = {0, 31, 71};
  PictureTables pics;
  int widgetCalls = 0;
  LoadAllPictures(dd, pics, [&] { ++widgetCalls; });
  EXPECT_FALSE(pics.ScreenPics[0]);
  EXPECT_FALSE(pics.SpritePics[1]);
  EXPECT_FALSE(pics.MirroredPics[1]);
  EXPECT_EQ(pics.FilledCount(), 79);
  EXPECT_EQ(widgetCalls, 1);
  // A mirror whose sprite is missing keeps the picture as read.
  dd.refuse = {82 + 30 + 2};
  LoadAllPictures(dd, pics);
  EXPECT_FALSE(pics.SpritePics[2]);
  EXPECT_EQ(Pixels(*pics.MirroredPics[2]), RecordPixels(2));
}

TEST_F(PictureTablesTest, LoadAllPictures_AMissingPackNamesItsPath) {
  TestDirectDraw dd;
  PictureTables pics;
  std::string error;
  try {
    LoadAllPictures(dd, pics);
  } catch (const PackError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Cannot open file Data/Data.pp");
  EXPECT_EQ(pics.FilledCount(), 0);
}

TEST_F(PictureTablesTest, ReleaseAllPictures_EmptiesEveryTableThenFreesTheWidgets) {
  WriteTestPack(70);
  TestDirectDraw dd;
  PictureTables pics;
  LoadAllPictures(dd, pics);
  int freed = 0, aliveWhenFreed = -1;
  ReleaseAllPictures(pics, [&] {
    ++freed;
    aliveWhenFreed = dd.alive;
  });
  EXPECT_EQ(pics.FilledCount(), 0);
  EXPECT_EQ(dd.alive, 0);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(aliveWhenFreed, 0);
}

}  // namespace
