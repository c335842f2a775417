// The steps of a window suite on the real backend, run one after another from the main window's
// idle turns: each does something, waits for its condition (a minute at most) and then checks.
// A step not reached ends the run there and says what the window had reached instead. Beside
// them a watch stops a run whose loop has stopped turning altogether (stuck inside a library
// call, say), with the step it stuck in and the main thread's stack, well inside CTest's limit.
#pragma once

#include <SDL.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app.h"

namespace shell_test {

// One step: something done to the window, then idle turns until `done` holds (for at most
// kStepLimitMs), then the checks. A step without `done` is reached on the turn it acts.
struct Step {
  const char* name;
  std::function<void()> act;
  std::function<bool()> done;
  std::function<void()> check;
};
// Far more than any machine needs: an event arrives on the next turn, the game's answer a few
// frames later.
constexpr Uint32 kStepLimitMs = 60000;

// Stops the whole test when the thread that made it has not reported progress for `limit`:
// it prints what it was doing, then that thread prints its own stack and aborts. Made first in
// a test, so that it also sees the start-up and the ending; Progress() from the test's thread.
class HangWatch {
 public:
  explicit HangWatch(std::chrono::seconds limit = std::chrono::minutes(3))
      : limit_(limit), watched_(pthread_self()), last_(Now()) {
    // The first backtrace loads the unwinder, which must not happen inside the signal handler.
    void* frames[4];
    backtrace(frames, 4);
    struct sigaction action {};
    action.sa_handler = &PrintStackAndAbort;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, &previous_);
    thread_ = std::thread([this] { Watch(); });
  }
  ~HangWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sigaction(SIGUSR2, &previous_, nullptr);
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

  // The test is doing `what` now (a string that lives as long as the watch).
  void Progress(const char* what) {
    doing_.store(what);
    last_.store(Now());
  }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  static void PrintStackAndAbort(int) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::abort();
  }
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::seconds(1));
      if (stop_) return;
      const int64_t quiet = Now() - last_.load();
      if (quiet < std::chrono::duration_cast<std::chrono::milliseconds>(limit_).count()) continue;
      std::fprintf(stderr,
                   "no progress for %lld s while %s; the test's own stack (addr2line -e the test turns its addresses "
                   "into lines):\n",
                   static_cast<long long>(quiet / 1000), doing_.load());
      std::fflush(stdout);
      std::fflush(stderr);
      pthread_kill(watched_, SIGUSR2);
      return;
    }
  }

  const std::chrono::seconds limit_;
  const pthread_t watched_;
  std::atomic<int64_t> last_;
  std::atomic<const char*> doing_{"starting"};
  struct sigaction previous_ {};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// Runs the steps, one turn at a time, from the window's idle turns. `seen` describes the
// window's state for the message of a step not reached.
class StepRunner {
 public:
  StepRunner(plat::App& app, HangWatch& watch, std::vector<Step> steps, std::function<std::string()> seen)
      : app_(app), watch_(watch), steps_(std::move(steps)), seen_(std::move(seen)) {}

  // From the window's idle turn, after the form's own.
  void Turn() {
    if (app_.Terminated()) return;
    if (next_ == steps_.size()) {
      watch_.Progress("closing the window after the last step");
      app_.Terminate(0);
      return;
    }
    Step& s = steps_[next_];
    watch_.Progress(s.name);
    if (turns_ == 0) {
      started_ = SDL_GetTicks();
      if (s.act) s.act();
    }
    ++turns_;
    const bool reached = !s.done || s.done();
    const Uint32 waited = SDL_GetTicks() - started_;
    if (!reached && waited < kStepLimitMs) return;
    if (!reached) {
      // The steps after it would each wait out their limit for nothing: the run ends here, and
      // the message says where (printed at once, so that it is seen even if the run is killed).
      ADD_FAILURE() << s.name << ": not reached after " << turns_ << " turns in " << waited
                    << " ms; seen: " << (seen_ ? seen_() : std::string("-"));
      std::fflush(stdout);
      watch_.Progress("closing the window after a step not reached");
      app_.Terminate(1);
      return;
    }
    if (s.check) {
      SCOPED_TRACE(s.name);
      s.check();
    }
    ++next_;
    turns_ = 0;
  }
  size_t StepsRun() const { return next_; }
  size_t Total() const { return steps_.size(); }

 private:
  plat::App& app_;
  HangWatch& watch_;
  std::vector<Step> steps_;
  std::function<std::string()> seen_;
  size_t next_ = 0;
  int turns_ = 0;
  Uint32 started_ = 0;
};

}  // namespace shell_test
