// brinwick-scores at its limits, on SQLite: requests that fail in every way the HTTP library
// can end them, players behind one address, a full connection cap, and headers that break the
// protocol's rules.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/raw_http.h"
#include "server/scores_server.h"

namespace {

using namespace server_test;
using Clock = std::chrono::steady_clock;

constexpr const char* kPlayer = "127.0.0.2";

std::string Database() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const auto file = std::filesystem::current_path() / (std::string(info->name()) + ".db");
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  return "sqlite:" + file.string();
}

// A server under AddressSanitizer holds freed memory back for a while (its quarantine), which
// would look like growth; the servers of this suite keep little of it.
void SmallQuarantine() {
  static const bool done = [] {
    const char* old = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(old ? old : "") + (old && *old ? ":" : "") + "quarantine_size_mb=1";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    return true;
  }();
  (void)done;
}

std::unique_ptr<ScoresServer> Start(std::vector<std::string> more) {
  RaiseOpenFiles();
  SmallQuarantine();
  std::vector<std::string> args{"--port", "0", "--database", Database(), "--log-level", "error"};
  args.insert(args.end(), more.begin(), more.end());
  auto server = std::make_unique<ScoresServer>(BRINWICK_SCORES, args);
  EXPECT_FALSE(server->base().empty()) << server->Output();
  return server;
}

// Sends `raw` on a new connection from `from` and reads the answer, if any comes within
// `seconds`; with `seconds` 0 the connection is closed as soon as it is sent.
RawAnswer Raw(const std::string& from, int port, const std::string& raw, int seconds = 60) {
  const auto start = Clock::now();
  const int fd = ConnectFrom(from, port);
  if (fd < 0) return {};
  RawAnswer a;
  if (SendAll(fd, raw) && seconds > 0) a = ReadAnswer(fd, seconds, start);
  close(fd);
  return a;
}

// The files a process has open.
size_t OpenFiles(pid_t pid) {
  std::error_code error;
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++n;
  return n;
}

struct Failing {
  const char* what;
  std::string raw;
  int status;  // the answer it must get; 0: any or none (it is not waited for)
};

