// A few threads for the work that waits on the database, each job under a deadline: a job
// answers through its callback when it ends in time, else the deadline answers for it, and
// either way exactly once. The request threads never wait on the database themselves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "service.h"

namespace scores {

class DeadlinePool {
 public:
  using Job = std::function<Response()>;
  using Answer = std::function<void(Response)>;

  // `threads` workers; a job not done `deadline` after it was given is answered with `late`.
  // At most `maxWaiting` jobs wait for a worker; more are answered `late` at once.
  DeadlinePool(int threads, std::chrono::milliseconds deadline, Response late, size_t maxWaiting = 4096);
  ~DeadlinePool();
  DeadlinePool(const DeadlinePool&) = delete;
  DeadlinePool& operator=(const DeadlinePool&) = delete;

  // Runs `job` on a worker; `answer` gets its response or the late one, on a worker or the
  // deadline thread (or on this thread, when the pool is full or stopped).
  void Run(Job job, Answer answer);

  // Answers every job not answered yet late, now; the pool goes on taking jobs.
  void Expire();

  // Answers every waiting job late and stops the threads. True when every worker ended within
  // `grace`; false when one is still inside a job (a database that does not answer), and the
  // threads are then left to the end of the process.
  bool Stop(std::chrono::milliseconds grace);

 private:
  struct Pending {
    Job job;
    Answer answer;
    std::chrono::steady_clock::time_point deadline;
    std::mutex mutex;
    bool answered = false;
  };
  static void Settle(Pending& p, Response r);
  void Work(size_t index);
  void Watch();

  const std::chrono::milliseconds deadline_;
  const Response late_;
  const size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable wake_, watchWake_, idle_;
  std::deque<std::shared_ptr<Pending>> waiting_;
  // Every job not yet past its deadline, oldest first: deadlines come in the order of the jobs.
  std::deque<std::shared_ptr<Pending>> timed_;
  int running_ = 0;
  int threadsLeft_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::vector<bool> ended_;  // of each worker, set as it returns
  bool watcherEnded_ = false;
  std::thread watcher_;
};

}  // namespace scores
