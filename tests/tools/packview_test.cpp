// packview: a sheet for a small pack, with magenta shown as a checkerboard and pictures at 1:1.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "graphics/graphics_support.h"

namespace {

using PackView = gfx_test::OwnFolder;

struct Png {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Png ReadPng(const std::string& path) {
  Png out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (uint32_t& p : px) p &= 0x00FFFFFF;
  out.pixels = std::move(px);
  return out;
}

TEST_F(PackView, DrawsEveryRecordAtFullSizeWithMagentaAsACheckerboard) {
  // Record 0: magenta at the top-left 8 x 8, a marker colour at (9, 0); record 1 is damaged.
  std::vector<uint32_t> px(20 * 10, 0x00336699);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px[static_cast<size_t>(y) * 20 + x] = 0x00FF00FF;
  px[9] = 0x00ABCDEF;
  gfx_test::WritePack("small.pp", {gfx_test::MakeBmp(20, 10, px),
                                   {'B', 'M', 1, 2, 3},
                                   gfx_test::MakeBmp(3, 3, std::vector<uint32_t>(9, 0x0000FF00))});
  std::string cmd = PACKVIEW_PATH;
  cmd.append(" small.pp sheet.png > out.txt");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Png sheet = ReadPng("sheet.png");
  ASSERT_GT(sheet.width, 0);
  // Layout: a 12-pixel margin, then two label lines of 15 pixels over each picture.
  const int left = 12, top = 12 + 30;
  EXPECT_EQ(sheet.At(left + 9, top), 0x00ABCDEFu);
  EXPECT_EQ(sheet.At(left + 19, top + 9), 0x00336699u);
  // No magenta is left on the sheet; the checkerboard has two greys.
  EXPECT_EQ(std::count(sheet.pixels.begin(), sheet.pixels.end(), 0x00FF00FFu), 0);
  EXPECT_TRUE(sheet.At(left, top) == 0x00E8E8E8u || sheet.At(left, top) == 0x00B0B0B0u);
  // The third record is there too: its green appears somewhere on the sheet.
  EXPECT_GE(std::count(sheet.pixels.begin(), sheet.pixels.end(), 0x0000FF00u), 9);
  std::ifstream summary("out.txt");
  std::string line;
  std::getline(summary, line);
  EXPECT_EQ(line.rfind("3 records", 0), 0u) << line;
}

}  // namespace
