// Writes the fuzz target's starting corpus: small packs of BMP files in every accepted layout.
#include <fstream>
#include <string>

#include "graphics/graphics_support.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using gfx_test::BmpLayout;
  const BmpLayout layouts[] = {{1, 40},  {4, 40},        {8, 40},       {8, 12},
                               {16, 40}, {16, 56, true, true, {0xF800, 0x07E0, 0x001F}},
                               {24, 40}, {24, 108, true}, {32, 124, false, true}, {32, 40}};
  std::vector<uint32_t> px;
  for (int i = 0; i < 12; ++i) px.push_back(i % 2 ? 0x00FF00FFu : 0x00102030u * static_cast<uint32_t>(i));
  int n = 0;
  for (const BmpLayout& l : layouts) {
    const auto bmp = gfx_test::MakeBmp(4, 3, px, l);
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
