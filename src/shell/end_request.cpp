// The end-request flag and its signal handlers.
#include "shell/end_request.h"

#include <signal.h>

#include <initializer_list>

namespace brinwick {

namespace {

// A signal handler can reach only a process-wide object; a lock-free atomic is safe to set there.
std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnEndSignal(int) { endRequested.store(true); }

}  // namespace

const std::atomic<bool>* WatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the second signal of a kind takes the default action and ends the program.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  return &endRequested;
}

}  // namespace brinwick