std::vector<Failing> FailingRequests() {
  const std::string longTarget = "/" + std::string(6000, 't');
  return {
      {"a header past its limit (answered by the library)",
       "GET " + longTarget + " HTTP/1.1\r\nHost: s\r\nX-Fill: " + std::string(3000, 'f') + "\r\n\r\n", 431},
      {"a query of 300 items",
       "GET /?" +
           [] {
             std::string q;
             for (int i = 0; i < 300; ++i) q += "a&";
             return q;
           }() +
           std::string(4000, 'q') + " HTTP/1.1\r\nHost: s\r\n\r\n",
       0},
      {"a query of 2,000 empty items", "GET /?" + std::string(2000, '&') + " HTTP/1.1\r\nHost: s\r\n\r\n", 0},
      {"a request line of garbage", "\x01\x02 " + longTarget + " garbage\r\n\r\n", 0},
      {"HTTP/1.1 without Host", "GET " + longTarget + " HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"a bare line feed", "GET " + longTarget + " HTTP/1.1\nHost: s\n\n", 400},
      {"a NUL in a value", "GET " + longTarget + " HTTP/1.1\r\nHost: s\r\nX-A: a" + std::string(1, '\0') + "b\r\n\r\n",
       400},
      {"a header the client ends halfway", "GET " + longTarget + " HTTP/1.1\r\nHost: s\r\nX-Half: abc", 0},
      {"a body", "POST " + longTarget + " HTTP/1.1\r\nHost: s\r\nContent-Length: 5\r\n\r\nabcde", 405},
  };
}

TEST(Limits, FailingRequestsOfEveryKindLeaveTheServerAsLargeAsItWas) {
  auto server = Start({"--connections-per-address", "1000"});
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  const std::vector<Failing> kinds = FailingRequests();
  // Each kind answered as it must be.
  for (const Failing& f : kinds)
    if (f.status != 0) {
      EXPECT_EQ(Raw(kPlayer, port, f.raw).status, f.status) << f.what;
    }
  // Each kind from four clients at once, `rounds` times each.
  auto barrage = [&](int rounds) {
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
      clients.emplace_back([&, t] {
        const std::string from = "127.0.3." + std::to_string(t + 1);
        for (int i = 0; i < rounds; ++i)
          for (const Failing& f : kinds) (void)Raw(from, port, f.raw, f.status != 0 ? 60 : 0);
      });
    for (auto& c : clients) c.join();
  };
  const size_t files = OpenFiles(server->pid());
  // Requests the library cannot end wait for their deadline (ten seconds) with their places
  // taken; each measure is once they are all closed (a minute for a loaded machine).
  auto settled = [&] {
    const auto until = Clock::now() + std::chrono::minutes(1);
    while (OpenFiles(server->pid()) > files && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return OpenFiles(server->pid()) <= files;
  };
  // The server at work once, so that its pools and the allocator's are there before the measure.
  barrage(300);
  ASSERT_TRUE(settled()) << OpenFiles(server->pid()) << " files open, " << files << " before";
  const long before = ResidentKiB(server->pid());
  ASSERT_GT(before, 0);
  barrage(750);
  ASSERT_TRUE(settled()) << OpenFiles(server->pid()) << " files open, " << files << " before";
  EXPECT_EQ(Raw(kPlayer, port, "GET / HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n").status, 200);
  const long after = ResidentKiB(server->pid());
  std::printf("%zu kinds of failing request, 3,000 of each: resident %ld KiB before, %ld KiB after\n", kinds.size(),
              before, after);
  EXPECT_LT(after - before, 16 * 1024) << "the server grew by " << (after - before) << " KiB";
  EXPECT_TRUE(server->Running());
  // Under LeakSanitizer an object never freed fails the exit.
  const int status = server->Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << server->Output();
}

TEST(Limits, HeadersThatBreakTheRulesAreAnswered400) {
  auto server = Start({});
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string raw;
    int status;
  } cases[] = {
      {"a plain request", "GET / HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n", 200},
      {"HTTP/1.0 needs no Host", "GET / HTTP/1.0\r\n\r\n", 200},
      {"a tab in a value", "GET / HTTP/1.1\r\nHost: s\r\nX-A: a\tb\r\nConnection: close\r\n\r\n", 200},
      {"bytes above ASCII in a value", "GET / HTTP/1.1\r\nHost: s\r\nX-A: \xc3\xa9\r\nConnection: close\r\n\r\n", 200},
      {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"a NUL in a value", "GET / HTTP/1.1\r\nHost: s\r\nX-A: a" + nul + "b\r\nConnection: close\r\n\r\n", 400},
      {"an escape in a value", "GET / HTTP/1.1\r\nHost: s\r\nX-A: a\x1b[2Jb\r\nConnection: close\r\n\r\n", 400},
      {"DEL in a value", "GET / HTTP/1.1\r\nHost: s\r\nX-A: a\x7f\r\nConnection: close\r\n\r\n", 400},
      {"bare line feeds", "GET / HTTP/1.1\nHost: s\nConnection: close\n\n", 400},
      {"one bare line feed", "GET / HTTP/1.1\r\nHost: s\nConnection: close\r\n\r\n", 400},
      {"a bare carriage return", "GET / HTTP/1.1\r\nHost: s\rX-A: b\r\nConnection: close\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    const RawAnswer a = Raw(kPlayer, port, c.raw);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.head;
  }
  // On a kept-alive connection: the good request is answered, the bad one after it 400 and the
  // connection closed.
  const int fd = ConnectFrom(kPlayer, port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "GET / HTTP/1.1\r\nHost: s\r\n\r\n"));
  EXPECT_EQ(ReadAnswer(fd, 60, Clock::now()).status, 200);
  ASSERT_TRUE(SendAll(fd, "GET / HTTP/1.1\nHost: s\n\n"));
  const RawAnswer bad = ReadAnswer(fd, 60, Clock::now());
  EXPECT_EQ(bad.status, 400);
  EXPECT_TRUE(bad.closed || bad.Header("Connection") == "close") << bad.head;
  close(fd);
}

// The game's own client, 16 of them behind one address, with the default connection limits.
TEST(Limits, SixteenPlayersBehindOneAddressAreAllServed) {
  auto server = Start({"--tokens-per-minute", "0", "--database-timeout", "4000"});
  ASSERT_FALSE(server->base().empty());
  const auto file = std::filesystem::current_path() / "SixteenPlayersBehindOneAddressAreAllServed.db";
  // Each request may take a minute: on a loaded machine an answer later than the game's ten
  // seconds is slow, not turned away.
  const std::string run = std::string(BRINWICK_SCORES_LOAD) + " --server " + server->base() +
                          " --database sqlite:" + file.string() + " --clients 16 --submissions 3000 --timeout 60 2>&1";
  FILE* pipe = popen(run.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  std::printf("%s", out.c_str());
  // Every submission accepted; the only refusal allowed is a 503 from a database that took
  // longer than its deadline on a loaded machine (the game sends such a one again). None may
  // be a connection turned away.
  int accepted = -1, refused = -1, unavailable = -1, missing = -1, doubled = -1;
  long stored = -1;
  const size_t at = out.find("submissions 3000: ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "submissions 3000: accepted %d, refused %d (%d of them 503)", &accepted,
                        &refused, &unavailable),
            3)
      << out;
  const size_t line = out.find("  stored ");
  ASSERT_NE(line, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + line, "  stored %ld, accepted but missing %d, stored more than once %d", &stored,
                        &missing, &doubled),
            3)
      << out;
  EXPECT_EQ(refused, unavailable) << "connections refused:\n" << out;
  EXPECT_LE(refused, 30) << out;
  EXPECT_EQ(missing, 0) << out;
  EXPECT_EQ(doubled, 0) << out;
  EXPECT_GE(stored, accepted) << out;
  EXPECT_TRUE(status == 0 || refused > 0) << out;
}

