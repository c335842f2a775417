// The deadline pool: workers take jobs in order; one thread answers the jobs whose time is up.
#include "deadline_pool.h"

namespace scores {

DeadlinePool::DeadlinePool(int threads, std::chrono::milliseconds deadline, Response late, size_t maxWaiting)
    : deadline_(deadline), late_(std::move(late)), maxWaiting_(maxWaiting) {
  threadsLeft_ = threads + 1;
  ended_.assign(static_cast<size_t>(threads), false);
  for (size_t i = 0; i < ended_.size(); ++i) workers_.emplace_back([this, i] { Work(i); });
  watcher_ = std::thread([this] { Watch(); });
}

// Waits for a job still running: its thread uses the pool. (The server calls Stop with a
// grace of its own first and leaves without this when the database hangs.)
DeadlinePool::~DeadlinePool() { Stop(std::chrono::hours(24 * 365)); }

void DeadlinePool::Settle(Pending& p, Response r) {
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.answered) return;
    p.answered = true;
  }
  p.answer(std::move(r));
  p.answer = nullptr;  // what it holds goes now, not when the last copy of the job does
}

void DeadlinePool::Run(Job job, Answer answer) {
  auto p = std::make_shared<Pending>();
  p->job = std::move(job);
  p->answer = std::move(answer);
  p->deadline = std::chrono::steady_clock::now() + deadline_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_ && waiting_.size() < maxWaiting_) {
      waiting_.push_back(p);
      // Deadlines come in order: the watcher, asleep until the first, needs waking only when
      // there was none.
      const bool first = timed_.empty();
      timed_.push_back(p);
      wake_.notify_one();
      if (first) watchWake_.notify_one();
      return;
    }
  }
  Settle(*p, late_);
}

void DeadlinePool::Work(size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) break;
    std::shared_ptr<Pending> p = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    lock.unlock();
    bool due;
    {
      std::lock_guard<std::mutex> pl(p->mutex);
      due = !p->answered;
    }
    // A job whose deadline has answered it already is not started at all.
    if (due) Settle(*p, p->job());
    p->job = nullptr;
    lock.lock();
    --running_;
  }
  ended_[index] = true;
  --threadsLeft_;
  idle_.notify_all();
}

void DeadlinePool::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (timed_.empty()) {
      if (stopping_) break;
      watchWake_.wait(lock);
      continue;
    }
    const auto when = timed_.front()->deadline;
    if (!stopping_ && std::chrono::steady_clock::now() < when) {
      watchWake_.wait_until(lock, when);
      continue;
    }
    std::shared_ptr<Pending> p = std::move(timed_.front());
    timed_.pop_front();
    lock.unlock();
    Settle(*p, late_);
    lock.lock();
  }
  watcherEnded_ = true;
  --threadsLeft_;
  idle_.notify_all();
}

void DeadlinePool::Expire() {
  std::deque<std::shared_ptr<Pending>> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
    due.swap(timed_);
  }
  for (const auto& p : due) Settle(*p, late_);
}

bool DeadlinePool::Stop(std::chrono::milliseconds grace) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (workers_.empty() && !watcher_.joinable()) return true;
  stopping_ = true;
  // Jobs not started are answered now by the watcher (every one is in timed_); workers end.
  waiting_.clear();
  wake_.notify_all();
  watchWake_.notify_all();
  const bool ended = idle_.wait_for(lock, grace, [this] { return threadsLeft_ == 0; });
  if (!ended) {
    // The threads that have returned are joined all the same; the rest stay with their job.
    std::vector<std::thread> done;
    for (size_t i = 0; i < workers_.size(); ++i)
      if (ended_[i] && workers_[i].joinable()) done.push_back(std::move(workers_[i]));
    if (watcherEnded_ && watcher_.joinable()) done.push_back(std::move(watcher_));
    lock.unlock();
    for (auto& t : done) t.join();
    return false;
  }
  lock.unlock();
  for (auto& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
  if (watcher_.joinable()) watcher_.join();
  return true;
}

}  // namespace scores
