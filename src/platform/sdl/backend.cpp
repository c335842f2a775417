// The SDL backend: window, message loop, system calls, presenting display and input.
#include <SDL.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/http.h"
#include "platform/input_devices.h"
#include "platform/music.h"
#include "platform/screen_surface.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/idle_wait.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/open_url.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sound_device.h"
#include "platform/system.h"

namespace plat::sdl {

namespace {

constexpr const char* kCaption = "Brinwick";
// The timer slack of the thread that runs the loop, in nanoseconds: its idle waits end within
// a few microseconds of their time instead of the default 50.
constexpr unsigned long kLoopTimerSlackNs = 1000;

// Nanoseconds on the monotonic clock the idle waits sleep on.
int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Sleeps until `at` (MonotonicNs' clock), a signal's interruption included.
void SleepUntil(int64_t at) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(at / 1'000'000'000);
  t.tv_nsec = static_cast<long>(at % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

class SdlBackend;

ShiftState ShiftFromMods(uint16_t mod, uint32_t buttons) {
  ShiftState s = 0;
  if (mod & KMOD_SHIFT) s |= kHeldShift;
  if (mod & KMOD_ALT) s |= kHeldAlt;
  if (mod & KMOD_CTRL) s |= kHeldCtrl;
  if (buttons & SDL_BUTTON_LMASK) s |= kHeldLeft;
  if (buttons & SDL_BUTTON_RMASK) s |= kHeldRight;
  if (buttons & SDL_BUTTON_MMASK) s |= kHeldMiddle;
  return s;
}

class SdlApp final : public App {
 public:
  explicit SdlApp(SdlBackend& b) : b_(b) {}
  void Initialize() override {}
  void SetTitle(const std::string& title) override;
  void AttachWindow(WindowEvents& form) override;
  int Run() override;
  void Close() override;
  void Terminate(int status) override {
    if (terminated_) return;
    terminated_ = true;
    status_ = status;
  }
  bool Terminated() const override { return terminated_; }
  void Minimize() override;
  void ShowMainWindow() override;
  void SetBorderStyle(BorderStyle style) override;
  void SetClientSize(int32_t width, int32_t height) override;
  void SetWindowPos(int32_t left, int32_t top) override;
  Rect WindowRect() const override;
  Rect ClientRect() const override;
  Point ClientToScreen(Point p) const override;
  int32_t ScreenWidth() const override;
  int32_t ScreenHeight() const override;
  void MessageBox(const std::string& text, const std::string& caption) override;

  // Runs a handler of the main form, guarded.
  template <class F>
  void Dispatch(F&& f) {
    if (!form_ || terminated_) return;
    DispatchGuarded(*this, kCaption, [&] { f(*form_); });
  }
  void HandleEvent(const SDL_Event& e);

 private:
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void Borders(int* left, int* top, int* right, int* bottom) const;
  Rect Fit() const;

  SdlBackend& b_;
  WindowEvents* form_ = nullptr;
  bool terminated_ = false;
  int status_ = 0;
  bool active_ = true;
  bool minimized_ = false;
};

class SdlSystem final : public System {
 public:
  explicit SdlSystem(SdlBackend& b) : b_(b) {}
  uint32_t TickCount() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override { SDL_Delay(ms); }
  int32_t ShowCursor(bool show) override {
    count_ += show ? 1 : -1;
    SDL_ShowCursor(count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count_;
  }
  bool SetCursorPos(int32_t x, int32_t y) override;
  bool OpenUrl(const std::string& url) override { return OpenUrlWith(kUrlOpener, url); }

 private:
  SdlBackend& b_;
  int32_t count_ = 0;
};

class SdlDraw final : public DisplayDevice {
 public:
  explicit SdlDraw(SdlBackend& b) : b_(b) {}
  StatusCode SetAccessLevel(uint32_t flags) override;
  StatusCode SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
  StatusCode CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* out) override;
  StatusCode CreateClipper(std::unique_ptr<Clipper>* out) override {
    if (!out) return kInvalidParams;
    *out = std::make_unique<Clipper>();
    return kOk;
  }
  StatusCode SetClipper(Surface* primary, Clipper*) override { return primary ? kOk : kInvalidParams; }

 private:
  SdlBackend& b_;
};

class SdlBackend final : public Backend {
 public:
  SdlBackend() : app(*this), system(*this), video(*this), input([] { return SDL_GetTicks(); }) {}
  ~SdlBackend() override {
    pads.reset();
    music.reset();
    sound.reset();
    presenter.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  bool Open(std::string* error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Minimising on focus loss is the program's decision, not SDL's.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's class (X11) and app id (Wayland) are the desktop entry's id, so that docks
    // and task bars show the window under the entry's name and icon. SDL reads them when the
    // video subsystem starts; a value the user set is kept.
    setenv("SDL_VIDEO_X11_WMCLASS", BRINWICK_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", BRINWICK_APP_ID, 0);
    // The window's surface is the system's own framebuffer (shared memory on X11), never one that
    // SDL would emulate with a renderer and a window of its own made on the presenter thread.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The fonts' configuration loads on a thread of its own from here on, beside the display's
    // opening and the program's start, until the first text needs it.
    video.Fonts();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *error = std::string("cannot open the display: ") + SDL_GetError();
      return false;
    }
    // SDL falls back to drivers that draw nowhere when no display can be reached.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
      const char* display = SDL_getenv("DISPLAY");
      *error = display && *display ? std::string("cannot reach the display ") + display
                                   : std::string("no display to open a window on (DISPLAY is not set)");
      return false;
    }
    window = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth, kFrameHeight,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
      *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    // The frame loop paces itself and hands each frame to the presenter thread, which shows it in
    // the window's own surface (shared memory on X11) without waiting for the display.
    // No more presents than the display shows (its refresh rate; 60 a second where it is unknown).
    SDL_DisplayMode mode{};
    int32_t refreshHz = 0;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0) {
      screenWidth = mode.w;
      screenHeight = mode.h;
      refreshHz = mode.refresh_rate;
    }
    presenter = std::make_unique<Presenter>(window, kFrameWidth, kFrameHeight, refreshHz);
    if (!presenter->Valid()) {
      *error = std::string("cannot show frames in the window: ") + SDL_GetError();
      return false;
    }
    pads = std::make_unique<SdlGamepads>(input);
    // The output opens on a thread of its own; what is played meanwhile waits for it. After the
    // other subsystems' start, which changes SDL's hints that the opening reads.
    sound = CreateSoundDevice();
    music = CreateMusicPlayer(*sound);
    return true;
  }

  Platform platform() override { return Platform{app, system, video, input, *sound, *music, *http}; }

  // Gives the window the border style last asked for. SDL ignores border changes of a full-screen
  // window, so leaving full screen applies it again.
  void ApplyBorder() {
    const SDL_bool sizeable = border == BorderStyle::Sizeable ? SDL_TRUE : SDL_FALSE;
    SDL_SetWindowBordered(window, sizeable);
    SDL_SetWindowResizable(window, sizeable);
  }

  // The desktop's size now (not the program's virtual full-screen display).
  void DesktopSize(int32_t* w, int32_t* h) const {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0) {
      *w = mode.w;
      *h = mode.h;
    } else {
      *w = screenWidth;
      *h = screenHeight;
    }
  }

  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
  SdlApp app;
  SdlSystem system;
  SdlDraw video;
  InputHub input;
  std::unique_ptr<SoundDevice> sound;
  std::unique_ptr<MusicPlayer> music;
  std::unique_ptr<Http> http = CreateCurlHttp();
  std::unique_ptr<SdlGamepads> pads;

  bool fullScreen = false;
  BorderStyle border = BorderStyle::Sizeable;
  // The client size the program asked for, and the display size it set.
  int32_t clientWidth = kFrameWidth, clientHeight = kFrameHeight;
  int32_t screenWidth = kFrameWidth, screenHeight = kFrameHeight;
  // Where the program put the window while in full screen (the window covers the display).
  Point fullScreenPos;
  // The outer corner last asked for in windowed mode; the frame's size is known only once the
  // window manager has framed the shown window.
  bool placed = false;
  bool leftFullScreen = false;
  uint32_t leftFullScreenAt = 0;
  Point windowPos;
  // A pointer warp whose motion event must not count as the player's motion.
  bool warpPending = false;
  Point warpTarget;
};

// --- App ---

void SdlApp::SetTitle(const std::string& title) { SDL_SetWindowTitle(b_.window, title.c_str()); }

void SdlApp::AttachWindow(WindowEvents& form) {
  form_ = &form;
  Dispatch([](WindowEvents& f) { f.OnCreate(); });
  SDL_ShowWindow(b_.window);
  SDL_RaiseWindow(b_.window);
  if (b_.placed && !b_.fullScreen) {
    int bl, bt, br, bb;
    Borders(&bl, &bt, &br, &bb);
    if (bl != 0 || bt != 0) {
      SDL_SetWindowPosition(b_.window, b_.windowPos.x + bl, b_.windowPos.y + bt);
      Dispatch([](WindowEvents& f) { f.OnWindowMoved(); });
    }
  }
}

int SdlApp::Run() {
  // Only this thread's slack: the presenter thread, started before, keeps the default.
  prctl(PR_SET_TIMERSLACK, kLoopTimerSlackNs, 0, 0, 0);
  SDL_Event e;
  int64_t anchor = MonotonicNs();
  while (!terminated_) {
    while (!terminated_ && SDL_PollEvent(&e)) HandleEvent(e);
    if (terminated_) break;
    bool done = true;
    Dispatch([&](WindowEvents& f) { f.OnIdle(done); });
    if (!done) {
      // A frame was drawn: the idle waits count whole milliseconds from its end.
      anchor = MonotonicNs();
    } else if (!terminated_) {
      // Nothing more to do this turn: sleep until the next whole millisecond after the last
      // frame's end (at most 1 ms), then read the events that came meanwhile. The frame gate
      // counts whole ticks from that end, so these turns see it open 6 ms after the frame and
      // not at the tick counter's own boundary up to a millisecond sooner; and the keyboard is
      // still read every millisecond.
      SleepUntil(NextIdleWake(anchor, MonotonicNs()));
    }
  }
  return status_;
}

void SdlApp::Close() {
  bool canClose = true;
  Dispatch([&](WindowEvents& f) { f.OnCloseQuery(canClose); });
  if (canClose) Terminate(0);
}

void SdlApp::Minimize() {
  if (minimized_) return;
  SDL_MinimizeWindow(b_.window);
}

void SdlApp::ShowMainWindow() {
  SDL_ShowWindow(b_.window);
  if (SDL_GetWindowFlags(b_.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(b_.window);
  SDL_RaiseWindow(b_.window);
  minimized_ = false;
}

void SdlApp::SetBorderStyle(BorderStyle style) {
  b_.border = style;
  b_.ApplyBorder();
}

void SdlApp::SetClientSize(int32_t width, int32_t height) {
  b_.clientWidth = width;
  b_.clientHeight = height;
  if (!b_.fullScreen) SDL_SetWindowSize(b_.window, width, height);
}

void SdlApp::Borders(int* left, int* top, int* right, int* bottom) const {
  *left = *top = *right = *bottom = 0;
  if (b_.fullScreen || b_.border == BorderStyle::None) return;
  if (SDL_GetWindowBordersSize(b_.window, top, left, bottom, right) != 0) *left = *top = *right = *bottom = 0;
}

void SdlApp::SetWindowPos(int32_t left, int32_t top) {
  if (b_.fullScreen) {
    b_.fullScreenPos = {left, top};
    return;
  }
  int bl, bt, br, bb;
  Borders(&bl, &bt, &br, &bb);
  b_.placed = true;
  b_.windowPos = {left, top};
  int oldX = 0, oldY = 0, x = 0, y = 0;
  SDL_GetWindowPosition(b_.window, &oldX, &oldY);
  SDL_SetWindowPosition(b_.window, left + bl, top + bt);
  // SDL takes the position it was asked for as known and may send no moved event for it.
  SDL_GetWindowPosition(b_.window, &x, &y);
  if (x != oldX || y != oldY) Dispatch([](WindowEvents& f) { f.OnWindowMoved(); });
}

Rect SdlApp::WindowRect() const {
  if (b_.fullScreen)
    return {b_.fullScreenPos.x, b_.fullScreenPos.y, b_.fullScreenPos.x + b_.clientWidth,
            b_.fullScreenPos.y + b_.clientHeight};
  int x = 0, y = 0, w = 0, h = 0, bl, bt, br, bb;
  SDL_GetWindowPosition(b_.window, &x, &y);
  SDL_GetWindowSize(b_.window, &w, &h);
  Borders(&bl, &bt, &br, &bb);
  return {x - bl, y - bt, x + w + br, y + h + bb};
}

Rect SdlApp::ClientRect() const {
  // The program's client area is the primary surface, the size it asked for. The presenter scales
  // it into whatever size the window really has (a window manager may resize the window without
  // asking), so the frame always reaches the window whole.
  return {0, 0, b_.clientWidth, b_.clientHeight};
}

Point SdlApp::ClientToScreen(Point p) const {
  if (b_.fullScreen) return {p.x + b_.fullScreenPos.x, p.y + b_.fullScreenPos.y};
  int x = 0, y = 0;
  SDL_GetWindowPosition(b_.window, &x, &y);
  return {p.x + x, p.y + y};
}

int32_t SdlApp::ScreenWidth() const {
  if (b_.fullScreen) return b_.screenWidth;
  int32_t w, h;
  b_.DesktopSize(&w, &h);
  return w;
}

int32_t SdlApp::ScreenHeight() const {
  if (b_.fullScreen) return b_.screenHeight;
  int32_t w, h;
  b_.DesktopSize(&w, &h);
  return h;
}

void SdlApp::MessageBox(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), b_.window);
}

Rect SdlApp::Fit() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(b_.window, &w, &h);
  return FitFrame(w, h, kFrameWidth, kFrameHeight);
}

void SdlApp::HandleWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: Close(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!active_) {
        active_ = true;
        Dispatch([](WindowEvents& f) { f.OnActivate(); });
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (active_) {
        active_ = false;
        b_.input.ReleaseAllKeys();
        Dispatch([](WindowEvents& f) { f.OnDeactivate(); });
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The window's picture was damaged: a still screen is drawn again, not only the next change.
      if (b_.presenter) b_.presenter->Redraw();
      break;
    case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
    case SDL_WINDOWEVENT_MAXIMIZED: {
      // Leaving full screen can hand back a window the window manager still remembers as
      // maximised; that is not the player pressing the button.
      if (b_.fullScreen || (b_.leftFullScreen && SDL_GetTicks() - b_.leftFullScreenAt < 500)) break;
      bool handled = false;
      Dispatch([&](WindowEvents& f) { handled = f.OnSystemCommand(kMaximizeCommand); });
      break;
    }
    case SDL_WINDOWEVENT_RESTORED:
      if (minimized_) {
        minimized_ = false;
        Dispatch([](WindowEvents& f) { f.OnRestore(); });
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!b_.fullScreen) Dispatch([](WindowEvents& f) { f.OnWindowMoved(); });
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (b_.fullScreen) break;
      int32_t w = e.data1, h = e.data2;
      if (w == b_.clientWidth && h == b_.clientHeight) break;
      bool resize = true;
      Dispatch([&](WindowEvents& f) { f.OnCanResize(w, h, resize); });
      if (!resize) SDL_SetWindowSize(b_.window, b_.clientWidth, b_.clientHeight);
      break;
    }
    default: break;
  }
}

void SdlApp::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.windowID == SDL_GetWindowID(b_.window)) HandleWindowEvent(e.window);
      break;
    case SDL_KEYDOWN: {
      const uint8_t scanCode = KeyCodeFromScancode(e.key.keysym.scancode);
      if (!e.key.repeat) b_.input.KeyDown(scanCode);
      const ShiftState shift =
          ShiftFromMods(e.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr)) | (e.key.repeat ? kRepeated : 0);
      if (scanCode != 0) Dispatch([&](WindowEvents& f) { f.OnKeyDown(scanCode, shift); });
      // Alt+F4 asks the window to close, as the window manager's shortcut does.
      if (!e.key.repeat && (shift & kHeldAlt) && e.key.keysym.scancode == SDL_SCANCODE_F4) Close();
      break;
    }
    case SDL_KEYUP: b_.input.KeyUp(KeyCodeFromScancode(e.key.keysym.scancode)); break;
    case SDL_MOUSEMOTION: {
      // SDL's first position of the pointer (when the window opens or comes up under it) has no
      // relative motion; our own warp is no motion of the player's either.
      bool placed = e.motion.xrel == 0 && e.motion.yrel == 0;
      if (b_.warpPending && e.motion.x == b_.warpTarget.x && e.motion.y == b_.warpTarget.y) {
        b_.warpPending = false;
        placed = true;
      } else {
        b_.input.MouseMotion(e.motion.xrel, e.motion.yrel);
      }
      const Point p = WindowToFrame(Fit(), kFrameWidth, kFrameHeight, e.motion.x, e.motion.y);
      const ShiftState shift = ShiftFromMods(SDL_GetModState(), e.motion.state);
      if (placed) Dispatch([&](WindowEvents& f) { f.OnMousePlaced(p.x, p.y); });
      else Dispatch([&](WindowEvents& f) { f.OnMouseMove(shift, p.x, p.y); });
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const int index = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : 3;
      b_.input.MouseButton(index, down);
      // The window's press message knows the left, right and middle buttons only; the side
      // buttons reach the mouse device alone.
      if (!down || index > 2) break;
      const MouseButton button = index == 1 ? MouseButton::Right : index == 2 ? MouseButton::Middle : MouseButton::Left;
      const Point p = WindowToFrame(Fit(), kFrameWidth, kFrameHeight, e.button.x, e.button.y);
      const ShiftState shift = ShiftFromMods(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
      Dispatch([&](WindowEvents& f) { f.OnMouseDown(button, shift, p.x, p.y); });
      break;
    }
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      b_.input.MouseWheel(notches * 120);
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      const Point p = WindowToFrame(Fit(), kFrameWidth, kFrameHeight, mx, my);
      const ShiftState shift = ShiftFromMods(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
      for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        bool handled = false;
        if (notches > 0) Dispatch([&](WindowEvents& f) { f.OnWheelUp(shift, p, handled); });
        else Dispatch([&](WindowEvents& f) { f.OnWheelDown(shift, p, handled); });
      }
      break;
    }
    default:
      if (b_.pads && b_.pads->Handle(e) == SdlGamepads::Result::Removed)
        Dispatch([](WindowEvents& f) { f.OnPadRemoved(); });
      break;
  }
}

