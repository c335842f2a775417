// The two halves of the kill test of Config.cfg.
//   config_torture write DIR FIRST   writes generation FIRST, FIRST+1, ... to DIR/Config.cfg for
//                                    ever, printing each generation once WriteConfig has returned
//   config_torture check DIR LOG FIRST
//                                    after a kill -9 of the writer: the file must read back whole
//                                    and hold one generation throughout, the last one LOG shows
//                                    as written or the one after it; prints that generation
// Every generation differs from the one before in every field and in the file's length, so a
// file mixed from two writes or cut short cannot pass for either.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "settings/options.h"

namespace {

using brinwick::HighScoreTable;
using brinwick::Settings;

// The player name of generation g: its number, padded to a length that changes with g.
std::string PlayerNameOf(long g) { return "P" + std::to_string(g) + std::string(static_cast<size_t>(g % 23), '.'); }

void Generation(long g, Settings& settings, HighScoreTable& table) {
  settings.Windowed = g % 2 == 0;
  settings.MusicOn = (g / 2) % 2 == 0;
  settings.SoundOn = (g / 4) % 2 == 0;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) {
    table[i].Name =
        "G" + std::to_string(g) + "-" + std::string(static_cast<size_t>((g + i) % 11), static_cast<char>('A' + i));
    table[i].Score = static_cast<int32_t>(g * 10 - i);
  }
}

int Write(const std::filesystem::path& dir, long first) {
  const std::filesystem::path file = dir / brinwick::kConfigFileName;
  for (long g = first;; ++g) {
    Settings settings;
    HighScoreTable table;
    Generation(g, settings, table);
    settings.PlayerName = PlayerNameOf(g);
    if (!brinwick::WriteConfig(file, settings, table)) return 1;
    // One write(2) per line, so that a line in the log is whole or absent.
    const std::string line = std::to_string(g) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}

int Check(const std::filesystem::path& dir, const std::filesystem::path& log, long first) {
  long last = first - 1;
  {
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // Only lines that end in a newline count; a kill may cut the last one.
    const size_t end = all.rfind('\n');
    if (end != std::string::npos) {
      const size_t start = all.rfind('\n', end - 1);
      last = std::stol(all.substr(start == std::string::npos ? 0 : start + 1, end));
    }
  }
  const std::filesystem::path file = dir / brinwick::kConfigFileName;
  if (!std::filesystem::exists(file)) {
    if (last < first && first == 0) {
      std::cout << -1 << "\n";  // killed before the first write finished: no file yet is right
      return 0;
    }
    std::cerr << "Config.cfg is gone after generation " << last << " was written\n";
    return 1;
  }
  const auto size = std::filesystem::file_size(file);
  Settings settings;
  HighScoreTable table;
  if (brinwick::ReadConfig(file, settings, table) != brinwick::ConfigRead::Whole) {
    std::cerr << "Config.cfg does not read back whole (" << size << " bytes), last written " << last << "\n";
    return 1;
  }
  long g = -1;
  if (table[0].Name.size() > 1 && table[0].Name[0] == 'G') g = std::strtol(table[0].Name.c_str() + 1, nullptr, 10);
  Settings expected;
  HighScoreTable expectedTable;
  Generation(g, expected, expectedTable);
  expected.PlayerName = PlayerNameOf(g);
  const bool same = settings.Windowed == expected.Windowed && settings.MusicOn == expected.MusicOn &&
                    settings.SoundOn == expected.SoundOn && settings.PlayerName == expected.PlayerName &&
                    table == expectedTable && size == brinwick::EncodeConfig(expected, expectedTable).size();
  if (!same) {
    std::cerr << "Config.cfg mixes writes or carries stray bytes (" << size << " bytes, rank 1 " << table[0].Name
              << "), last written " << last << "\n";
    return 1;
  }
  if (g != last && g != last + 1) {
    std::cerr << "Config.cfg holds generation " << g << ", neither the last written (" << last << ") nor the next\n";
    return 1;
  }
  std::cout << g << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) return Write(argv[2], std::stol(argv[3]));
  if (mode == "check" && argc == 5) return Check(argv[2], argv[3], std::stol(argv[4]));
  std::cerr << "usage: config_torture write DIR FIRST | check DIR LOG FIRST\n";
  return 2;
}
