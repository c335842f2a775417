// One frame's clear and present: on the headless backend and on the real backend (under an
// Xvfb of the benchmark's own) through the main window, and the SDL presenter's hand-over and
// drawing (offscreen video driver).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/main_window.h"

namespace {

// The built game folder (its pack and music): BRINWICK_GAME_DIR, else the one of this build.
std::string GameFolder() {
  const char* dir = std::getenv("BRINWICK_GAME_DIR");
  return dir && *dir ? dir : BRINWICK_BUILT_GAME_DIR;
}

struct Program {
  Program() : state(InFolder(GameFolder())), form(backend.platform(), state) { backend.app().AttachWindow(form); }
  static brinwick::ProgramState InFolder(const std::string& folder) {
    brinwick::ProgramState s;
    s.WorkingFolder = folder;
    return s;
  }
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  brinwick::MainWindow form;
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
    p.form.LastFrameTick = p.backend.Now() - 10;
    p.form.DrawFrame();
  }
}
BENCHMARK(BM_HeadlessDrawFrame)->Unit(benchmark::kMicrosecond);

// One frame of the still main menu as the frame loop draws it (background, menu, present): the
// main thread's whole cost of a menu frame, to set beside BM_FrameMemcpy.
void BM_MenuFrame(benchmark::State& st) {
  Program p;
  p.state.ScreenState = brinwick::ScreenMenu;
  for (auto _ : st) {
    p.form.LastFrameTick = p.backend.Now() - 10;
    p.form.DrawFrame();
  }
  benchmark::DoNotOptimize(p.backend.Screen()->Pixel(400, 300));
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The yardstick: one memcpy of an 800 x 600 frame of 32-bit pixels, between two buffers that
// stay allocated, as fast as memory allows here and now.
void BM_FrameMemcpy(benchmark::State& st) {
  std::vector<uint32_t> from(800 * 600, 0x123456), to(800 * 600);
  for (auto _ : st) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to[1234]);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// An X server of the benchmark's own (Xvfb, on a display number it picks), so that the real
// backend opens its window there and not on the desktop of whoever runs the benchmark.
class OwnXvfb {
 public:
  OwnXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 30000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~OwnXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  OwnXvfb(const OwnXvfb&) = delete;
  OwnXvfb& operator=(const OwnXvfb&) = delete;
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The main thread's cost of one frame on the real backend under Xvfb: the clear and present of
// the main window, of which the present copies the frame into the primary surface and hands it
// to the presenter thread. BM_HeadlessClearAndPresent above is the same work on the headless
// backend.
void BM_SdlClearAndPresent(benchmark::State& st) {
  const bool windowed = st.range(0) != 0;
  OwnXvfb server;
  if (server.Display().empty()) {
    st.SkipWithError("Xvfb did not start");
    return;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The X11 driver, whatever SDL_VIDEODRIVER says for the other benchmarks.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  std::string error;
  std::unique_ptr<plat::sdl::Backend> backend = plat::sdl::CreateBackend(&error);
  if (!backend) {
    st.SkipWithError(("no SDL backend: " + error).c_str());
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return;
  }
  {
    const plat::Platform platform = backend->platform();
    brinwick::ProgramState state;
    state.WorkingFolder = GameFolder();
    brinwick::MainWindow form(platform, state);
    platform.app.AttachWindow(form);
    if (!windowed) form.SetWindowed(false);
    for (auto _ : st) {
      form.ClearFrameSurface();
      form.PresentFrame();
    }
  }
  st.SetLabel(windowed ? "windowed" : "full screen 1280 x 1024");
  backend.reset();
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}
BENCHMARK(BM_SdlClearAndPresent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A window of the offscreen driver, whose surface is plain memory: what the presenter does
// itself, without a window system.
struct OffscreenWindow {
  OffscreenWindow(int w, int h) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
  }
  ~OffscreenWindow() {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;
  SDL_Window* window = nullptr;
};

void PaintPattern(plat::Surface& frame) {
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) frame.SetPixel(x, y, static_cast<uint32_t>(x * 977 + y * 131));
}

// Handing a frame over (the main thread's part of a present), and handing it over and waiting
// until the presenter thread has it in the window, for an 800 x 600 window and for a full screen
// of 1920 x 1080 (scaled with bars). The frame is the same every time, so after the first the
// wait is the presenter's pace (one refresh) and not its drawing: BM_PresentScale is that.
void BM_SdlPresenter(benchmark::State& st) {
  const bool wait = st.range(0) != 0;
  const int w = static_cast<int>(st.range(1)), h = static_cast<int>(st.range(2));
  OffscreenWindow out(w, h);
  if (!out.window) {
    st.SkipWithError((std::string("no offscreen window: ") + SDL_GetError()).c_str());
    return;
  }
  plat::Surface frame(800, 600);
  PaintPattern(frame);
  {
    plat::sdl::Presenter presenter(out.window, 800, 600);
    if (!presenter.Valid()) {
      st.SkipWithError((std::string("no presenter: ") + SDL_GetError()).c_str());
      return;
    }
    for (auto _ : st) {
      const uint64_t serial = presenter.Submit(frame);
      if (wait && !presenter.WaitShown(serial, 60000)) st.SkipWithError("the frame was not shown within a minute");
    }
  }
  st.SetLabel(wait ? "hand over and show" : "hand over");
}
BENCHMARK(BM_SdlPresenter)
    ->Args({0, 800, 600})
    ->Args({1, 800, 600})
    ->Args({1, 1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The presenter's own work per present: the frame into an output rectangle of the window's
// pixel format, 1:1 (800 x 600) and scaled to full screen (1440 x 1080 of a 1920 x 1080 display,
// 1280 x 960 of 1280 x 1024), by the precomputed maps; SDL's BlitScaled of the same for scale.
void BM_PresentScale(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
  const bool sdl = st.range(2) != 0;
  std::vector<uint32_t> frame(800 * 600), out(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  plat::sdl::FrameScaler scaler;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), 800, 600, 32, 800 * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
  for (auto _ : st) {
    if (sdl) {
      SDL_Rect r{0, 0, w, h};
      SDL_BlitScaled(src, nullptr, dst, &r);
    } else {
      scaler.Prepare(800, 600, w, h);
      scaler.Draw(frame.data(), out.data(), static_cast<size_t>(w) * 4);
    }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
  st.SetLabel(sdl ? "SDL_BlitScaled" : "maps");
}
BENCHMARK(BM_PresentScale)
    ->Args({800, 600, 0})
    ->Args({1440, 1080, 0})
    ->Args({1440, 1080, 1})
    ->Args({1280, 960, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