// --- System ---

bool SdlSystem::SetCursorPos(int32_t x, int32_t y) {
  const Point origin = b_.app.ClientToScreen({0, 0});
  int w = 0, h = 0;
  SDL_GetWindowSize(b_.window, &w, &h);
  const Point target =
      FrameToWindow(FitFrame(w, h, kFrameWidth, kFrameHeight), kFrameWidth, kFrameHeight, x - origin.x, y - origin.y);
  b_.warpPending = true;
  b_.warpTarget = target;
  SDL_WarpMouseInWindow(b_.window, target.x, target.y);
  return true;
}

// --- DisplayDevice ---

StatusCode SdlDraw::SetAccessLevel(uint32_t flags) {
  const bool full = (flags & kDisplayFullScreen) != 0;
  if (full == b_.fullScreen) return kOk;
  if (full) {
    // The frame is scaled onto the desktop as it is; the display mode never changes.
    SDL_SetWindowFullscreen(b_.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(b_.window, 0);
    b_.ApplyBorder();
    if (SDL_GetWindowFlags(b_.window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(b_.window);
    b_.leftFullScreen = true;
    b_.leftFullScreenAt = SDL_GetTicks();
  }
  b_.fullScreen = full;
  return kOk;
}

StatusCode SdlDraw::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width <= 0 || height <= 0 || bitsPerPixel != 32) return kInvalidParams;
  b_.screenWidth = width;
  b_.screenHeight = height;
  return kOk;
}

StatusCode SdlDraw::CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* out) {
  if (!out) return kInvalidParams;
  if (desc.caps & kSurfaceKindScreen) {
    SdlBackend& b = b_;
    *out = std::make_unique<ScreenSurfaceImpl>(
        kFrameWidth, kFrameHeight,
        [&b] {
          return b.app.ClientToScreen({0, 0});
        },
        [&b](const Surface& s) { b.presenter->Submit(s); });
    return kOk;
  }
  if (!(desc.flags & kDescWidth) || !(desc.flags & kDescHeight) || desc.width <= 0 || desc.height <= 0 ||
      desc.width > 16384 || desc.height > 16384) {
    out->reset();
    return kInvalidParams;
  }
  *out = std::make_unique<Surface>(desc.width, desc.height);
  (*out)->ShareFonts(Fonts());
  return kOk;
}

}  // namespace

std::unique_ptr<Backend> CreateBackend(std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  auto b = std::make_unique<SdlBackend>();
  if (!b->Open(error)) return nullptr;
  return b;
}

bool ShowStartupError(const std::string& caption, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace plat::sdl
