// The browser backend: the message loop on the worker thread that runs main(), the page's events
// from the shared queue, the system calls, the display surfaces (each finished frame handed to
// the page), keyboard and mouse, the sound ring's mixing thread and the page's HTTP client.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/http.h"
#include "platform/input_devices.h"
#include "platform/music.h"
#include "platform/screen_surface.h"
#include "platform/sdl/idle_wait.h"
#include "platform/sound_device.h"
#include "platform/system.h"
#include "platform/web/page_link.h"
#include "platform/web/web_backend.h"

// The page's side of a few calls, run on the page's own thread (the worker has no document) while
// the loop waits for it.
static void PageFullScreen(bool on) {
  MAIN_THREAD_EM_ASM(
      {
        if (Module.brinwickFullScreen) Module.brinwickFullScreen(!!$0);
      },
      on ? 1 : 0);
}
static void PageCursor(bool show) {
  MAIN_THREAD_EM_ASM(
      {
        if (Module.brinwickCursor) Module.brinwickCursor(!!$0);
      },
      show ? 1 : 0);
}
// True when the page took the address (it opens it in a new tab); a page without an opener
// leaves the program to show the address instead.
static bool PageOpen(const char* url) {
  return MAIN_THREAD_EM_ASM_INT(
             {
               if (!Module.brinwickOpen) return 0;
               Module.brinwickOpen(UTF8ToString($0));
               return 1;
             },
             url) != 0;
}
static void PageMessage(const char* text) {
  MAIN_THREAD_EM_ASM(
      {
        if (Module.brinwickMessage) Module.brinwickMessage(UTF8ToString($0));
      },
      text);
}

// A blocking GET from the worker (synchronous requests are allowed there). Returns the body as a
// malloc'd string (the caller frees it) or 0 when no answer came; *status gets the HTTP status,
// 0 for none, -1 for a time limit.
// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(char*, brinwick_http_get, (const char* url, int timeoutMs, int* status), {
  var request = new XMLHttpRequest();
  try {
    request.open('GET', UTF8ToString(url), false);
    request.timeout = timeoutMs;
    request.setRequestHeader('Accept', 'text/html, */*');
    request.send();
  } catch (e) {
    HEAP32[status >> 2] = (e && e.name === 'TimeoutError') ? -1 : 0;
    return 0;
  }
  HEAP32[status >> 2] = request.status;
  if (request.status === 0) return 0;
  return allocateUTF8(request.responseText);
});
// The same for a POST of `length` bytes at `body` (copied out of the shared heap, which a
// request cannot send from), with its Content-Length and type.
EM_JS(char*, brinwick_http_post, (const char* url, const char* body, int length, const char* type, int timeoutMs, int* status), {
  var request = new XMLHttpRequest();
  try {
    request.open('POST', UTF8ToString(url), false);
    request.timeout = timeoutMs;
    request.setRequestHeader('Accept', 'text/html, */*');
    request.setRequestHeader('Content-Type', UTF8ToString(type));
    request.send(HEAPU8.slice(body, body + length));
  } catch (e) {
    HEAP32[status >> 2] = (e && e.name === 'TimeoutError') ? -1 : 0;
    return 0;
  }
  HEAP32[status >> 2] = request.status;
  if (request.status === 0) return 0;
  return allocateUTF8(request.responseText);
});
// clang-format on

namespace plat::web {

namespace {

constexpr const char* kCaption = "Brinwick";

// Milliseconds of the page's clock (performance.now of the worker), fractions included.
double NowMs() { return emscripten_get_now(); }

// How long before an idle wake-up its wait ends, the rest spun (milliseconds): the wake-ups at
// which the next frame is due, and the others (which only read the page's events and the
// keyboard, and may come a little late).
constexpr double kFrameSpinMs = 1.0;
constexpr double kSpinMs = 0;

ShiftState ShiftFromBits(int32_t bits) {
  ShiftState s = 0;
  if (bits & 1) s |= kHeldShift;
  if (bits & 2) s |= kHeldAlt;
  if (bits & 4) s |= kHeldCtrl;
  return s;
}

class WebBackend;

class WebApp final : public App {
 public:
  explicit WebApp(WebBackend& b) : b_(b) {}
  void Initialize() override {}
  void SetTitle(const std::string&) override {}
  void AttachWindow(WindowEvents& form) override {
    form_ = &form;
    Dispatch([](WindowEvents& f) { f.OnCreate(); });
  }
  int Run() override;
  void Close() override {
    bool canClose = true;
    Dispatch([&](WindowEvents& f) { f.OnCloseQuery(canClose); });
    if (canClose) Terminate(0);
  }
  void Terminate(int status) override {
    if (terminated_) return;
    terminated_ = true;
    status_ = status;
  }
  bool Terminated() const override { return terminated_; }
  // The page has no minimised state: the tab's visibility reaches the program as focus.
  void Minimize() override {}
  void ShowMainWindow() override {}
  void SetBorderStyle(BorderStyle) override {}
  void SetClientSize(int32_t width, int32_t height) override {
    clientWidth_ = width;
    clientHeight_ = height;
  }
  void SetWindowPos(int32_t left, int32_t top) override {
    const bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    if (moved) Dispatch([](WindowEvents& f) { f.OnWindowMoved(); });
  }
  Rect WindowRect() const override { return {left_, top_, left_ + clientWidth_, top_ + clientHeight_}; }
  Rect ClientRect() const override { return {0, 0, clientWidth_, clientHeight_}; }
  Point ClientToScreen(Point p) const override { return {p.x + left_, p.y + top_}; }
  int32_t ScreenWidth() const override;
  int32_t ScreenHeight() const override;
  void MessageBox(const std::string& text, const std::string& caption) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    PageMessage(text.c_str());
  }

