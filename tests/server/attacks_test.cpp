// brinwick-scores against a hostile internet, on SQLite and on PostgreSQL: slow and idle
// connections by the thousand, huge bodies and headers, a Range of thousands of parts, a
// database that stops answering, and a stop in the middle of all that. Every client is on
// loopback; another loopback address (127.0.0.2) is the honest player.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/postgres_instance.h"
#include "server/raw_http.h"
#include "server/scores_server.h"

namespace {

using namespace server_test;
using Clock = std::chrono::steady_clock;

constexpr const char* kWorld = "/cgi/version.pl?prg=Brinwick&show&type=0";
constexpr const char* kPlayer = "127.0.0.2";
// Always answered by the database (the world page may come from memory).
constexpr const char* kVersion = "/cgi/version.pl?version&prg=Brinwick";

// The suite's PostgreSQL server, started by the first case that needs it (a run of the SQLite
// cases alone starts none) and stopped after the last case.
class PostgresEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    if (started_) pg.Stop();
  }
  // Starts the server the first time; the reason when it did not start.
  const std::string& Start() {
    if (!started_) {
      started_ = true;
      error = pg.Start();
    }
    return error;
  }
  PostgresInstance pg;
  std::string error;

 private:
  bool started_ = false;
};
PostgresEnvironment* const postgres =
    static_cast<PostgresEnvironment*>(testing::AddGlobalTestEnvironment(new PostgresEnvironment));

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

class Attack : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    RaiseOpenFiles();
    if (std::string(GetParam()) == "sqlite") {
      std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      std::replace(name.begin(), name.end(), '/', '_');
      const auto file = std::filesystem::current_path() / (name + ".db");
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
      database_ = "sqlite:" + file.string();
    } else {
      ASSERT_TRUE(postgres->Start().empty()) << postgres->error;
      database_ = postgres->pg.NewDatabase();
      ASSERT_FALSE(database_.empty());
    }
  }
  std::unique_ptr<ScoresServer> Start(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--port", "0", "--database", database_, "--log-level", "error"};
    args.insert(args.end(), more.begin(), more.end());
    auto server = std::make_unique<ScoresServer>(BRINWICK_SCORES, args);
    EXPECT_FALSE(server->base().empty()) << server->Output();
    return server;
  }
  bool Postgres() const { return std::string(GetParam()) == "postgresql"; }
  std::string database_;
};

