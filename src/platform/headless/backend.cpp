// The headless backend: application, system, display and input services on a virtual clock,
// recording every call a test may want to check.
#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/http.h"
#include "platform/music.h"
#include "platform/screen_surface.h"
#include "platform/sound_device.h"

namespace plat::headless {

namespace {

// Upper-case digits without padding, so 17 gives 0x11. The longest result, 0xFFFFFFFF, takes 11
// bytes with its terminator and fits the buffer.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// What the backend remembers about a surface it made.
struct Tracked {
  virtual ~Tracked() = default;
  // 0 until the constructor of Recorded draws a number; the numbers handed out start at 1.
  int id = 0;
};

}  // namespace

class HeadlessApp;
class HeadlessSystem;
class HeadlessDraw;

// The one state behind all the services: each service holds a reference to it and keeps nothing
// else of note, so a call made through App shows at once in what Backend reports. Surfaces and
// clippers log into it when they are destroyed, so it must outlive those the program was given.
struct Backend::State {
  explicit State(const Options& o);
  ~State();

  void Log(const std::string& line) { calls.push_back(line); }
  void Dispatch(const char* what, const std::function<void(WindowEvents&)>& handler);

  Options options;
  // The virtual clock. Real time never moves it: only Sleep, Advance and the idle turns do, which
  // makes a scripted run repeatable.
  uint32_t now;
  std::vector<std::string> calls;
  std::vector<std::string> messageBoxes;

  // The application and window.
  WindowEvents* form = nullptr;
  // Set once and not taken back; from then on Dispatch drops every event.
  bool terminated = false;
  int status = 0;
  bool active = true;
  bool minimized = false;
  BorderStyle border = BorderStyle::Sizeable;
  int32_t clientWidth = kFrameWidth, clientHeight = kFrameHeight;
  int32_t left = 0, top = 0;
  // The display.
  bool videoCreated = false;
  bool fullScreen = false;
  int32_t screenWidth, screenHeight;
  // Not owned: the caller of CreateSurface owns the screen surface, whose destructor clears this
  // pointer.
  ScreenSurfaceImpl* primary = nullptr;
  uint64_t presents = 0;
  // One sequence for surfaces and clippers together, so a number in the log names a single object.
  int nextId = 1;
  int32_t cursorCount = 0;
  Point pointer;          // last pointer position in frame pixels
  bool urlOpener = true;  // whether addresses can be handed to a browser

  std::unique_ptr<App> app;
  std::unique_ptr<System> system;
  std::unique_ptr<DisplayDevice> video;
  std::unique_ptr<InputHub> input;
  // Must stay declared after input: members are destroyed in reverse order, and the destructor of
  // GamepadKeys still lets held keys go in the hub.
  std::unique_ptr<GamepadKeys> pads;
  std::unique_ptr<SoundDevice> sound;
  std::unique_ptr<MusicPlayer> music;
  std::unique_ptr<Http> http;
  std::function<void(const std::string&)> httpHook;

  // A window without a border has no frame at all, so the four widths count only while it is
  // sizeable.
  int32_t BorderLeft() const { return border == BorderStyle::Sizeable ? options.borderLeft : 0; }
  int32_t BorderTop() const { return border == BorderStyle::Sizeable ? options.borderTop : 0; }
  int32_t BorderRight() const { return border == BorderStyle::Sizeable ? options.borderRight : 0; }
  int32_t BorderBottom() const { return border == BorderStyle::Sizeable ? options.borderBottom : 0; }
  // The screen position of the client area's top-left corner: a window at left 100 with a left
  // border of 8 has its client area at 108.
  Point ClientOrigin() const { return {left + BorderLeft(), top + BorderTop()}; }
};

namespace {

// Adds logging and a number to a surface class without changing how it draws. Base is built first
// from the forwarded arguments, so the creation is logged only once the surface exists.
template <class Base>
class Recorded final : public Base, public Tracked {
 public:
  template <class... A>
  Recorded(Backend::State& s, const std::string& what, A&&... args) : Base(std::forward<A>(args)...), s_(s) {
    id = s.nextId++;
    s_.Log("surface.Create #" + std::to_string(id) + " " + what);
  }
  ~Recorded() override {
    s_.Log("surface.Release #" + std::to_string(id));
    // Only the current screen surface clears the pointer. When a new one replaces an old one,
    // primary already points to the new one as the old one dies, and must stay. The cast to
    // Surface lets the same comparison compile for either Base.
    if (s_.primary == static_cast<Surface*>(this)) s_.primary = nullptr;
  }

