// The main window on the real backend under an X server of its own, resized and moved behind the
// program's back (as a tiling window manager does): every present still shows the whole frame,
// scaled into the window with its aspect kept and black bars, and never a stale picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/loaded_libraries.h"
#include "platform/screen_surface.h"
#include "platform/sdl/letterbox.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"
#include "shell/sdl_program.h"
#include "shell/sdl_window.h"
// Xlib's macros would break gtest's templates: it comes after.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern "C" const char* __lsan_default_suppressions() { return sdl_test::kSystemLeakSuppressions; }

namespace {

namespace fs = std::filesystem;

// How long a step waits for the X server's answer to another client's resize or move: long
// enough for any loaded machine, where the answer takes milliseconds.
constexpr uint32_t kEventLimitMs = 60000;

// A frame of four quadrants of distinct colours, changed by `shade` so that a stale picture
// cannot pass for a new one.
uint32_t QuadrantColour(int x, int y, uint32_t shade) {
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return colours[(y < 300 ? 0 : 2) + (x < 400 ? 0 : 1)] ^ shade;
}

void PaintFrame(plat::Surface& frame, uint32_t shade) {
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) frame.SetPixel(x, y, QuadrantColour(x, y, shade));
}

// Forwards every event to the main window; on idle turns it also runs `step` until that
// returns false, then ends the loop.
struct Driver : plat::WindowEvents {
  Driver(plat::App& a, brinwick::MainWindow& f) : app(a), form(f) {}
  void OnCreate() override { form.OnCreate(); }
  void OnIdle(bool& done) override {
    form.OnIdle(done);
    SDL_Delay(1);
    if (!step()) app.Terminate(0);
  }
  void OnActivate() override { form.OnActivate(); }
  void OnDeactivate() override { form.OnDeactivate(); }
  void OnRestore() override { form.OnRestore(); }
  void OnCloseQuery(bool& canClose) override { form.OnCloseQuery(canClose); }
  void OnCanResize(int32_t& w, int32_t& h, bool& resize) override {
    ++resizes;
    form.OnCanResize(w, h, resize);
  }
  void OnKeyDown(uint8_t key, plat::ShiftState shift) override { form.OnKeyDown(key, shift); }
  void OnMouseDown(plat::MouseButton b, plat::ShiftState s, int32_t x, int32_t y) override {
    form.OnMouseDown(b, s, x, y);
  }
  void OnMouseMove(plat::ShiftState s, int32_t x, int32_t y) override { form.OnMouseMove(s, x, y); }
  void OnWheelDown(plat::ShiftState s, plat::Point p, bool& h) override { form.OnWheelDown(s, p, h); }
  void OnWheelUp(plat::ShiftState s, plat::Point p, bool& h) override { form.OnWheelUp(s, p, h); }
  bool OnSystemCommand(uint32_t c) override { return form.OnSystemCommand(c); }
  void OnWindowMoved() override {
    ++moves;
    form.OnWindowMoved();
  }

  plat::App& app;
  brinwick::MainWindow& form;
  std::function<bool()> step = [] { return false; };
  int moves = 0;
  int resizes = 0;
};