  template <class F>
  void Dispatch(F&& f) {
    if (!form_ || terminated_) return;
    DispatchGuarded(*this, kCaption, [&] { f(*form_); });
  }
  void Handle(const PageEvent& e);

 private:
  WebBackend& b_;
  WindowEvents* form_ = nullptr;
  bool terminated_ = false;
  int status_ = 0;
  bool active_ = true;
  int32_t clientWidth_ = kFrameWidth, clientHeight_ = kFrameHeight;
  int32_t left_ = 0, top_ = 0;
  int32_t buttons_ = 0;  // kHeldLeft / kHeldRight / kHeldMiddle held
  ShiftState keys_ = 0;  // the modifiers of the last key event
};

class WebSystem final : public System {
 public:
  uint32_t TickCount() override { return static_cast<uint32_t>(static_cast<uint64_t>(NowMs())); }
  void Sleep(uint32_t ms) override { emscripten_thread_sleep(ms); }
  int32_t ShowCursor(bool show) override {
    count_ += show ? 1 : -1;
    PageCursor(count_ >= 0);
    return count_;
  }
  // A page cannot move the pointer; the program's warps have no effect.
  bool SetCursorPos(int32_t, int32_t) override { return true; }
  bool OpenUrl(const std::string& url) override { return PageOpen(url.c_str()); }

 private:
  int32_t count_ = 0;
};

class WebDraw final : public DisplayDevice {
 public:
  explicit WebDraw(WebBackend& b) : b_(b) {}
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
  WebBackend& b_;
};

// The mixer, drained by a thread of its own into the sound ring whenever the worklet has taken
// some of it; audible once the page says its worklet plays.
class WebSoundDevice final : public SoundDevice {
 public:
  WebSoundDevice() : SoundDevice(44100), thread_([this] { Fill(); }) {}
  ~WebSoundDevice() override {
    stop_ = true;
    thread_.join();
  }
  bool Audible() const override { return running_.load(); }
  void SetRunning(bool running) { running_ = running; }

 private:
  void Fill() {
    SoundRing& ring = Ring();
    std::vector<int16_t> block(512 * 2);
    while (!stop_) {
      const uint32_t written = ring.written.load(std::memory_order_relaxed);
      const uint32_t read = ring.read.load(std::memory_order_acquire);
      const uint32_t ahead = written - read;
      if (ahead >= kSoundAhead) {
        emscripten_thread_sleep(4);
        continue;
      }
      const uint32_t frames = std::min<uint32_t>(512, kSoundAhead - ahead);
      Mix(block.data(), frames);
      for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t at = (written + i) % kSoundRingFrames;
        ring.samples[at * 2] = block[i * 2];
        ring.samples[at * 2 + 1] = block[i * 2 + 1];
      }
      ring.written.store(written + frames, std::memory_order_release);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::thread thread_;
};

class WebHttp final : public Http {
 public:
  HttpResult Get(const std::string& url) override {
    if (!IsHttp(url)) return NotHttp();
    int status = 0;
    return Result(brinwick_http_get(url.c_str(), static_cast<int>(limits_.totalMs), &status), status);
  }
  HttpResult Post(const std::string& url, const std::string& body, const std::string& contentType) override {
    if (!IsHttp(url)) return NotHttp();
    int status = 0;
    return Result(brinwick_http_post(url.c_str(), body.data(), static_cast<int>(body.size()), contentType.c_str(),
                                     static_cast<int>(limits_.totalMs), &status),
                  status);
  }

