// Writes the fuzz target's starting corpus: small packs of BMP files in every accepted layout,
// run-length-encoded ones among them.
#include <fstream>
#include <string>

#include "graphics/graphics_support.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using gfx_test::BmpLayout;
  const BmpLayout layouts[] = {{1, 40},  {4, 40},         {8, 40},
                               {8, 12},  {16, 40},        {16, 56, true, true, {0xF800, 0x07E0, 0x001F}},
                               {24, 40}, {24, 108, true}, {32, 124, false, true},
                               {32, 40}};
  std::vector<uint32_t> px;
  for (int i = 0; i < 12; ++i) px.push_back(i % 2 ? 0x00FF00FFu : 0x00102030u * static_cast<uint32_t>(i));
  std::vector<std::vector<uint8_t>> bmps;
  for (const BmpLayout& l : layouts) bmps.push_back(gfx_test::MakeBmp(4, 3, px, l));
  // Run-length-encoded 8- and 4-bit pictures with runs, literals, moves and line ends.
  std::vector<uint8_t> idx;
  for (int i = 0; i < 9 * 4; ++i) idx.push_back(static_cast<uint8_t>(i % 4 == 0 ? 0 : (i * 7) % 5));
  const std::vector<uint32_t> palette = {0x00FF00FF, 0x102030, 0x405060, 0x708090, 0xA0B0C0};
  for (int bpp : {8, 4})
    for (gfx_test::RleStyle style : {gfx_test::RleStyle{true, true}, gfx_test::RleStyle{false, false}})
      bmps.push_back(gfx_test::MakeRleBmp(9, 4, bpp, palette, gfx_test::EncodeRle(bpp, 9, 4, idx, style)));
  int n = 0;
  for (const auto& bmp : bmps) {
    // Record 1 of a two-record pack; the first byte selects it.
    std::string file;
    file.push_back(1);
    for (int r = 0; r < 2; ++r) {
      const uint32_t len = static_cast<uint32_t>(bmp.size());
      for (int b = 0; b < 4; ++b) file.push_back(static_cast<char>(len >> (8 * b)));
      file.append(bmp.begin(), bmp.end());
    }
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << file;
  }
  return 0;
}