// Connections that send a request header a byte a second, never ending it.
class SlowClients {
 public:
  SlowClients(const std::string& from, int port, int count) {
    for (int i = 0; i < count; ++i) fds_.push_back(ConnectFrom(from, port, false));
    thread_ = std::thread([this] {
      const std::string head = "GET / HTTP/1.1\r\nX-Slow: ";
      size_t at = 0;
      while (!stop_) {
        const char c = at < head.size() ? head[at] : 'a';
        ++at;
        for (int fd : fds_)
          if (fd >= 0) (void)send(fd, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ++rounds_;
        for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~SlowClients() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  // The bytes sent to each connection so far.
  long rounds() const { return rounds_; }

 private:
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<long> rounds_{0};
  std::thread thread_;
};

// Connections that send nothing at all; each one that the server closes is opened again.
class IdleClients {
 public:
  IdleClients(std::vector<std::string> from, int port, int count) {
    for (int i = 0; i < count; ++i)
      fds_.push_back(ConnectFrom(from[static_cast<size_t>(i) % from.size()], port, false));
    thread_ = std::thread([this, from, port] {
      while (!stop_) {
        for (size_t i = 0; i < fds_.size() && !stop_; ++i) {
          char c;
          const int fd = fds_[i];
          pollfd p{fd, POLLIN, 0};
          if (fd < 0 || (poll(&p, 1, 0) == 1 && recv(fd, &c, 1, MSG_DONTWAIT) <= 0)) {
            if (fd >= 0) close(fd);
            fds_[i] = ConnectFrom(from[i % from.size()], port, false);
            ++reopened_;
          }
        }
        ++rounds_;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~IdleClients() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  long reopened() const { return reopened_; }
  // The passes over all connections so far.
  long rounds() const { return rounds_; }

 private:
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<long> reopened_{0};
  std::atomic<long> rounds_{0};
  std::thread thread_;
};

// Waits until the slow clients are `bytes` bytes into their header and the idle ones have been
// looked over twice (a round of reopening): a few seconds, a minute at most on a loaded machine.
bool UnderWay(const SlowClients& slow, const IdleClients& idle, long bytes) {
  const auto until = Clock::now() + std::chrono::seconds(60);
  while ((slow.rounds() < bytes || idle.rounds() < 2) && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return slow.rounds() >= bytes && idle.rounds() >= 2;
}

TEST_P(Attack, SlowAndIdleConnectionsLeaveAnotherClientServed) {
  auto server = Start();
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  SlowClients slow("127.0.0.1", port, 300);
  std::vector<std::string> idleFrom;
  for (int i = 1; i <= 10; ++i) idleFrom.push_back("127.0.1." + std::to_string(i));
  IdleClients idle(idleFrom, port, 3000);
  // The slow ones inside their header, and a round of reopening.
  ASSERT_TRUE(UnderWay(slow, idle, 3)) << "within a minute the slow clients sent " << slow.rounds()
                                       << " bytes each and the idle ones were looked over " << idle.rounds()
                                       << " times";
  double worst = 0;
  for (int round = 0; round < 5; ++round) {
    for (const char* target : {"/", kWorld}) {
      const RawAnswer a = Get(kPlayer, port, target, {}, 30);
      EXPECT_EQ(a.status, 200) << target << " in round " << round;
      worst = std::max(worst, a.ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  std::printf("[%s] 300 slow and 3000 idle connections: the slowest of 10 answers to %s took %.1f ms (%ld reopened)\n",
              GetParam(), kPlayer, worst, idle.reopened());
  RecordProperty("worst_probe_ms", std::to_string(worst));
  EXPECT_TRUE(server->Running());
}

TEST_P(Attack, HugeBodiesAndHeadersDoNotGrowTheServer) {
  auto server = Start();
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  // The process at work once, so that its pools and caches are there before the measure.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Get(kPlayer, port, kWorld).status, 200);
  const long before = ResidentKiB(server->pid());
  ASSERT_GT(before, 0);

  struct Case {
    const char* what;
    std::string head;
    size_t bodyBytes;
    int status;
  } cases[] = {
      {"POST of 256 MiB", "POST /cgi/version.pl HTTP/1.1\r\nHost: s\r\nContent-Length: 268435456\r\n\r\n", 256u << 20,
       405},
      {"GET with 256 MiB", "GET / HTTP/1.1\r\nHost: s\r\nContent-Length: 268435456\r\n\r\n", 256u << 20, 413},
      {"chunked GET of 256 MiB", "GET / HTTP/1.1\r\nHost: s\r\nTransfer-Encoding: chunked\r\n\r\n", 256u << 20, 413},
      {"64 KiB of header lines", "", 0, 431},
  };
  std::string lines = "GET / HTTP/1.1\r\nHost: s\r\n";
  for (int i = 0; lines.size() < (64u << 10); ++i)
    lines += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'f') + "\r\n";
  cases[3].head = lines + "\r\n";

  for (const Case& c : cases) {
    const auto start = Clock::now();
    const int fd = ConnectFrom(kPlayer, port);
    ASSERT_GE(fd, 0);
    std::atomic<size_t> sent{0};
    std::thread writer([&] {
      if (!SendAll(fd, c.head)) return;
      const std::string block(1 << 20, 'b');
      while (sent < c.bodyBytes && SendAll(fd, block)) sent += block.size();
    });
    const RawAnswer a = ReadAnswer(fd, 60, start);
    shutdown(fd, SHUT_RDWR);
    writer.join();
    close(fd);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.head;
    if (c.bodyBytes > 0) {
      EXPECT_LT(sent.load(), c.bodyBytes / 2) << c.what << ": the server read the body";
    }
    const long now = ResidentKiB(server->pid());
    std::printf("[%s] %s: answered %d, resident %ld KiB before, %ld KiB after\n", GetParam(), c.what, a.status, before,
                now);
    EXPECT_LT(now - before, 16 * 1024) << c.what;
  }
  EXPECT_EQ(Get(kPlayer, port, "/").status, 200);
}

TEST_P(Attack, ARangeGetsThePlainAnswer) {
  auto server = Start();
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  std::string ranges = "Range: bytes=0-0";
  while (ranges.size() < 7000) ranges += ",0-1";
  for (const char* target : {"/", kWorld}) {
    const RawAnswer plain = Get(kPlayer, port, target);
    ASSERT_EQ(plain.status, 200) << target;
    for (const std::string& range : {std::string("Range: bytes=0-9"), ranges}) {
      const RawAnswer a = Get(kPlayer, port, target, range + "\r\n");
      EXPECT_EQ(a.status, 200) << target << " " << range.size();
      // Compared whole but not printed: a multipart answer to a Range runs to megabytes.
      EXPECT_TRUE(a.body == plain.body) << target << " " << range.size() << ": an answer of " << a.body.size()
                                        << " bytes instead of " << plain.body.size() << ", starting "
                                        << a.body.substr(0, 80);
      EXPECT_EQ(a.Header("Content-Range"), "") << target;
    }
  }
}

TEST_P(Attack, AFrozenDatabaseIsAnswered503AndTheHomePageStillServed) {
  if (!Postgres()) GTEST_SKIP() << "a database server to freeze is PostgreSQL's";
  auto server = Start();
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  const RawAnswer page = Get(kPlayer, port, kWorld);
  ASSERT_EQ(page.status, 200);
  ASSERT_TRUE(postgres->pg.Freeze(true));
  struct Unfreeze {
    ~Unfreeze() { postgres->pg.Freeze(false); }
  } unfreeze;
  double worst = 0;
  // The world page is served from memory while its copy is current (up to a second), then
  // needs the database to be read again; a token always needs it.
  for (const char* target : {kWorld, kVersion, kWorld, kVersion}) {
    const RawAnswer a = Get(kPlayer, port, target, {}, 30);
    if (target == kWorld && a.status == 200) {
      EXPECT_TRUE(a.body == page.body) << "a page from memory that is not the one made";
      continue;
    }
    EXPECT_EQ(a.status, 503) << target << ": " << a.body;
    worst = std::max(worst, a.ms);
  }
  // The page that needs no database, even while requests wait on it.
  std::vector<std::thread> waiting;
  for (int i = 0; i < 8; ++i) waiting.emplace_back([port] { (void)Get("127.0.0.3", port, kVersion, {}, 30); });
  double home = 0;
  for (int i = 0; i < 5; ++i) {
    const RawAnswer a = Get(kPlayer, port, "/", {}, 30);
    EXPECT_EQ(a.status, 200);
    home = std::max(home, a.ms);
  }
  for (auto& t : waiting) t.join();
  std::printf("[%s] frozen database: 503 after at most %.0f ms; the home page meanwhile in at most %.1f ms\n",
              GetParam(), worst, home);
  RecordProperty("frozen_503_ms", std::to_string(worst));

  postgres->pg.Freeze(false);
  // Serves again once the database does.
  const auto until = Clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (Clock::now() < until && (status = Get(kPlayer, port, kWorld).status) != 200)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(status, 200);
}

TEST_P(Attack, SigtermAnswersWhatArrivedAndLeavesSlowClientsBehind) {
  auto server = Start();
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  SlowClients slow("127.0.0.1", port, 16);
  IdleClients idle({"127.0.0.4"}, port, 16);
  // A keep-alive connection with a request sent and not yet answered when the signal comes.
  const int fd = ConnectFrom(kPlayer, port);
  ASSERT_GE(fd, 0);
  const std::string request = std::string("GET ") + kVersion + " HTTP/1.1\r\nHost: s\r\n\r\n";
  ASSERT_TRUE(SendAll(fd, request));
  ASSERT_EQ(ReadAnswer(fd, 60, Clock::now()).status, 200);
  ASSERT_TRUE(UnderWay(slow, idle, 2)) << "within a minute the slow clients sent " << slow.rounds()
                                       << " bytes each and the idle ones were looked over " << idle.rounds()
                                       << " times";
  // While the database is frozen, the request in hand waits on it.
  if (Postgres()) {
    ASSERT_TRUE(postgres->pg.Freeze(true));
  }
  struct Unfreeze {
    bool on;
    ~Unfreeze() {
      if (on) postgres->pg.Freeze(false);
    }
  } unfreeze{Postgres()};
  const auto start = Clock::now();
  ASSERT_TRUE(SendAll(fd, request));
  kill(server->pid(), SIGTERM);
  const RawAnswer last = ReadAnswer(fd, 60, start);
  EXPECT_EQ(last.status, Postgres() ? 503 : 200) << last.head;
  close(fd);
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (server->Running() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double took = Seconds(start);
  EXPECT_FALSE(server->Running()) << "still running a minute after SIGTERM";
  if (server->Running()) kill(server->pid(), SIGKILL);  // so that the suite goes on
  const int status = server->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The slow clients send their bytes until the end of the case: a server that waited for them
  // would still be running after the whole minute above. How long the exit took is reported,
  // not judged: on a busy machine it follows the machine.
  std::printf("[%s] SIGTERM with 16 slow and 16 idle connections: exited after %.2f s\n", GetParam(), took);
  RecordProperty("sigterm_exit_s", std::to_string(took));
}

INSTANTIATE_TEST_SUITE_P(Stores, Attack, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
