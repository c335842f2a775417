// A game folder for the shell suites: the pack of 70 small pictures a program needs to start.
#pragma once

#include <filesystem>
#include <vector>

#include "graphics/graphics_support.h"

namespace shell_test {

// Writes dir/Data/Data.pp: 70 records of the same 2 x 2 picture, one pixel of it transparent.
inline void WriteSmallPack(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "Data");
  const std::vector<uint8_t> bmp = gfx_test::MakeBmp(2, 2, {0x102030, 0x00FF00FF, 0x405060, 0x708090});
  gfx_test::WritePack((dir / "Data/Data.pp").string(), std::vector<std::vector<uint8_t>>(70, bmp));
}

}  // namespace shell_test
