// An X server of the test's own (Xvfb on a display number it picks itself), for suites that
// need a real window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace shell_test {

// The full path of an executable found on PATH, or empty.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = all.find(':', start);
    const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// In a child just forked: dies with the test process, whatever ends it, and writes nothing to the
// test's own output (CTest would otherwise wait for a leftover child that holds it open).
inline void DetachChild() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
  }
}

// Started by the constructor, ended by the destructor; Display() is empty when it did not start.
class Xvfb {
 public:
  explicit Xvfb(const std::string& binary, const std::string& screen = "1024x768x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "no pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      DetachChild();
      const std::string fd = std::to_string(fds[1]);
      execl(binary.c_str(), binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it listens: a fraction of a second on an idle machine,
    // more under load, so the limit is generous.
    std::string number;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char c;
      if (read(fds[0], &c, 1) != 1) {
        ended = true;
        break;
      }
      if (c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) {
      display_ = ":" + number;
    } else {
      int status = 0;
      const bool exited = waitpid(pid_, &status, WNOHANG) == pid_;
      if (exited) pid_ = -1;
      why_ = exited  ? "it ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
             : ended ? "it closed its display pipe without a number"
                     : "it gave no display number within two minutes";
    }
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // It ends at once on an idle machine; one that has not after a minute is stuck, and the
    // test must not wait for it until CTest's limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        std::fprintf(stderr, "Xvfb did not end a minute after SIGTERM; killed\n");
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        return;
      }
      usleep(10000);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& Display() const { return display_; }
  // Why Display() is empty.
  const std::string& Why() const { return why_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string why_;
};

// For a test that opens SDL windows: an X server of its own, with DISPLAY pointing at it, SDL's
// audio going nowhere and no session bus. Null when the test cannot go on, with the reason
// recorded: skipped where Xvfb is not installed, failed when it did not start. The display lasts
// as long as the server is kept.
inline std::unique_ptr<Xvfb> OwnDisplay(const std::string& screen = "1024x768x24") {
  const std::string binary = FindOnPath("Xvfb");
  if (binary.empty()) {
    [] { GTEST_SKIP() << "Xvfb is not installed"; }();
    return nullptr;
  }
  auto server = std::make_unique<Xvfb>(binary, screen);
  if (server->Display().empty()) {
    ADD_FAILURE() << "Xvfb did not start: " << server->Why();
    return nullptr;
  }
  setenv("DISPLAY", server->Display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // SDL asks for the session bus when the display opens. With no bus address set, D-Bus forks a
  // child to start one, and under a sanitizer that child can hang before its exec when another
  // thread (the fonts' loader) held a lock at the fork, leaving the window's opening waiting for it
  // for ever. A test needs no bus: an address that cannot connect fails at once, with no child.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-bus", 1);
  return server;
}

}  // namespace shell_test
