// Benchmarks: filling the three picture tables from the built game's pack (the start-up's
// picture load), against reading the whole pack file into memory once in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/pack_pictures.h"
#include "graphics/pictures.h"
#include "platform/headless/headless.h"

namespace {

// The built game folder (its pack): BRINWICK_GAME_DIR, else the one of this build.
std::string PackFile() {
  const char* dir = std::getenv("BRINWICK_GAME_DIR");
  return std::string(dir && *dir ? dir : BRINWICK_BUILT_GAME_DIR) + "/" + brinwick::kPackPath;
}

void BM_LoadAllPictures(benchmark::State& st) {
  plat::headless::Backend backend;
  const std::string pack = PackFile();
  brinwick::PictureTables pictures;
  for (auto _ : st) {
    brinwick::LoadAllPictures(backend.video(), pictures, {}, pack);
    benchmark::DoNotOptimize(pictures.SpritePics[0].get());
  }
  st.SetLabel("82 pictures");
}
BENCHMARK(BM_LoadAllPictures)->Unit(benchmark::kMillisecond);

// The peer: the pack's bytes read into memory with one open and one read.
void BM_ReadWholePack(benchmark::State& st) {
  const std::string pack = PackFile();
  for (auto _ : st) {
    const int fd = ::open(pack.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat s {};
    if (fd < 0 || ::fstat(fd, &s) != 0) {
      st.SkipWithError("no pack");
      break;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(s.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadWholePack)->Unit(benchmark::kMillisecond);

}  // namespace
