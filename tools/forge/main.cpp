// forge: builds the game's data from the sources in assets/.
//   forge pack ASSETS OUT.pp [PNGDIR]   draw and check all 70 pictures, write the pack
//   forge effects OUT.cpp               synthesise the ten effects as compiled-in recordings
//   forge music SOURCE.txt OUT.xm       write a tracker module from its notation
//   forge wav-effects DIR               write the ten effects as WAV files (for listening)
//   forge render IN.xm SECONDS OUT.wav  render a module with libxmp into a WAV file
//   forge icons ASSETS OUTDIR           draw the desktop icons (hicolor PNG sizes and SVG)
//   (both listening commands print peak and RMS levels in dBFS)
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "audio.h"
#include "icons.h"
#include "pictures.h"
#include "wav.h"

namespace {

int BuildPack(const std::filesystem::path& assets, const std::filesystem::path& out, const char* pngDir) {
  auto entries = forge::ReadPackList(assets / "pack.txt");
  std::vector<uint8_t> pack;
  int failures = 0;
  for (const auto& e : entries) {
    forge::Image img = forge::RenderRecord(e, assets);
    for (const auto& p : forge::CheckRecord(e, img)) {
      std::fprintf(stderr, "forge: %s\n", p.c_str());
      ++failures;
    }
    if (pngDir) forge::WritePng(img, std::filesystem::path(pngDir) / ("record-" + std::to_string(e.record) + ".png"));
    auto bmp = forge::EncodeBmp24(img);
    uint32_t n = static_cast<uint32_t>(bmp.size());
    for (int i = 0; i < 4; ++i) pack.push_back((n >> (8 * i)) & 0xFF);
    pack.insert(pack.end(), bmp.begin(), bmp.end());
  }
  if (failures) return 1;
  std::filesystem::create_directories(out.parent_path());
  std::filesystem::path tmp = out;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!f) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, out);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: forge pack ASSETS OUT.pp [PNGDIR]\n"
               "       forge effects OUT.cpp\n"
               "       forge music SOURCE.txt OUT.xm\n"
               "       forge wav-effects DIR\n"
               "       forge render IN.xm SECONDS OUT.wav\n"
               "       forge icons ASSETS OUTDIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  try {
    std::string cmd = argv[1];
    if (cmd == "pack" && argc >= 4) return BuildPack(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr);
    if (cmd == "effects") return forge::WriteEffectsSource(argv[2]);
    if (cmd == "music" && argc >= 4) return forge::WriteModule(argv[2], argv[3]);
    if (cmd == "wav-effects") return forge::WriteEffectWavs(argv[2]);
    if (cmd == "icons" && argc >= 4) return forge::WriteIcons(argv[2], argv[3]);
    if (cmd == "render" && argc >= 5) return forge::RenderModuleWav(argv[2], std::stod(argv[3]), argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "forge: %s\n", e.what());
    return 1;
  }
  return Usage();
}
