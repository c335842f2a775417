// brinwick-scores as a child process for tests: started with its options, its standard output
// collected, stopped with SIGTERM. Also usable by any suite that needs a live score server.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server_test {

class ScoresServer {
 public:
  // Starts `program` with `args` and waits for its "listening on" line, or for it to end: up to
  // two minutes, for a sanitized server on a loaded machine (it takes well under a second).
  // With `withErrors` its standard error is collected too, in the same text.
  ScoresServer(const std::string& program, std::vector<std::string> args, bool withErrors = false) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      if (withErrors) dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] {
      char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buf, static_cast<size_t>(n));
      }
      close(fd);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < until && base_.empty() && Running()) {
      const std::string text = Output();
      const size_t at = text.find("listening on ");
      const size_t end = text.find(' ', at + 13);
      if (at != std::string::npos && end != std::string::npos) base_ = text.substr(at + 13, end - at - 13);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ScoresServer() { Stop(); }
  ScoresServer(const ScoresServer&) = delete;
  ScoresServer& operator=(const ScoresServer&) = delete;

  pid_t pid() const { return pid_; }
  // "http://127.0.0.1:PORT", empty when the server did not come up.
  const std::string& base() const { return base_; }
  std::string Output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  bool Running() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = status;
      return false;
    }
    return true;
  }
  // The port of base(), 0 when the server did not come up.
  int port() const {
    const size_t colon = base_.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(base_.c_str() + colon + 1);
  }
  // Sends SIGTERM and waits; the raw wait status (-1 when there was no process).
  int Stop() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status_, 0);
      exited_ = true;
    }
    if (reader_.joinable()) reader_.join();
    return pid_ > 0 ? status_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string base_;
  mutable std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

}  // namespace server_test