 private:
  Backend::State& s_;
};

class HeadlessClipper final : public Clipper {
 public:
  HeadlessClipper(Backend::State& s) : s_(s), id_(s.nextId++) { s_.Log("clipper.Create #" + std::to_string(id_)); }
  ~HeadlessClipper() override { s_.Log("clipper.Release #" + std::to_string(id_)); }
  int Id() const { return id_; }

 private:
  Backend::State& s_;
  int id_;
};

}  // namespace

class HeadlessApp final : public App {
 public:
  explicit HeadlessApp(Backend::State& s) : s_(s) {}

  void Initialize() override { s_.Log("app.Initialize"); }
  void SetTitle(const std::string& title) override { s_.Log("app.SetTitle " + title); }
  void AttachWindow(WindowEvents& form) override {
    s_.Log("app.AttachWindow");
    // Must be set before the dispatch, which drops events while there is no form. OnCreate has run
    // to its end when AttachWindow returns.
    s_.form = &form;
    s_.Dispatch("OnCreate", [](WindowEvents& f) { f.OnCreate(); });
  }
  // Each turn costs one millisecond of virtual time, so a form that waits for TickCount to advance
  // gets there without sleeping. The idle handler's answer in done is not used: the loop never
  // blocks for messages.
  int Run() override {
    while (!s_.terminated) {
      bool done = true;
      s_.Dispatch("Idle", [&](WindowEvents& f) { f.OnIdle(done); });
      ++s_.now;
    }
    return s_.status;
  }
  void Close() override {
    s_.Log("app.Close");
    // Stays true when no form is attached, so closing then goes ahead without a question.
    bool canClose = true;
    s_.Dispatch("OnCloseQuery", [&](WindowEvents& f) { f.OnCloseQuery(canClose); });
    // The handler may have terminated the program itself; its status then stands.
    if (canClose && !s_.terminated) Terminate(0);
  }
  void Terminate(int status) override {
    // The first status wins: a later call changes nothing and leaves no entry in the log.
    if (s_.terminated) return;
    s_.Log("app.Terminate " + std::to_string(status));
    s_.terminated = true;
    s_.status = status;
  }
  bool Terminated() const override { return s_.terminated; }

  // Logged even when already minimized. The form gets no event from here; Backend::Minimize sends
  // the deactivation itself.
  void Minimize() override {
    s_.Log("app.Minimize");
    if (s_.minimized) return;
    s_.minimized = true;
  }
  void ShowMainWindow() override {
    s_.Log("app.ShowMainWindow");
    // Shows the window again without OnRestore, which only Backend::Restore sends.
    s_.minimized = false;
  }
  void SetBorderStyle(BorderStyle style) override {
    s_.Log(std::string("app.SetBorderStyle ") + (style == BorderStyle::Sizeable ? "sizeable" : "none"));
    // The window's left and top stay, so the client area shifts by the border: with a left border
    // of 8 at left 100, its origin goes from 108 to 100 when the border is dropped.
    s_.border = style;
  }
  void SetClientSize(int32_t width, int32_t height) override {
    s_.Log("app.SetClientSize " + std::to_string(width) + "x" + std::to_string(height));
    s_.clientWidth = width;
    s_.clientHeight = height;
  }
  void SetWindowPos(int32_t left, int32_t top) override {
    s_.Log("app.SetWindowPos " + std::to_string(left) + "," + std::to_string(top));
    // Compared before the new position is stored. An unchanged position sends no event, so a
    // handler that sets the same place again does not call itself without end.
    const bool moved = left != s_.left || top != s_.top;
    s_.left = left;
    s_.top = top;
    // A window the program moves gets its moved message too, as one the user drags.
    if (moved) s_.Dispatch("WindowMoved", [](WindowEvents& f) { f.OnWindowMoved(); });
  }
  // The outer rectangle, borders included: left 100, borders of 8 and a client width of 800 give a
  // right edge of 916.
  Rect WindowRect() const override {
    return {s_.left, s_.top, s_.left + s_.BorderLeft() + s_.clientWidth + s_.BorderRight(),
            s_.top + s_.BorderTop() + s_.clientHeight + s_.BorderBottom()};
  }
  Rect ClientRect() const override { return {0, 0, s_.clientWidth, s_.clientHeight}; }
  Point ClientToScreen(Point p) const override {
    const Point o = s_.ClientOrigin();
    return {p.x + o.x, p.y + o.y};
  }
  // The desktop size from the options until SetDisplayMode accepts another one.
  int32_t ScreenWidth() const override { return s_.screenWidth; }
  int32_t ScreenHeight() const override { return s_.screenHeight; }
  // Returns at once, with no one to answer it; the text is kept for MessageBoxes and also goes to
  // stderr.
  void MessageBox(const std::string& text, const std::string& caption) override {
    s_.Log("app.MessageBox " + text);
    s_.messageBoxes.push_back(text);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }

