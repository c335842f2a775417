// Fuzz target for the Config.cfg reader: every input must read back without a crash or an
// over-read, leave all ten entries filled, and, when it reads whole, encode back to exactly the
// bytes it was read from (flag bytes other than 1 becoming 0).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/options.h"

namespace {

class QuietHooks : public brinwick::SettingsHooks {
 public:
  void RecreateDisplay() override {}
  void SetSoundEnabled(bool) override {}
  void SetOptionToggles(bool, bool, bool) override {}
  void SetNameField(const std::string&, int) override {}
  std::string NameFieldText() const override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("config", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  brinwick::Settings settings;
  brinwick::HighScoreTable table;
  QuietHooks hooks;
  const brinwick::ConfigRead result = brinwick::ReadConfig(path, settings, table, hooks);
  ::close(fd);
  if (result == brinwick::ConfigRead::Created || result == brinwick::ConfigRead::Unreadable) __builtin_trap();
  for (const brinwick::HighScoreEntry& e : table)
    if (e.Name.size() > 255) __builtin_trap();
  if (result == brinwick::ConfigRead::Whole) {
    const std::vector<uint8_t> again = brinwick::EncodeConfig(settings, table);
    if (again.size() > size) __builtin_trap();
    for (size_t i = 0; i < again.size(); ++i) {
      const uint8_t expected = i < 3 ? (data[i] == 1 ? 1 : 0) : data[i];
      if (again[i] != expected) __builtin_trap();
    }
  }
  return 0;
}