TEST(Limits, PastItsShareAnAddressIsAnsweredNotClosedUnanswered) {
  // An address holds its 16 places with connections kept alive; none is cut by its deadline.
  auto server = Start({"--request-timeout", "3600"});
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  const std::string kept = "GET / HTTP/1.1\r\nHost: s\r\n\r\n";
  const std::string once = "GET / HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n";
  std::vector<int> held;
  for (int i = 0; i < 16; ++i) {
    const int fd = ConnectFrom(kPlayer, port);
    ASSERT_GE(fd, 0);
    held.push_back(fd);
    ASSERT_TRUE(SendAll(fd, kept));
    // Answered, so the server has counted it.
    const RawAnswer a = ReadAnswer(fd, 60, Clock::now());
    ASSERT_EQ(a.status, 200) << i << ": " << a.head;
    ASSERT_FALSE(a.closed) << i;
  }
  // A request on a connection past the share is answered: turned away with the time to come
  // again, never closed without a word (which would lose it), and never served beside the 16.
  for (int i = 0; i < 5; ++i) {
    const RawAnswer a = Raw(kPlayer, port, once);
    EXPECT_EQ(a.status, 503) << i << ": " << a.head << (a.closed ? "(closed)" : "");
    EXPECT_EQ(a.Header("Retry-After"), "1") << i << ": " << a.head;
  }
  // Another address has its own share.
  EXPECT_EQ(Raw("127.0.0.3", port, once).status, 200);
  // One past the share that sends nothing does not keep its place: the server closes it.
  const int silent = ConnectFrom(kPlayer, port);
  ASSERT_GE(silent, 0);
  pollfd p{silent, POLLIN, 0};
  char c;
  const int ready = poll(&p, 1, 120000);
  EXPECT_EQ(ready, 1) << "a connection past the share with no request was still open after two minutes";
  if (ready == 1) {
    EXPECT_LE(recv(silent, &c, 1, 0), 0);
  }
  close(silent);
  // Once one of the 16 closes, its place comes back; every request until then is answered.
  close(held.back());
  held.pop_back();
  RawAnswer a;
  int answers = 0;
  const auto until = Clock::now() + std::chrono::minutes(1);
  do {
    a = Raw(kPlayer, port, once);
    ASSERT_NE(a.status, 0) << "after " << answers << " answers: a request closed unanswered";
    ++answers;
  } while (a.status != 200 && Clock::now() < until);
  EXPECT_EQ(a.status, 200) << a.head;
  for (int fd : held) close(fd);
}

TEST(Limits, PastTheConnectionCapANewClientIsAnsweredAtOnce) {
  // Connections are never cut by their deadline here: without the answer past the cap, the
  // probe would wait for as long as the idle ones stay.
  auto server = Start({"--connections", "40", "--request-timeout", "3600", "--threads", "2"});
  ASSERT_FALSE(server->base().empty());
  const int port = server->port();
  const size_t files = OpenFiles(server->pid());
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(ConnectFrom("127.0.4." + std::to_string(i % 4 + 1), port));
    ASSERT_GE(idle.back(), 0);
  }
  // Taken by the server (not only by the kernel's queue); a minute for a loaded machine.
  const auto taken = Clock::now() + std::chrono::minutes(1);
  while (OpenFiles(server->pid()) < files + 40 && Clock::now() < taken)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(OpenFiles(server->pid()), files + 40)
      << "the server took " << OpenFiles(server->pid()) - files << " of the 40 connections in a minute";
  // The server has taken them all once a probe is turned away; a minute for a loaded machine.
  RawAnswer probe;
  const auto until = Clock::now() + std::chrono::minutes(1);
  while ((probe = Raw(kPlayer, port, "GET / HTTP/1.1\r\nHost: s\r\n\r\n", 60)).status != 503 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(probe.status, 503) << probe.head << "(the server has " << OpenFiles(server->pid()) - files
                               << " connections open)";
  EXPECT_EQ(probe.Header("Retry-After"), "1") << probe.head;
  std::printf("a probe past the cap of 40 connections: %d in %.1f ms\n", probe.status, probe.ms);
  // Spare places filled by idle connections too: a new one is still not left waiting (closed at
  // once, or answered 503 once a spare place is free again).
  std::vector<int> more;
  for (int i = 0; i < 40; ++i) more.push_back(ConnectFrom("127.0.5." + std::to_string(i % 4 + 1), port));
  for (int i = 0; i < 5; ++i) {
    const RawAnswer a = Raw(kPlayer, port, "GET / HTTP/1.1\r\nHost: s\r\n\r\n", 60);
    EXPECT_TRUE(a.status == 503 || (a.status == 0 && a.closed)) << i << ": " << a.status << " " << a.head;
  }
  for (int fd : more)
    if (fd >= 0) close(fd);
  // Once the idle ones go, the probe is served.
  for (int fd : idle) close(fd);
  int status = 0;
  const auto served = Clock::now() + std::chrono::minutes(1);
  while ((status = Raw(kPlayer, port, "GET / HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n").status) != 200 &&
         Clock::now() < served)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(status, 200);
}

}  // namespace
