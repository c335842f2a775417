// The headless twin of the platform: a virtual clock, events injected by the caller, every call
// that matters recorded, and the last presented frame kept in memory. Used by tests and by the
// headless runner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/gamepad.h"
#include "platform/http.h"
#include "platform/input_devices.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace plat {
class SoundDevice;
class MusicPlayer;
class ScreenSurfaceImpl;
}  // namespace plat

namespace plat::headless {

struct Options {
  int32_t desktopWidth = 1024;
  int32_t desktopHeight = 768;
  // The tick count the virtual clock starts at.
  uint32_t startTick = 0;
  // Size of the window frame a sizeable border adds around the client area.
  int32_t borderLeft = 8, borderTop = 31, borderRight = 8, borderBottom = 8;
  // The HTTP twin's limits; it reaches loopback addresses only.
  HttpLimits httpLimits;
};

class Backend {
 public:
  explicit Backend(const Options& options = {});
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // The services, valid as long as the backend.
  Platform platform();
  App& app();
  System& system();
  DisplayDevice& video();
  InputHub& input();
  SoundDevice& sound();
  MusicPlayer& music();
  // The HTTP twin: real requests, to loopback servers only, each recorded as "http.Get URL" and
  // "http.Result ..." (the status, or the failure). The virtual clock does not move meanwhile.
  Http& http();
  // Called on the program thread just before each request goes out, with its address.
  void OnHttpGet(std::function<void(const std::string& url)> hook);

  // Virtual time: 1 ms per idle turn, plus every Sleep in full.
  uint32_t Now() const;
  void Advance(uint32_t ms);

  // One idle turn of the message loop (nothing when the loop has ended).
  void Turn();
  // Idle turns until `ms` of virtual time have passed or the loop ends.
  void RunFor(uint32_t ms);

  // Window and application events, delivered as the message loop would.
  void Close();                                // the close button
  void Activate();                             // the application gains the focus
  void Deactivate();                           // the application loses the focus
  void Minimize();                             // the user minimises (deactivation first when active)
  void Restore();                              // back from minimised (the restore notification, then activation)
  void Maximize();                             // the maximise button (a system command)
  void MoveWindow(int32_t left, int32_t top);  // the user drags the window there
  // Key messages and the keyboard device: a key goes down or up (modifiers as they are held).
  void KeyDown(uint8_t scanCode);
  void KeyUp(uint8_t scanCode);
  // Pointer messages in frame pixels; wheel notches up (+1) or down (-1).
  void MouseMove(int32_t x, int32_t y);
  // The pointer is at (x, y) without a move: the window opened or came up under it.
  void MousePlace(int32_t x, int32_t y);
  void MouseDown(int32_t x, int32_t y);
  void MouseWheel(int notches);
  // Relative motion and the left button of the mouse device.
  void MouseMotion(int32_t dx, int32_t dy);
  void MouseButton(bool down);
  // Game pads by a number of the caller's choosing: a button, the left stick on one axis
  // (-32768 .. 32767), and unplugging, which lets go of the pad's keys and tells the form. A pad
  // is plugged in by its first control.
  void Pad(int32_t pad, PadButton button, bool down);
  void PadStick(int32_t pad, PadAxis axis, int32_t value);
  void UnplugPad(int32_t pad);

  // Every recorded call, oldest first, as "area.Call args" lines.
  const std::vector<std::string>& Calls() const;
  void ClearCalls();

  // What the screen shows (null before the first primary surface exists).
  const Surface* Screen() const;
  uint64_t Presents() const;
  // Whether the display is in full-screen mode (cooperative level).
  bool FullScreen() const;
  bool Minimized() const;
  // The status the message loop ended with (0 while it runs).
  int ExitStatus() const;
  // The text of every message box shown.
  const std::vector<std::string>& MessageBoxes() const;
  // Whether the system has a program to open web addresses with (it has by default).
  void SetUrlOpener(bool present);
  int32_t CursorCount() const;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace plat::headless
