// Fuzz target for the Config.cfg reader: every input must read back without a crash or an
// over-read, leave all ten entries filled and in descending order, and, when it reads whole,
// encode to a file no longer than the input that reads back to the same settings and table.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/options.h"

namespace {

brinwick::ConfigRead ReadBytes(const uint8_t* data, size_t size, brinwick::Settings& settings,
                               brinwick::HighScoreTable& table) {
  const int fd = memfd_create("config", MFD_CLOEXEC);
  if (fd < 0) __builtin_trap();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const brinwick::ConfigRead result = brinwick::ReadConfig(path, settings, table);
  ::close(fd);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brinwick::Settings settings;
  brinwick::HighScoreTable table;
  const brinwick::ConfigRead result = ReadBytes(data, size, settings, table);
  if (result == brinwick::ConfigRead::Created || result == brinwick::ConfigRead::Unreadable) __builtin_trap();
  for (const brinwick::HighScoreEntry& e : table)
    if (e.Name.size() > 255) __builtin_trap();
  for (size_t k = 0; k + 1 < table.size(); ++k)
    if (table[k].Score < table[k + 1].Score) __builtin_trap();
  if (result == brinwick::ConfigRead::Whole) {
    const std::vector<uint8_t> again = brinwick::EncodeConfig(settings, table);
    if (again.size() > size) __builtin_trap();
    brinwick::Settings settings2;
    brinwick::HighScoreTable table2;
    if (ReadBytes(again.data(), again.size(), settings2, table2) != brinwick::ConfigRead::Whole) __builtin_trap();
    if (settings2.Windowed != settings.Windowed || settings2.SoundOn != settings.SoundOn ||
        settings2.MusicOn != settings.MusicOn || settings2.PlayerName != settings.PlayerName || table2 != table)
      __builtin_trap();
  }
  return 0;
}