 private:
  Backend::State& s_;
};

class HeadlessSystem final : public System {
 public:
  explicit HeadlessSystem(Backend::State& s) : s_(s) {}
  uint32_t TickCount() override { return s_.now; }
  // Returns at once and moves the virtual clock instead of waiting. No idle turn runs for the time
  // skipped.
  void Sleep(uint32_t ms) override {
    s_.Log("system.Sleep " + std::to_string(ms));
    s_.now += ms;
  }
  // A counter, not a switch: after two hides it stands at -2 and takes two shows to come back to
  // 0. The new count is returned.
  int32_t ShowCursor(bool show) override {
    s_.cursorCount += show ? 1 : -1;
    s_.Log(std::string("system.ShowCursor ") + (show ? "true" : "false"));
    return s_.cursorCount;
  }
  // Only recorded: the pointer kept for wheel events stays where it was, and no mouse event
  // follows.
  bool SetCursorPos(int32_t x, int32_t y) override {
    s_.Log("system.SetCursorPos " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }
  // Opens nothing; the answer is whatever SetUrlOpener chose, so both outcomes can be tried.
  bool OpenUrl(const std::string& url) override {
    s_.Log("system.OpenUrl " + url);
    return s_.urlOpener;
  }

 private:
  Backend::State& s_;
};

// Wraps the client from CreateCurlHttp, logging the request before it and the result after it. The
// virtual clock does not move for the time a request takes.
class HeadlessHttp final : public Http {
 public:
  explicit HeadlessHttp(Backend::State& s) : s_(s), client_(CreateCurlHttp(s.options.httpLimits, true)) {}
  HttpResult Get(const std::string& url) override {
    s_.Log("http.Get " + url);
    // Runs on the calling thread after the request is logged and before it is made, so a test can
    // act at that very point.
    if (s_.httpHook) s_.httpHook(url);
    HttpResult r = client_->Get(url);
    s_.Log(r.ok() ? "http.Result " + std::to_string(r.status) : "http.Result failed: " + r.message);
    return r;
  }
  HttpResult Post(const std::string& url, const std::string& body, const std::string& contentType) override {
    // Only the size of the body is logged, not its text. The hook set by OnHttpGet runs for posts
    // as well.
    s_.Log("http.Post " + url + " " + std::to_string(body.size()));
    if (s_.httpHook) s_.httpHook(url);
    HttpResult r = client_->Post(url, body, contentType);
    s_.Log(r.ok() ? "http.Result " + std::to_string(r.status) : "http.Result failed: " + r.message);
    return r;
  }

 private:
  Backend::State& s_;
  std::unique_ptr<Http> client_;
};

class HeadlessDraw final : public DisplayDevice {
 public:
  explicit HeadlessDraw(Backend::State& s) : s_(s) {}

