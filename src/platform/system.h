// The operating system calls the program uses: the millisecond tick count, sleeping, the mouse
// cursor and opening a web address in the user's browser.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Owned by the backend; called on the program thread only.
class System {
 public:
  virtual ~System() = default;

  // Milliseconds since some fixed moment, cut to 32 bits: it wraps after about 49.7 days, and
  // every comparison of two counts takes their unsigned difference.
  virtual uint32_t TickCount() = 0;
  // Blocks the calling thread for `ms` milliseconds.
  virtual void Sleep(uint32_t ms) = 0;
  // Shows (true) or hides (false) the mouse cursor over the main window. Calls nest as a
  // counter; the cursor shows while it is 0 or more. Returns the new counter.
  virtual int32_t ShowCursor(bool show) = 0;
  // Moves the pointer to a point in screen coordinates (see App for what they are).
  virtual bool SetCursorPos(int32_t x, int32_t y) = 0;
  // Hands `url` to the user's default browser. False when it could not be handed over (no
  // program to open addresses, or it could not be started); what the browser does with it
  // afterwards is not reported.
  virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace plat
