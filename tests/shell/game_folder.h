// A game folder for the shell suites: the pack of 70 small pictures a program needs to start, and
// a Config.cfg of the case's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "graphics/graphics_support.h"
#include "settings/options.h"

namespace shell_test {

// Writes dir/Data/Data.pp: 70 records of the same 2 x 2 picture, one pixel of it transparent.
inline void WriteSmallPack(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "Data");
  const std::vector<uint8_t> bmp = gfx_test::MakeBmp(2, 2, {0x102030, 0x00FF00FF, 0x405060, 0x708090});
  gfx_test::WritePack((dir / "Data/Data.pp").string(), std::vector<std::vector<uint8_t>>(70, bmp));
}

// Writes dir/Config.cfg holding `settings` and `table`, as the program writes it.
inline void WriteConfigFile(const std::filesystem::path& dir, const brinwick::Settings& settings,
                            const brinwick::HighScoreTable& table) {
  const std::vector<uint8_t> bytes = brinwick::EncodeConfig(settings, table);
  std::ofstream(dir / "Config.cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace shell_test