  StatusCode Create() override {
    s_.Log("video.Create");
    s_.videoCreated = true;
    return kOk;
  }
  void Release() override {
    s_.Log("video.Release");
    s_.videoCreated = false;
  }
  StatusCode SetAccessLevel(uint32_t flags) override {
    s_.Log("video.SetAccessLevel " + Hex(flags));
    // Only the full-screen bit is acted on; the other flags are seen in the log alone. The screen
    // size changes through SetDisplayMode, not here.
    s_.fullScreen = (flags & kDisplayFullScreen) != 0;
    return kOk;
  }
  StatusCode SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override {
    s_.Log("video.SetDisplayMode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
           std::to_string(bitsPerPixel));
    // Checked after logging, so a refused mode still shows among the calls, while the screen size
    // stays as it was.
    if (width <= 0 || height <= 0 || bitsPerPixel != 32) return kInvalidParams;
    s_.screenWidth = width;
    s_.screenHeight = height;
    return kOk;
  }
  StatusCode CreateSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* out) override {
    if (!out) return kInvalidParams;
    // Tested before the size: the screen surface always has the frame's size, whatever width and
    // height the description gives.
    if (desc.caps & kSurfaceKindScreen) {
      // The callbacks below live as long as the surface, so they refer to the state itself rather
      // than to this device. The origin is worked out anew at each call and so follows a moved
      // window.
      Backend::State& s = s_;
      auto p = std::make_unique<Recorded<ScreenSurfaceImpl>>(
          s_, "primary", kFrameWidth, kFrameHeight, [&s] { return s.ClientOrigin(); },
          [&s](const Surface&) { ++s.presents; });
      // Set before the move into out, which destroys a surface already held there; if that was the
      // old screen surface, its destructor must find the new pointer here.
      s_.primary = p.get();
      *out = std::move(p);
      return kOk;
    }
    // Both size flags must be set and both sizes positive. On refusal out is emptied, so a surface
    // it held before is released too.
    if (!(desc.flags & kDescWidth) || !(desc.flags & kDescHeight) || desc.width <= 0 || desc.height <= 0) {
      out->reset();
      return kInvalidParams;
    }
    *out = std::make_unique<Recorded<Surface>>(s_, std::to_string(desc.width) + "x" + std::to_string(desc.height),
                                               desc.width, desc.height);
    (*out)->ShareFonts(Fonts());
    return kOk;
  }
  StatusCode CreateClipper(std::unique_ptr<Clipper>* out) override {
    if (!out) return kInvalidParams;
    *out = std::make_unique<HeadlessClipper>(s_);
    return kOk;
  }
  StatusCode SetClipper(Surface* primary, Clipper* clipper) override {
    if (!primary) return kInvalidParams;
    // Gives null for no clipper and for one not made by this backend; both are logged as none.
    // Nothing is clipped here: the call is only recorded.
    auto* c = dynamic_cast<HeadlessClipper*>(clipper);
    std::string line = "video.SetClipper ";
    if (c) {
      line += '#';
      line += std::to_string(c->Id());
    } else {
      line += "none";
    }
    s_.Log(line);
    return kOk;
  }

