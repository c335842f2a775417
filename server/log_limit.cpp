// The rate of the log's lines per kind.
#include "log_limit.h"

#include <utility>

namespace scores {

namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LogLimit::LogLimit(int perSecond, Clock clock, std::function<void(const std::string&)> write)
    : perSecond_(perSecond), clock_(std::move(clock)), write_(std::move(write)) {}

// The caller holds mutex_. A kind's summary comes out only once its first skipped line is at least
// 1000 ms old, so one burst gives one summary.
void LogLimit::FlushLocked(int64_t now) {
  for (auto& [kind, k] : kinds_) {
    if (k.skipped == 0 || now - k.skippedSince < 1000) continue;
    // Adding 500 rounds to the nearest second: 1499 ms prints 1 s, 1500 ms prints 2 s.
    write_("brinwick-scores: " + std::to_string(k.skipped) + " more lines like \"" + kind + "\" left out in " +
           std::to_string((now - k.skippedSince + 500) / 1000) + " s");
    k.skipped = 0;
  }
}

void LogLimit::Line(const std::string& kind, const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = clock_();
  // Due summaries of every kind go out before this line, even if it is itself skipped.
  FlushLocked(now);
  Kind& k = kinds_[kind];
  const int64_t second = now / 1000;
  // Windows follow the clock's whole seconds, so a full quota at 1999 ms and another at 2000 ms
  // both pass.
  if (k.second != second) {
    k.second = second;
    k.lines = 0;
  }
  if (k.lines >= perSecond_) {
    if (k.skipped++ == 0) k.skippedSince = now;
    ++leftOut_;
    return;
  }
  ++k.lines;
  // Runs under mutex_, so the writer must not call back into this object.
  write_(line);
}

void LogLimit::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked(clock_());
}

uint64_t LogLimit::leftOut() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return leftOut_;
}

LogLimit& LogLimit::Errors() {
  static LogLimit log(20, SteadyMs, [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  });
  return log;
}

LogLimit& LogLimit::Requests() {
  static LogLimit log(20, SteadyMs, [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  return log;
}

}  // namespace scores