struct Shown {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What the X server holds in the window now.
Shown ReadWindow(SDL_Window* window) {
  Shown s;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return s;
  Display* dpy = info.info.x11.display;
  XSync(dpy, False);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, info.info.x11.window, &attrs)) return s;
  XImage* image = XGetImage(dpy, info.info.x11.window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (!image) return s;
  s.width = attrs.width;
  s.height = attrs.height;
  s.pixels.resize(static_cast<size_t>(s.width) * s.height);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      s.pixels[static_cast<size_t>(y) * s.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  XDestroyImage(image);
  return s;
}

TEST(SdlWindowSize, AnyWindowSizeShowsTheWholeFrameScaled) {
  // The picture a player's renderer shows is what this test is about: the backend's own choice.
  shell_test::SdlProgram program(shell_test::Renderer::Player, "1280x1024x24");
  if (!program.Started()) return;

  const fs::path dir = fs::current_path() / "sizes";
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);

  const plat::Platform platform = program.platform();
  platform.app.SetTitle("Brinwick");
  brinwick::ProgramState state;
  state.WorkingFolder = dir;
  {
    brinwick::MainWindow form(platform, state);
    Driver driver(platform.app, form);
    platform.app.AttachWindow(driver);
    ASSERT_FALSE(platform.app.Terminated());
    SDL_Window* window = shell_test::WindowTitled("Brinwick");
    ASSERT_NE(window, nullptr);
    // The window manager's part, played by a client of its own.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
    const Window xwindow = info.info.x11.window;
    Display* other = XOpenDisplay(program.Display().c_str());
    ASSERT_NE(other, nullptr);

    // The window sizes a window manager might give, each followed by a move.
    struct Size {
      int width, height, x, y;
    } sizes[] = {
        {800, 600, 240, 212}, {1000, 700, 100, 80}, {600, 400, 50, 60}, {1200, 500, 30, 300}, {500, 900, 400, 20}};
    size_t next = 0;
    int phase = 0;
    uint32_t until = 0;
    std::vector<std::string> failures;
    // What is wrong with the window's picture now; empty when it shows the frame of `shade`.
    const auto wrongs = [&](const Size& size, uint32_t shade) {
      std::vector<std::string> wrong;
      const Shown shown = ReadWindow(window);
      const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
      if (shown.width != size.width || shown.height != size.height) {
        wrong.push_back(at + ": the window is " + std::to_string(shown.width) + "x" + std::to_string(shown.height));
        return wrong;
      }
      const plat::Rect fit = plat::sdl::FitFrame(size.width, size.height, 800, 600);
      // Inside each quadrant, near its outer corner and at its middle, the quadrant's colour.
      struct Probe {
        int fx, fy;
      } probes[] = {{4, 4}, {795, 4}, {4, 595}, {795, 595}, {200, 150}, {600, 150}, {200, 450}, {600, 450}};
      for (const Probe& p : probes) {
        const plat::Point w = plat::sdl::FrameToWindow(fit, 800, 600, p.fx, p.fy);
        const uint32_t got = shown.At(w.x, w.y), want = QuadrantColour(p.fx, p.fy, shade);
        if (got != want) {
          char text[160];
          std::snprintf(text, sizeof text, "%s: frame pixel (%d,%d) at window (%d,%d) is %06X, not %06X", at.c_str(),
                        p.fx, p.fy, w.x, w.y, got, want);
          wrong.push_back(text);
        }
      }
      // The bars beside or above and below the frame are black.
      const plat::Point bars[] = {{fit.left / 2, size.height / 2},
                                  {(fit.right + size.width) / 2, size.height / 2},
                                  {size.width / 2, fit.top / 2},
                                  {size.width / 2, (fit.bottom + size.height) / 2}};
      for (const plat::Point& b : bars) {
        const bool inside = b.x >= 0 && b.y >= 0 && b.x < size.width && b.y < size.height;
        const bool onBar = b.x < fit.left || b.x >= fit.right || b.y < fit.top || b.y >= fit.bottom;
        if (!inside) continue;
        if (onBar && shown.At(b.x, b.y) != 0) wrong.push_back(at + ": a bar is not black");
      }
      return wrong;
    };
    // A presenter thread shows each frame shortly after the present: the picture is read again
    // until it is right, for a minute at most, and what was wrong with the last read is reported.
    const auto check = [&](const Size& size, uint32_t shade) {
      const uint32_t deadline = SDL_GetTicks() + 60000;
      std::vector<std::string> wrong = wrongs(size, shade);
      while (!wrong.empty() && SDL_GetTicks() < deadline) {
        SDL_Delay(5);
        wrong = wrongs(size, shade);
      }
      failures.insert(failures.end(), wrong.begin(), wrong.end());
    };
    plat::ScreenSurfaceImpl* primary = nullptr;
    uint64_t presents = 0;
    int seenResizes = 0, seenMoves = 0;
    const auto waited = [&](bool done, const char* what) {
      if (done) return true;
      if (SDL_GetTicks() < until) return false;  // the loop handles the window's events meanwhile
      failures.push_back(std::string(what) + " did not arrive within a minute");
      return true;
    };
    driver.step = [&] {
      if (next == std::size(sizes)) return false;
      const Size& size = sizes[next];
      int x = 0, y = 0, w = 0, h = 0;
      SDL_GetWindowPosition(window, &x, &y);
      SDL_GetWindowSize(window, &w, &h);
      if (phase == 0) {
        // Resized by another client while the program is inactive, so that it does not refuse;
        // then moved.
        form.WindowActive = false;
        seenResizes = (w == size.width && h == size.height) ? -1 : driver.resizes;
        XResizeWindow(other, xwindow, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        XSync(other, False);
        phase = 1;
        until = SDL_GetTicks() + kEventLimitMs;
      } else if (phase == 1) {
        // Until the program has been asked about the new size (no question when it is the same).
        if (!waited(w == size.width && h == size.height && (seenResizes < 0 || driver.resizes > seenResizes),
                    "the resize"))
          return true;
        form.WindowActive = true;
        seenMoves = (x == size.x && y == size.y) ? -1 : driver.moves;
        XMoveWindow(other, xwindow, size.x, size.y);
        XSync(other, False);
        phase = 2;
        until = SDL_GetTicks() + kEventLimitMs;
      } else {
        if (!waited(x == size.x && y == size.y && (seenMoves < 0 || driver.moves > seenMoves), "the move")) return true;
        const uint32_t shade = static_cast<uint32_t>(next) * 0x101010u;
        PaintFrame(*form.FrameSurface, shade);
        primary = dynamic_cast<plat::ScreenSurfaceImpl*>(form.ScreenSurface.get());
        presents = primary ? primary->Presents() : 0;
        form.PresentFrame();
        if (!primary || primary->Presents() != presents + 1)
          failures.push_back(std::to_string(size.width) + "x" + std::to_string(size.height) +
                             ": the frame was not presented");
        check(size, shade);
        phase = 0;
        ++next;
      }
      return true;
    };
    EXPECT_EQ(platform.app.Run(), 0);
    XCloseDisplay(other);
    EXPECT_EQ(next, std::size(sizes));
    EXPECT_GE(driver.moves, 4);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // The program still sees the client area it asked for.
    EXPECT_EQ(platform.app.ClientRect(), (plat::Rect{0, 0, 800, 600}));
  }
}

}  // namespace