 private:
  Backend::State& s_;
};

// The options are copied first, since the centring and the HTTP service read them from here. For
// example, a desktop 1000 wide with a frame of 800 and borders of 8 puts left at (1000 - 816) / 2
// = 92.
Backend::State::State(const Options& o)
    : options(o), now(o.startTick), screenWidth(o.desktopWidth), screenHeight(o.desktopHeight) {
  // The window starts centred, as the form is laid out.
  left = (screenWidth - (kFrameWidth + options.borderLeft + options.borderRight)) / 2;
  top = (screenHeight - (kFrameHeight + options.borderTop + options.borderBottom)) / 2;
  app = std::make_unique<HeadlessApp>(*this);
  system = std::make_unique<HeadlessSystem>(*this);
  video = std::make_unique<HeadlessDraw>(*this);
  // The hub reads the virtual clock and writes to the same log as the services, so input entries
  // fall in order among the other calls.
  input = std::make_unique<InputHub>([this] { return now; }, [this](const std::string& l) { Log(l); });
  pads = std::make_unique<GamepadKeys>(*input);
  sound = CreateSoundDevice();
  music = CreateMusicPlayer(*sound);
  http = std::make_unique<HeadlessHttp>(*this);
}

// The player was made on the sound device, so it goes first; both go while the rest of the state
// still exists.
Backend::State::~State() {
  music.reset();
  sound.reset();
}

void Backend::State::Dispatch(const char*, const std::function<void(WindowEvents&)>& handler) {
  // Events before a window is attached or after termination are dropped, so callers need no check
  // of their own. The handler runs before Dispatch returns; when it is dropped, the caller's
  // answer variables keep their starting values.
  if (!form || terminated) return;
  DispatchGuarded(*app, "Brinwick", [&] { handler(*form); });
}

Backend::Backend(const Options& options) : s_(std::make_unique<State>(options)) {}
Backend::~Backend() = default;

Platform Backend::platform() {
  return Platform{*s_->app, *s_->system, *s_->video, *s_->input, *s_->sound, *s_->music, *s_->http};
}
// The services belong to the backend; a reference to one must not be kept beyond it.
App& Backend::app() { return *s_->app; }
System& Backend::system() { return *s_->system; }
DisplayDevice& Backend::video() { return *s_->video; }
InputHub& Backend::input() { return *s_->input; }
SoundDevice& Backend::sound() { return *s_->sound; }
MusicPlayer& Backend::music() { return *s_->music; }
Http& Backend::http() { return *s_->http; }
// Replaces the hook set before; an empty function removes it.
void Backend::OnHttpGet(std::function<void(const std::string& url)> hook) { s_->httpHook = std::move(hook); }

uint32_t Backend::Now() const { return s_->now; }
// Jumps the clock without an idle turn; RunFor lets the form work through the time.
void Backend::Advance(uint32_t ms) { s_->now += ms; }

// One pass of the loop in Run, for tests that drive the program step by step. The clock moves
// after the handler, which thus sees the time before the step.
void Backend::Turn() {
  if (s_->terminated) return;
  bool done = true;
  s_->Dispatch("Idle", [&](WindowEvents& f) { f.OnIdle(done); });
  ++s_->now;
}

void Backend::RunFor(uint32_t ms) {
  // The unsigned difference holds across the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32. Sleeps
  // in a handler count too: with ms at 16, a handler that sleeps 50 ends the run after one turn,
  // at 51.
  const uint32_t start = s_->now;
  while (!s_->terminated && s_->now - start < ms) Turn();
}

void Backend::Close() { s_->app->Close(); }

void Backend::Activate() {
  if (s_->active) return;
  s_->active = true;
  s_->Dispatch("Activate", [](WindowEvents& f) { f.OnActivate(); });
}

void Backend::Deactivate() {
  if (!s_->active) return;
  s_->active = false;
  // Keys are let go before the form hears of it, so its handler already finds none held and none
  // stays down while the window is inactive.
  s_->input->ReleaseAllKeys();
  s_->Dispatch("Deactivate", [](WindowEvents& f) { f.OnDeactivate(); });
}

void Backend::Minimize() {
  // Deactivation comes first, so the form handles it while the window still counts as shown.
  Deactivate();
  if (!s_->minimized) s_->app->Minimize();
}

void Backend::Restore() {
  if (!s_->minimized) return;
  s_->minimized = false;
  s_->Dispatch("Restore", [](WindowEvents& f) { f.OnRestore(); });
  // After OnRestore, so the form hears of the restoring before the activation. Nothing is sent if
  // the window is already active.
  Activate();
}

void Backend::Maximize() {
  bool handled = false;
  s_->Dispatch("SysCommand", [&](WindowEvents& f) { handled = f.OnSystemCommand(kMaximizeCommand); });
  // Logged only when the form leaves the command to the system; the window's size does not change.
  if (!handled) s_->Log("app.Maximized");
}

// A move by the user: unlike SetWindowPos it logs nothing and sends the event even when the
// position is the same.
void Backend::MoveWindow(int32_t left, int32_t top) {
  s_->left = left;
  s_->top = top;
  s_->Dispatch("WindowMoved", [](WindowEvents& f) { f.OnWindowMoved(); });
}

namespace {
// Read from the hub's key state, where either the left or the right key is enough.
ShiftState Modifiers(const InputHub& hub) {
  ShiftState s = 0;
  if (hub.IsKeyDown(kScanLeftShift) || hub.IsKeyDown(kScanRightShift)) s |= kHeldShift;
  if (hub.IsKeyDown(kScanLeftCtrl) || hub.IsKeyDown(kScanRightCtrl)) s |= kHeldCtrl;
  if (hub.IsKeyDown(kScanLeftAlt) || hub.IsKeyDown(kScanRightAlt)) s |= kHeldAlt;
  return s;
}
}  // namespace

void Backend::KeyDown(uint8_t scanCode) {
  // The hub learns of the key first, so a modifier counts in its own event: pressing left Shift
  // arrives with kHeldShift set. Code 0 reaches the hub but not the form.
  s_->input->KeyDown(scanCode);
  if (scanCode == 0) return;
  const ShiftState shift = Modifiers(*s_->input);
  s_->Dispatch("KeyDown", [&](WindowEvents& f) { f.OnKeyDown(scanCode, shift); });
}

// Reaches the hub alone; the form is sent no event for a released key.
void Backend::KeyUp(uint8_t scanCode) { s_->input->KeyUp(scanCode); }

void Backend::MouseMove(int32_t x, int32_t y) {
  // Remembered for MouseWheel, which has no position of its own; MouseDown does not change it.
  s_->pointer = {x, y};
  s_->Dispatch("MouseMove", [&](WindowEvents& f) { f.OnMouseMove(0, x, y); });
}

void Backend::MousePlace(int32_t x, int32_t y) {
  s_->pointer = {x, y};
  s_->Dispatch("MousePlaced", [&](WindowEvents& f) { f.OnMousePlaced(x, y); });
}

// Goes to the form only. The button state that the hub keeps is fed separately through
// MouseButton.
void Backend::MouseDown(int32_t x, int32_t y) {
  s_->Dispatch("MouseDown", [&](WindowEvents& f) { f.OnMouseDown(MouseButton::Left, kHeldLeft, x, y); });
}

void Backend::MouseWheel(int notches) {
  // One event per notch, hub before form: -3 gives three steps of -120 to the hub and three
  // OnWheelDown calls, each with a fresh handled.
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    s_->input->MouseWheel(notches > 0 ? 120 : -120);
    bool handled = false;
    s_->Dispatch("MouseWheel", [&](WindowEvents& f) {
      if (notches > 0) f.OnWheelUp(0, s_->pointer, handled);
      else f.OnWheelDown(0, s_->pointer, handled);
    });
  }
}