 private:
  static bool IsHttp(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
  static HttpResult NotHttp() {
    HttpResult r;
    r.error = HttpError::BadAddress;
    r.message = "not an http address";
    return r;
  }
  // What the page's request gave: the answer text (malloc'd by the page, or null) and the status
  // (0 for no answer, -1 for a time limit).
  HttpResult Result(char* body, int status) const {
    HttpResult r;
    if (body) {
      r.body = body;
      std::free(body);
    }
    if (status == -1) {
      r.error = HttpError::Timeout;
      r.message = "time limit";
    } else if (status == 0) {
      r.error = HttpError::NoConnection;
      r.message = "no answer";
    } else {
      r.status = status;
      if (r.body.size() > limits_.maxBody) {
        r.error = HttpError::TooLarge;
        r.body.clear();
        r.message = "answer too large";
      } else if (status < 200 || status > 299) {
        r.error = HttpError::Status;
        r.message = "status " + std::to_string(status);
      }
    }
    return r;
  }

  HttpLimits limits_;
};

class WebBackend final : public Backend {
 public:
  WebBackend() : app(*this), video(*this), input([this] { return system.TickCount(); }) {
    sound = std::make_unique<WebSoundDevice>();
    music = CreateMusicPlayer(*sound);
    video.Fonts();
  }
  ~WebBackend() override {
    music.reset();
    sound.reset();
  }
  Platform platform() override { return Platform{app, system, video, input, *sound, *music, http}; }
  void SetStatusSource(std::function<Status()> source) override { status = std::move(source); }

  void Published() {
    if (!status) return;
    const Status s = status();
    PublishStatus(s.screen, s.frames, system.TickCount(), s.weapon, s.stocked, s.wheelWeaponChanges);
  }

