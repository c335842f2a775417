// Writes the replay reader fuzz target's starting corpus: a recorded tape's inflated body behind
// its frame count (as the target wraps it), and the whole file as it is written.
#include <zlib.h>

#include <fstream>
#include <string>

#include "common/replay_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  brinwick::ReplayWriter w;
  brinwick::KeySnapshot keys{};
  for (uint32_t i = 0; i < 40; ++i) {
    keys[0xCB] = i % 10 < 5 ? 0x80 : 0;
    plat::MouseState m;
    m.dx = static_cast<int32_t>(i % 3) - 1;
    m.buttons[0] = i % 7 == 0 ? 0x80 : 0;
    if (i % 9 == 0) w.AddEvent(brinwick::ReplayEvent::NextWeapon);
    w.AddTick(1000 + 7 * i);
    w.AddTick(1000 + 7 * i + (i % 4 == 0));
    w.EndFrame(keys, m);
  }
  brinwick::ReplayHeader h;
  h.version = "1.0.0";
  h.date = "x";
  h.end = "quit";
  const std::string file = w.Finish(h);
  const size_t bodyAt = file.find("\n\n") + 2;
  const size_t rawAt = file.find("\nraw ") + 5;
  uLongf rawSize = std::stoul(file.substr(rawAt));
  std::string raw(rawSize, '\0');
  uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(file.data() + bodyAt),
             static_cast<uLong>(file.size() - bodyAt));
  const std::string dir = argv[1];
  std::ofstream(dir + "/seed0", std::ios::binary) << std::string("\x28\0\0\0", 4) << raw;
  std::ofstream(dir + "/seed1", std::ios::binary) << file;
  return 0;
}
