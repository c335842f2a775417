// Writes the Config.cfg fuzz target's starting corpus: the default file, a file with a name and
// odd flags, and files cut short in the middle of a text and of a score.
#include <fstream>
#include <string>
#include <vector>

#include "settings/options.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  brinwick::HighScoreTable table;
  brinwick::ResetHighScores(table);
  brinwick::Settings plain;
  brinwick::Settings named;
  named.Windowed = false;
  named.PlayerName = "CAPTAIN";
  table[3] = {"", -5};
  std::vector<std::vector<uint8_t>> seeds = {brinwick::EncodeConfig(plain, table),
                                             brinwick::EncodeConfig(named, table)};
  seeds[1][1] = 2;  // a flag byte that reads as false
  seeds.push_back(std::vector<uint8_t>(seeds[0].begin(), seeds[0].begin() + 9));
  seeds.push_back(std::vector<uint8_t>(seeds[0].begin(), seeds[0].end() - 2));
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
  return 0;
}