void Backend::MouseMotion(int32_t dx, int32_t dy) { s_->input->MouseMotion(dx, dy); }
void Backend::MouseButton(bool down) { s_->input->MouseButton(0, down); }

// Pad buttons and the stick arrive in the hub as keys; the form gets no OnKeyDown for them.
void Backend::Pad(int32_t pad, PadButton button, bool down) { s_->pads->Button(pad, button, down); }
void Backend::PadStick(int32_t pad, PadAxis axis, int32_t value) { s_->pads->Axis(pad, axis, value); }

void Backend::UnplugPad(int32_t pad) {
  // Remove lets the pad's keys go first, so the form hears of the loss with none of them held by
  // that pad. An unknown pad sends nothing.
  if (s_->pads->Remove(pad)) s_->Dispatch("GamepadRemoved", [](WindowEvents& f) { f.OnPadRemoved(); });
}

// The live list, not a copy: it grows with later calls, and ClearCalls empties it under the
// reader.
const std::vector<std::string>& Backend::Calls() const { return s_->calls; }
void Backend::ClearCalls() { s_->calls.clear(); }
// Null before a screen surface is made and again once it is released.
const Surface* Backend::Screen() const { return s_->primary; }
uint64_t Backend::Presents() const { return s_->presents; }

bool Backend::FullScreen() const { return s_->fullScreen; }
bool Backend::Minimized() const { return s_->minimized; }
int Backend::ExitStatus() const { return s_->status; }
const std::vector<std::string>& Backend::MessageBoxes() const { return s_->messageBoxes; }
void Backend::SetUrlOpener(bool present) { s_->urlOpener = present; }
int32_t Backend::CursorCount() const { return s_->cursorCount; }

}  // namespace plat::headless
