// Idle waits on the X display connection.
#include "platform/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace plat::sdl {

namespace {

// CLOCK_MONOTONIC does not jump when the wall clock is set, and deadlines passed to WaitUntil must
// be readings of this same clock.
int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

EventWait::EventWait(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return;
  // Without the eventfd the constructor stops before fd_ is set, so Usable() stays false.
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) return;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(static_cast<Display*>(display_));
}

EventWait::~EventWait() {
  if (wake_ >= 0) close(wake_);
}

bool EventWait::Pending() const {
  if (!Usable()) return true;
  // QueuedAlready only counts what Xlib has already read; it neither reads the connection nor
  // flushes output.
  if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool EventWait::WaitUntil(int64_t deadline) {
  if (!Usable()) return false;
  const int64_t left = deadline - MonotonicNs();
  if (left <= 0) return false;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
  timespec t{};
  // 2,500,000,000 ns left becomes 2 s and 500,000,000 ns; ppoll rejects a nanosecond part of a
  // full second or more.
  t.tv_sec = static_cast<time_t>(left / 1'000'000'000);
  t.tv_nsec = static_cast<long>(left % 1'000'000'000);
  const int n = ppoll(fds, 2, &t, nullptr);
  if (n < 0) return errno == EINTR;  // a signal: the loop looks at once
  if (n == 0) return false;          // the time; the caller sleeps out what ppoll left of it
  if (fds[1].revents & POLLIN) {
    eventfd_t ignored;
    // One read resets the counter to zero however many nudges were added; left unread, it would
    // end every later wait at once.
    eventfd_read(wake_, &ignored);
  }
  return true;
}

// A nudge written while no wait is running stays in the counter and ends the next one.
void EventWait::NudgeIfQueued() {
  if (!Usable()) return;
  if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) eventfd_write(wake_, 1);
}

}  // namespace plat::sdl