  WebApp app;
  WebSystem system;
  WebDraw video;
  InputHub input;
  std::unique_ptr<WebSoundDevice> sound;
  std::unique_ptr<MusicPlayer> music;
  WebHttp http;
  std::function<Status()> status;
  bool fullScreen = false;
  int32_t screenWidth = 1024, screenHeight = 768;
  // The desktop the program sees in a window: the page's own size does not matter, the frame is
  // scaled into it.
  static constexpr int32_t kDesktopWidth = 1024, kDesktopHeight = 768;
};

int32_t WebApp::ScreenWidth() const { return b_.fullScreen ? b_.screenWidth : WebBackend::kDesktopWidth; }
int32_t WebApp::ScreenHeight() const { return b_.fullScreen ? b_.screenHeight : WebBackend::kDesktopHeight; }

int WebApp::Run() {
  const auto toNs = [](double ms) { return static_cast<int64_t>(ms * 1e6); };
  int64_t anchor = toNs(NowMs());
  // The wake-up the last wait was for, and the step of the series (see NextIdleWake) whose
  // wake-up drew the last frame: the next frame is due at the same step, or one later when the
  // frame before ended late in its millisecond.
  int64_t wake = anchor, frameStep = 0;
  while (!terminated_) {
    PageEvent e;
    while (!terminated_ && TakePageEvent(&e)) Handle(e);
    if (terminated_) break;
    bool done = true;
    Dispatch([&](WindowEvents& f) { f.OnIdle(done); });
    if (!done) {
      frameStep = wake > anchor ? (wake - anchor) / sdl::kIdleStepNs : 0;
      // A frame was drawn: the idle waits count whole milliseconds from its end, as in the
      // window (the tick counter and this clock are the same clock).
      anchor = toNs(NowMs());
      b_.Published();
    } else if (!terminated_) {
      wake = sdl::NextIdleWake(anchor, toNs(NowMs()));
      // Wait for the wake-up or an event of the page, whichever comes first. A timed
      // Atomics.wait comes back 0.1-0.5 ms late on a busy machine, and now and then more than
      // a millisecond; where the frame is due, that lateness would lengthen the frame, so that
      // wait ends a whole step early (the turn before it has run by then) and the rest is spun
      // on the clock.
      const int64_t step = (wake - anchor) / sdl::kIdleStepNs;
      const bool frameDue = frameStep > 0 && (step == frameStep || step == frameStep + 1);
      const double spin = frameDue ? kFrameSpinMs : kSpinMs;
      for (;;) {
        const double left = static_cast<double>(wake - toNs(NowMs())) / 1e6;
        if (left <= 0) break;
        if (left > spin) WaitForPageEvent(left - spin);
        PageEvent peek;
        if (TakePageEvent(&peek)) {
          Handle(peek);
          if (terminated_) break;
        }
      }
    }
  }
  return status_;
}

void WebApp::Handle(const PageEvent& e) {
  switch (e.type) {
    case PageEventType::KeyDown: {
      const uint8_t scanCode = static_cast<uint8_t>(e.a);
      const bool repeat = e.c != 0;
      keys_ = ShiftFromBits(e.b);
      if (!repeat) b_.input.KeyDown(scanCode);
      const ShiftState shift = keys_ | static_cast<ShiftState>(buttons_) | (repeat ? kRepeated : 0);
      if (scanCode != 0) Dispatch([&](WindowEvents& f) { f.OnKeyDown(scanCode, shift); });
      break;
    }
    case PageEventType::KeyUp: b_.input.KeyUp(static_cast<uint8_t>(e.a)); break;
    case PageEventType::MouseMove: {
      b_.input.MouseMotion(e.c, e.d);
      const ShiftState shift = keys_ | static_cast<ShiftState>(buttons_);
      Dispatch([&](WindowEvents& f) { f.OnMouseMove(shift, e.a, e.b); });
      break;
    }
    case PageEventType::MouseDown:
    case PageEventType::MouseUp: {
      const bool down = e.type == PageEventType::MouseDown;
      const int index = std::clamp(e.c, 0, 3);
      b_.input.MouseButton(index, down);
      const int32_t bit = index == 0 ? kHeldLeft : index == 1 ? kHeldRight : index == 2 ? kHeldMiddle : 0;
      buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
      if (!down || index > 2) break;
      const MouseButton button = index == 1 ? MouseButton::Right : index == 2 ? MouseButton::Middle : MouseButton::Left;
      const ShiftState shift = keys_ | static_cast<ShiftState>(buttons_);
      Dispatch([&](WindowEvents& f) { f.OnMouseDown(button, shift, e.a, e.b); });
      break;
    }
    case PageEventType::Wheel: {
      const int notches = e.c;
      if (notches == 0) break;
      b_.input.MouseWheel(notches * 120);
      const ShiftState shift = keys_ | static_cast<ShiftState>(buttons_);
      const Point p{e.a, e.b};
      for (int i = 0; i < std::abs(notches); ++i) {
        bool handled = false;
        if (notches > 0) Dispatch([&](WindowEvents& f) { f.OnWheelUp(shift, p, handled); });
        else Dispatch([&](WindowEvents& f) { f.OnWheelDown(shift, p, handled); });
      }
      break;
    }
    case PageEventType::Focus:
      if (e.a && !active_) {
        active_ = true;
        Dispatch([](WindowEvents& f) { f.OnActivate(); });
      } else if (!e.a && active_) {
        active_ = false;
        b_.input.ReleaseAllKeys();
        buttons_ = 0;
        Dispatch([](WindowEvents& f) { f.OnDeactivate(); });
      }
      break;
    case PageEventType::FullScreen:
      // The player left full screen by the browser's own means (Escape, the browser's button):
      // the program's Alt+Enter brings it back into a window, as the window's own toggle does.
      if (!e.a && b_.fullScreen) {
        Dispatch([&](WindowEvents& f) { f.OnKeyDown(kScanEnter, kHeldAlt); });
      }
      break;
    case PageEventType::AudioRunning: b_.sound->SetRunning(e.a != 0); break;
  }
}

StatusCode WebDraw::SetAccessLevel(uint32_t flags) {
  const bool full = (flags & kDisplayFullScreen) != 0;
  if (full == b_.fullScreen) return kOk;
  b_.fullScreen = full;
  PageFullScreen(full);
  return kOk;
}

StatusCode WebDraw::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width <= 0 || height <= 0 || bitsPerPixel != 32) return kInvalidParams;
  b_.screenWidth = width;
  b_.screenHeight = height;
  return kOk;
}

StatusCode WebDraw::CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* out) {
  if (!out) return kInvalidParams;
  if (desc.caps & kSurfaceKindScreen) {
    WebBackend& b = b_;
    *out = std::make_unique<ScreenSurfaceImpl>(
        kFrameWidth, kFrameHeight,
        [&b] {
          return b.app.ClientToScreen({0, 0});
        },
        [](const Surface& s) {
          if (s.Width() == kFrameWidth && s.Height() == kFrameHeight) PublishFrame(s.SharePixels());
        });
    (*out)->ShareFonts(Fonts());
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

std::unique_ptr<Backend> CreateBackend() { return std::make_unique<WebBackend>(); }

}  // namespace plat::web
