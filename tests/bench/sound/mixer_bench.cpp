// One second of 44.1 kHz stereo mixed from 16 effect copies and a playing module.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/music.h"
#include "platform/sound_device.h"
#include "sound/effect_recordings.h"
#include "sound/sound_effects.h"
#include "sound/tiny_xm.h"

namespace {

constexpr uint32_t kRate = 44100;

// Longer than a second, so every copy plays for the whole measured second.
std::vector<uint8_t> TwoSecondTone(uint32_t rate) {
  std::vector<uint8_t> s(2 * rate);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(128 + ((i / 20) % 2 ? 60 : -60));
  return s;
}

// Arguments: effect copies playing, module playing (1) or not (0).
void BM_MixOneSecond(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const bool withMusic = state.range(1) != 0;
  auto device = std::make_unique<plat::SoundDevice>(kRate);  // the null device, drained here
  auto player = plat::CreateMusicPlayer(*device);
  // The game's own list, then two long items at the recordings' two rates.
  bool soundOn = true;
  brinwick::SoundEffects effects(*device, soundOn);
  const auto slow = TwoSecondTone(8000), fast = TwoSecondTone(11025);
  const int items[2] = {device->AddItem(slow.data(), static_cast<uint32_t>(slow.size()), 8000, 0),
                        device->AddItem(fast.data(), static_cast<uint32_t>(fast.size()), 11025, 0)};
  // The game track when BRINWICK_GAME_DIR names a built game folder, else a tiny module.
  // The tiny module goes to the temporary folder, not into whatever folder the bench runs in.
  std::string module = (std::filesystem::temp_directory_path() / "brinwick_mixer_bench.xm").string();
  if (const char* game = std::getenv("BRINWICK_GAME_DIR");
      game && std::filesystem::exists(std::filesystem::path(game) / "sound/1.xm"))
    module = (std::filesystem::path(game) / "sound/1.xm").string();
  else testing_xm::WriteFile(module, testing_xm::TinyXm(16, 64));
  state.SetLabel(std::filesystem::path(module).filename().string());
  const plat::SongHandle song = player->SongLoadFromFile(module.c_str());
  std::error_code ignored;
  if (std::filesystem::path(module).filename() == "brinwick_mixer_bench.xm") std::filesystem::remove(module, ignored);
  if (song == 0 || (withMusic && !player->SongPlay(song))) {
    state.SkipWithError("module did not load");
    return;
  }
  std::vector<int16_t> out(2 * kRate);
  for (auto _ : state) {
    state.PauseTiming();
    device->StopAll();
    for (int i = 0; i < copies; ++i) {
      device->SetPan(items[i % 2], (i - 8) * 1000);
      device->Play(items[i % 2]);
    }
    state.ResumeTiming();
    // The callback's usual chunk size.
    for (uint32_t f = 0; f < kRate; f += 1024) device->Mix(out.data() + 2 * f, std::min<uint32_t>(1024, kRate - f));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["copies"] = copies;
  player->SongFree(song);
}

// The target case is {16, 1}; the others show where the time goes.
BENCHMARK(BM_MixOneSecond)->Args({16, 1})->Args({16, 0})->Args({0, 1})->Args({64, 1})->Unit(benchmark::kMillisecond);

}  // namespace
