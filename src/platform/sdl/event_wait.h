// The message loop's long idle waits: a sleep until a set time that a window system's input
// ends early. On X11 that is input on the display connection, events already in Xlib's queue,
// and a nudge from the presenter thread when its present left events in that queue; with any
// other video driver the loop keeps its one-millisecond turns and this is not used.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plat::sdl {

class EventWait {
 public:
  // The window's display connection, when SDL drives X11.
  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  bool Usable() const { return fd_ >= 0 && wake_ >= 0; }
  // True when input may be waiting that the last pump did not take: events in Xlib's queue
  // (read there by a call made since) or in SDL's. On the loop's thread.
  bool Pending() const;
  // Sleeps until `deadline` (nanoseconds of CLOCK_MONOTONIC) or until input arrives or a nudge
  // comes. True when woken before the deadline. On the loop's thread.
  bool WaitUntil(int64_t deadline);
  // From any thread: ends a wait when Xlib's queue holds events (which another thread's call
  // may have read from the connection, so that the connection itself shows nothing).
  void NudgeIfQueued();

 private:
  void* display_ = nullptr;  // the X display (Display*)
  int fd_ = -1;              // its connection
  int wake_ = -1;            // an eventfd, written by NudgeIfQueued
};

}  // namespace plat::sdl
