// One frame's clear and present: on the headless backend through the main window, and the SDL
// presenter's texture upload and copy (offscreen video driver, software renderer).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/sdl/presenter.h"
#include "shell/main_form.h"

namespace {

// The built game folder (its pack and music): BRINWICK_GAME_DIR, else the one of this build.
std::string GameFolder() {
  const char* dir = std::getenv("BRINWICK_GAME_DIR");
  return dir && *dir ? dir : BRINWICK_BUILT_GAME_DIR;
}

struct Program {
  Program() : state(InFolder(GameFolder())), form(backend.platform(), state) { backend.app().CreateForm(form); }
  static brinwick::ProgramState InFolder(const std::string& folder) {
    brinwick::ProgramState s;
    s.WorkingFolder = folder;
    return s;
  }
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  brinwick::TForm1 form;
};

void BM_HeadlessClearAndPresent(benchmark::State& st) {
  const bool windowed = st.range(0) != 0;
  Program p;
  if (!windowed) p.form.SetWindowed(false);
  for (auto _ : st) {
    p.form.ClearFrameSurface();
    p.form.PresentFrame();
    benchmark::DoNotOptimize(p.backend.Screen()->Pixel(400, 300));
  }
  st.SetLabel(windowed ? "windowed" : "full screen");
}
BENCHMARK(BM_HeadlessClearAndPresent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The two halves on their own.
void BM_HeadlessClearOnly(benchmark::State& st) {
  Program p;
  for (auto _ : st) benchmark::DoNotOptimize(p.form.ClearFrameSurface());
}
BENCHMARK(BM_HeadlessClearOnly)->Unit(benchmark::kMicrosecond);

void BM_HeadlessPresentOnly(benchmark::State& st) {
  Program p;
  for (auto _ : st) {
    p.form.PresentFrame();
    benchmark::DoNotOptimize(p.backend.Screen()->Pixel(400, 300));
  }
}
BENCHMARK(BM_HeadlessPresentOnly)->Unit(benchmark::kMicrosecond);

// The whole paced frame routine with the pacing always passing.
void BM_HeadlessDrawFrame(benchmark::State& st) {
  Program p;
  for (auto _ : st) {
    p.form.FLastFrameTick = p.backend.Now() - 10;
    p.form.DrawFrame();
  }
}
BENCHMARK(BM_HeadlessDrawFrame)->Unit(benchmark::kMicrosecond);

struct Sdl {
  // With a display (DISPLAY set) the game's own choice: an accelerated renderer if there is
  // one; without, the offscreen driver and the software renderer.
  Sdl() {
    const char* display = SDL_getenv("DISPLAY");
    const bool real = display && *display;
    if (!real) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("bench", 0, 0, 800, 600, real ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!window) return;
    if (real) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) name = std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name;
  }
  std::string name;
  ~Sdl() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

void BM_SdlPresenter(benchmark::State& st) {
  const bool show = st.range(0) != 0;
  Sdl sdl;
  if (!sdl.renderer) {
    st.SkipWithError((std::string("no SDL renderer: ") + SDL_GetError()).c_str());
    return;
  }
  plat::sdl::Presenter presenter(sdl.renderer, 800, 600);
  plat::Surface frame(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) frame.SetPixel(x, y, static_cast<uint32_t>(x * 977 + y * 131));
  for (auto _ : st) {
    presenter.Upload(frame);
    if (show) presenter.Show();
  }
  st.SetLabel(sdl.name + (show ? " upload + copy + present" : " upload"));
}
BENCHMARK(BM_SdlPresenter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The presenter's own work without a window system: SDL's software renderer drawing into a
// memory surface of the output's size (800 x 600 windowed, 1920 x 1080 full screen, scaled
// with bars).
void BM_SdlPresenterSoftware(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    st.SkipWithError((std::string("no software renderer: ") + SDL_GetError()).c_str());
    if (target) SDL_FreeSurface(target);
    return;
  }
  {
    plat::sdl::Presenter presenter(renderer, 800, 600);
    plat::Surface frame(800, 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) frame.SetPixel(x, y, static_cast<uint32_t>(x * 977 + y * 131));
    for (auto _ : st) {
      presenter.Upload(frame);
      presenter.Show();
      benchmark::DoNotOptimize(static_cast<uint32_t*>(target->pixels)[w / 2 + (h / 2) * (target->pitch / 4)]);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlPresenterSoftware)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
