// Proving scores by their replays: an upload is checked (size, header, checksum, rules, length),
// tied to the entry its token stored, queued, and played by the game's own rules in a verifier
// process of its own (brinwick-headless --verify-replay) with no display, no sound and no
// network, under limits of CPU time, memory and wall-clock time. A small pool of threads runs
// the verifiers; the queue before them is bounded.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service.h"
#include "store.h"

namespace scores {

// The most bytes of an upload taken (a game of an hour is a few KB).
constexpr size_t kMaxReplayBytes = 256 * 1024;

struct ProofOptions {
  // The verifier program (brinwick-headless); empty: replays are not taken.
  std::string verifier;
  // Its working folder (-C), the game's folder with its data; empty for the server's own.
  std::string gameFolder;
  // Where the replays are kept: proven/ID.replay (served), failed/ID.replay (for a while), and
  // queue/ID.replay while waiting.
  std::filesystem::path folder = "replays";
  // Verifier processes at once.
  int workers = 2;
  // Replays waiting for a verifier; more are answered 503.
  int queue = 64;
  // Limits of one verifier process: CPU seconds, memory (MiB of address space; 0 for none, as
  // for a sanitizer build, which reserves far more) and seconds of wall-clock time.
  int cpuSeconds = 20;
  int memoryMb = 512;
  int wallSeconds = 60;
  // The longest game taken, in minutes of play (a frame lasts at least 6 ms).
  int maxMinutes = 180;
  // How long a replay that failed is kept for inspection, in seconds.
  int64_t keepFailedSeconds = 3 * 24 * 3600;
  // The program version that replays without a rules version must have been recorded by.
  std::string programVersion;
};

// What a verifier run said.
struct ProofVerdict {
  bool proven = false;
  std::string digest;
  // Why not, or what proved it; one line for the log and the entry.
  std::string note;
  double cpuSeconds = 0;
};

class ReplayProver {
 public:
  using Log = std::function<void(const std::string&)>;
  ReplayProver(Store& store, ProofOptions options, Log log);
  // Ends the running verifiers; replays still queued, and those whose check it cut short, stay
  // queued in the store and in queue/, and are checked when a prover starts on the same folder.
  ~ReplayProver();
  ReplayProver(const ReplayProver&) = delete;
  ReplayProver& operator=(const ReplayProver&) = delete;

  // POST /cgi/replay?p=TOKEN with `body`. 202 when queued; 400 not a replay or damaged; 403 no
  // entry for the token; 409 a replay was sent for it already; 413 too large or too long a
  // game; 422 another rules version, or a score that is not the entry's (kept as failed); 503
  // the queue is full or the database did not answer.
  Response Upload(const std::string& token, const std::string& body);
  // The file of a proven entry's replay (empty when there is none).
  std::filesystem::path ProvenFile(int64_t id) const;
  // Replays waiting or being checked.
  size_t Pending() const;
  // Runs one verifier on `file` for a record of `score` (the pool's work; public for tests).
  ProofVerdict Verify(const std::filesystem::path& file, int32_t score) const;
  // Removes the failed replays older than keepFailedSeconds.
  void DropOldFailures() const;

 private:
  struct Job {
    int64_t id;
    int32_t score;
    std::filesystem::path file;
  };
  void Resume();
  void Work();
  void Finish(const Job& job, const ProofVerdict& v);

  Store& store_;
  ProofOptions options_;
  Log log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  size_t running_ = 0;
  bool stopping_ = false;
  mutable std::set<pid_t> children_;
  std::vector<std::thread> threads_;
};

// Parses the verifier's result line ("replay frames=F recorded_frames=R score=S
// recorded_score=RS rules=N digest=D") and its exit status into a verdict for a record of
// `score`.
ProofVerdict JudgeVerifierOutput(const std::string& output, int exitStatus, int32_t score);

}  // namespace scores
