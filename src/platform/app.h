// The application object and the main window: the message loop
// with its idle notification, the window's events and the window operations the program uses.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/types.h"

namespace plat {

// The one system command the program looks at: the window's maximise button.
constexpr uint32_t kMaximizeCommand = 0xF030;

// Shift state of a key or mouse message: a set of these bits.
using ShiftState = uint32_t;
constexpr ShiftState kHeldShift = 0x01;
constexpr ShiftState kHeldAlt = 0x02;
constexpr ShiftState kHeldCtrl = 0x04;
constexpr ShiftState kHeldLeft = 0x08;
constexpr ShiftState kHeldRight = 0x10;
constexpr ShiftState kHeldMiddle = 0x20;
// A key message that is the keyboard's auto-repeat of a key held down.
constexpr ShiftState kRepeated = 0x40;

enum class MouseButton { Left, Right, Middle };

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// The main window's event handlers, implemented by the main form. Every call comes from the
// message loop on the one program thread. Mouse positions are in frame pixels (client
// coordinates of the 800 x 600 drawing area), whatever the window's real size on screen.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  // Once, when the application creates the main form.
  virtual void OnCreate() = 0;
  // Whenever the loop has no message. Leaving done true lets the loop wait for the next
  // message, at most a millisecond; false calls the handler again at once.
  virtual void OnIdle(bool& done) = 0;
  virtual void OnActivate() = 0;
  virtual void OnDeactivate() = 0;
  // The application came back from minimised.
  virtual void OnRestore() = 0;
  // A close request (close button, Alt+F4, App::Close). canClose starts true.
  virtual void OnCloseQuery(bool& canClose) = 0;
  // Before the user's resize takes effect; clearing resize refuses it.
  virtual void OnCanResize(int32_t& newWidth, int32_t& newHeight, bool& resize) = 0;
  // A key went down (or repeats, kRepeated): `key` is its key code (platform/input_devices.h,
  // the same code the keyboard device gives).
  virtual void OnKeyDown(uint8_t key, ShiftState shift) = 0;
  virtual void OnMouseDown(MouseButton button, ShiftState shift, int32_t x, int32_t y) = 0;
  virtual void OnMouseMove(ShiftState shift, int32_t x, int32_t y) = 0;
  // The pointer is at (x, y) without the player having moved it: the window opened or came
  // up under it, or the program moved it there. Nothing follows it.
  virtual void OnMousePlaced(int32_t /*x*/, int32_t /*y*/) {}
  // One wheel notch; mousePos in frame pixels. handled starts false.
  virtual void OnWheelDown(ShiftState shift, Point mousePos, bool& handled) = 0;
  virtual void OnWheelUp(ShiftState shift, Point mousePos, bool& handled) = 0;
  // A system command; returns true when the form handled it (the default action is skipped).
  virtual bool OnSystemCommand(uint32_t command) = 0;
  // The window moved on screen.
  virtual void OnWindowMoved() = 0;
  // A game pad was unplugged (the keys it held are up already). Plugging one in needs no
  // handler: its controls simply start to arrive as keys.
  virtual void OnPadRemoved() {}
};

enum class BorderStyle { Sizeable, None };

// The application object and its one main window. Owned by the backend.
//
// Errors: an exception that leaves an event handler reaches the message loop, which shows its
// text in a message box and ends the loop with status 1 (the program has nothing to fall back
// on). Geometry is in the program's own screen coordinates: in full screen the screen is the
// 800 x 600 display and the window covers it from (0, 0), however the backend shows it.
class App {
 public:
  virtual ~App() = default;

  virtual void Initialize() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Makes `form` the main form and runs its OnCreate. The form must outlive the loop.
  virtual void AttachWindow(WindowEvents& form) = 0;
  // The message loop: returns the exit status once the main window has closed (0) or an
  // error ended it (1). Returns at once when the loop was already ended.
  virtual int Run() = 0;
  // Asks the main window to close: OnCloseQuery decides; when it allows, the loop ends after
  // the current handler returns.
  virtual void Close() = 0;
  // Ends the loop with the given status without asking the form.
  virtual void Terminate(int status) = 0;
  virtual bool Terminated() const = 0;

  // Minimises the application (it stays running; frames go on).
  virtual void Minimize() = 0;
  // Shows the main window normally (also out of minimised).
  virtual void ShowMainWindow() = 0;
  virtual void SetBorderStyle(BorderStyle style) = 0;
  virtual void SetClientSize(int32_t width, int32_t height) = 0;
  // Outer top-left corner of the window, in screen coordinates. When the window moves, the
  // form's OnWindowMoved runs before the call returns.
  virtual void SetWindowPos(int32_t left, int32_t top) = 0;
  // The window's outer rectangle in screen coordinates.
  virtual Rect WindowRect() const = 0;
  // The client area in client coordinates: (0, 0, width, height), the size last given to
  // SetClientSize. A window made larger or smaller than that (by the user or a window manager)
  // shows the same area scaled with its aspect kept; the program never sees the real size.
  virtual Rect ClientRect() const = 0;
  // Screen coordinates of a client point.
  virtual Point ClientToScreen(Point p) const = 0;
  // The current screen size in pixels.
  virtual int32_t ScreenWidth() const = 0;
  virtual int32_t ScreenHeight() const = 0;
  // A modal message box with an OK button (the headless twin prints it on stderr).
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

// Runs one event handler for a message loop: an exception that leaves it is shown in a message
// box and ends the loop with status 1. Returns false when that happened.
template <class Handler>
bool DispatchGuarded(App& app, const std::string& caption, Handler&& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    app.MessageBox(e.what(), caption);
  } catch (...) {
    app.MessageBox("Unknown error", caption);
  }
  app.Terminate(1);
  return false;
}

}  // namespace plat
