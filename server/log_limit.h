// Lines for the server's log, held to a rate per kind of line: past its budget a kind's lines
// are left out, and once a second a line tells how many of each kind were.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace scores {

class LogLimit {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, any origin
  // Up to `perSecond` lines of a kind in any second of `clock`; written with `write`.
  LogLimit(int perSecond, Clock clock, std::function<void(const std::string&)> write);

  // Writes `line` (without its line end) unless its kind has had its lines this second. The
  // kind is what the count of left-out lines is told by ("cannot store an entry", "answer 503").
  // A second after lines were left out, their count is written before anything else.
  void Line(const std::string& kind, const std::string& line);
  // Writes the counts left out so far whose second is over (called by Line, and now and then
  // by a quiet server so that a burst's count is not held until the next line).
  void Flush();
  // Lines left out since the start, of every kind.
  uint64_t leftOut() const;

  // The process's log on standard error, 20 lines a second per kind.
  static LogLimit& Errors();
  // The request lines on standard output, 20 lines a second per kind (ordinary answers are not
  // held to it: the caller writes them itself).
  static LogLimit& Requests();

 private:
  struct Kind {
    int64_t second = 0;  // the second the count below is for
    int lines = 0;       // written in that second
    uint64_t skipped = 0;
    int64_t skippedSince = 0;  // when the first line now left out came
  };
  void FlushLocked(int64_t now);

  const int perSecond_;
  Clock clock_;
  std::function<void(const std::string&)> write_;
  mutable std::mutex mutex_;
  std::map<std::string, Kind> kinds_;
  uint64_t leftOut_ = 0;
};

}  // namespace scores
