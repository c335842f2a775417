// The busiest game frame the rules allow, built directly and rebuilt before every iteration:
// level 15 (the long shore, all ten unit slots, every kind in its mix), ten units firing with barrels, bars and muzzle
// flashes, every gun's 21 projectile slots full, all 20 hit effects playing, five allies, four bonuses and the whole
// heads-up display, drawn on the headless backend with the built game's pictures. The frame's clear and present runs in
// the same program as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/busiest.h"
#include "platform/headless/headless.h"
#include "shell/main_window.h"

namespace {

using namespace brinwick;

std::string GameFolder() {
  const char* dir = std::getenv("BRINWICK_GAME_DIR");
  return dir && *dir ? dir : BRINWICK_BUILT_GAME_DIR;
}

struct Program {
  Program() : state(InFolder(GameFolder())), form(backend.platform(), state) { backend.app().AttachWindow(form); }
  static ProgramState InFolder(const std::string& folder) {
    ProgramState s;
    s.WorkingFolder = folder;
    return s;
  }
  plat::headless::Backend backend;
  ProgramState state;
  MainWindow form;
};

void BM_BusiestGameFrame(benchmark::State& st) {
  Program p;
  p.backend.input().KeyDown(plat::kScanLeftCtrl);  // the ship fires too
  std::unique_ptr<GameSession> game;
  plat::Surface& frame = *p.form.FrameSurface;
  for (auto _ : st) {
    st.PauseTiming();
    p.backend.Advance(6);
    game_test::BuildBusiest(p.form, game);
    st.ResumeTiming();
    game->Frame(frame);
    benchmark::DoNotOptimize(frame.Pixel(400, 300));
  }
}
BENCHMARK(BM_BusiestGameFrame)->Unit(benchmark::kMicrosecond);

// The same frame as the program draws it: clear, water tiles, the game, present.
void BM_BusiestWholeFrame(benchmark::State& st) {
  Program p;
  p.backend.input().KeyDown(plat::kScanLeftCtrl);
  std::unique_ptr<GameSession> game;
  plat::Surface& frame = *p.form.FrameSurface;
  plat::Surface* tile = p.state.Pictures.ScreenPics[22].get();
  for (auto _ : st) {
    st.PauseTiming();
    p.backend.Advance(6);
    game_test::BuildBusiest(p.form, game);
    st.ResumeTiming();
    p.form.ClearFrameSurface();
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) frame.BlitAt(200 * col, 72 + 88 * row, tile, nullptr, plat::kBlitAtWait);
    game->Frame(frame);
    p.form.PresentFrame();
    benchmark::DoNotOptimize(p.backend.Screen()->Pixel(400, 300));
  }
}
BENCHMARK(BM_BusiestWholeFrame)->Unit(benchmark::kMicrosecond);

// The yardstick, as the frame loop's own benchmark measures it.
void BM_HeadlessClearAndPresent(benchmark::State& st) {
  Program p;
  for (auto _ : st) {
    p.form.ClearFrameSurface();
    p.form.PresentFrame();
    benchmark::DoNotOptimize(p.backend.Screen()->Pixel(400, 300));
  }
}
BENCHMARK(BM_HeadlessClearAndPresent)->Unit(benchmark::kMicrosecond);

// One memcpy of an 800 x 600 frame of 32-bit pixels, the same yardstick as the frame loop's
// benchmarks, so that the busiest frame can be set beside it from one run.
void BM_FrameMemcpy(benchmark::State& st) {
  std::vector<uint32_t> from(800 * 600, 0x123456), to(800 * 600);
  for (auto _ : st) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to[1234]);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
