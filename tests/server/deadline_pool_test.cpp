// The pool that runs database work under a deadline: an answer in time is the job's, a late
// one the deadline's, exactly one either way; no job waits without bound for a worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deadline_pool.h"

namespace {

using scores::DeadlinePool;
using scores::Response;
using namespace std::chrono_literals;

Response Answer(int status, std::string body = {}) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// What the jobs' answers were, to wait for (up to a minute) and check.
class Answers {
 public:
  DeadlinePool::Answer For(int job) {
    return [this, job](Response r) {
      std::lock_guard<std::mutex> lock(mutex_);
      got_.emplace_back(job, r.status);
      changed_.notify_all();
    };
  }
  // The answers, once there are `count` of them (or after a minute).
  std::vector<std::pair<int, int>> Wait(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, 60s, [&] { return got_.size() >= count; });
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<int, int>> got_;
};

// A job that waits until the test lets it go.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitForWaiting(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

TEST(DeadlinePool, AJobInTimeGivesItsOwnAnswerOnce) {
  DeadlinePool pool(2, 60s, Answer(503));
  Answers answers;
  for (int i = 0; i < 20; ++i) pool.Run([i] { return Answer(200 + i); }, answers.For(i));
  const auto got = answers.Wait(20);
  ASSERT_EQ(got.size(), 20u);
  std::vector<int> seen(20, 0);
  for (const auto& [job, status] : got) {
    EXPECT_EQ(status, 200 + job);
    ++seen[static_cast<size_t>(job)];
  }
  for (int n : seen) EXPECT_EQ(n, 1);
  EXPECT_TRUE(pool.Stop(60s));
}

TEST(DeadlinePool, AHangingJobIsAnsweredLateOnceAndTheJobsBehindItNeverRun) {
  Gate gate;
  Answers answers;
  std::atomic<int> ran{0};
  {
    DeadlinePool pool(1, 100ms, Answer(503));
    pool.Run(
        [&] {
          ++ran;
          gate.Wait();
          return Answer(200);
        },
        answers.For(0));
    ASSERT_TRUE(gate.WaitForWaiting(1));
    // The only worker hangs: these wait for it, and their deadline answers them.
    for (int i = 1; i <= 3; ++i)
      pool.Run(
          [&] {
            ++ran;
            return Answer(200);
          },
          answers.For(i));
    const auto late = answers.Wait(4);
    ASSERT_EQ(late.size(), 4u);
    for (const auto& [job, status] : late) EXPECT_EQ(status, 503) << job;
    // The job ends after all: no second answer, and the ones behind it are not started.
    EXPECT_FALSE(pool.Stop(200ms)) << "a worker is still inside its job";
    gate.Open();
    EXPECT_TRUE(pool.Stop(60s));
  }
  // Every thread of the pool has ended: what was answered is all there will be.
  EXPECT_EQ(answers.Wait(4).size(), 4u);
  EXPECT_EQ(ran.load(), 1);
}

TEST(DeadlinePool, ExpireAnswersEveryJobInHandLateAndThePoolGoesOn) {
  Gate gate;
  Answers answers;
  DeadlinePool pool(1, 3600s, Answer(503));
  pool.Run(
      [&] {
        gate.Wait();
        return Answer(200);
      },
      answers.For(0));
  ASSERT_TRUE(gate.WaitForWaiting(1));
  pool.Run([] { return Answer(201); }, answers.For(1));
  pool.Expire();
  const auto late = answers.Wait(2);
  ASSERT_EQ(late.size(), 2u);
  for (const auto& [job, status] : late) EXPECT_EQ(status, 503) << job;
  gate.Open();
  pool.Run([] { return Answer(202); }, answers.For(2));
  const auto after = answers.Wait(3);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2], std::make_pair(2, 202));
  EXPECT_TRUE(pool.Stop(60s));
}

TEST(DeadlinePool, AFullQueueAndAStoppedPoolAnswerLateAtOnce) {
  Gate gate;
  Answers answers;
  DeadlinePool pool(1, 60s, Answer(503), 2);
  pool.Run(
      [&] {
        gate.Wait();
        return Answer(200);
      },
      answers.For(0));
  ASSERT_TRUE(gate.WaitForWaiting(1));
  pool.Run([] { return Answer(201); }, answers.For(1));
  pool.Run([] { return Answer(202); }, answers.For(2));
  pool.Run([] { return Answer(203); }, answers.For(3));  // a third waiting: no room
  const auto full = answers.Wait(1);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0], std::make_pair(3, 503));
  gate.Open();
  const auto all = answers.Wait(4);
  EXPECT_EQ(all.size(), 4u);
  EXPECT_TRUE(pool.Stop(60s));
  pool.Run([] { return Answer(200); }, answers.For(4));
  const auto after = answers.Wait(5);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[4], std::make_pair(4, 503));
}

}  // namespace
