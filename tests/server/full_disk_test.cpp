// brinwick-scores on SQLite on a file system that fills up under load: refusals while it is
// full, writes served again soon after room is made (without a restart), a log of a bounded
// size, and every submission answered as stored in the table once. The file system is a small
// tmpfs of the test's own, which needs root: without it the test is skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/web_scores.h"
#include "server/raw_http.h"
#include "server/scores_server.h"
#include "store.h"

namespace {

using namespace server_test;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Waits for `done` up to a minute; whether it came.
template <typename F>
bool WaitFor(F done) {
  const auto until = Clock::now() + std::chrono::minutes(1);
  while (!done() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class Tmpfs {
 public:
  explicit Tmpfs(const std::string& options) {
    char name[] = "/tmp/brinwick-full-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    dir_ = name;
    if (mount("tmpfs", name, "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      std::filesystem::remove(dir_);
      dir_.clear();
      return;
    }
    mounted_ = true;
  }
  ~Tmpfs() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) std::filesystem::remove(dir_);
  }
  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }
  const std::string& why() const { return why_; }

 private:
  std::string dir_, why_;
  bool mounted_ = false;
};

TEST(FullDisk, SqliteServesAgainOnceRoomIsMadeAndLosesNothingAcknowledged) {
  if (geteuid() != 0) GTEST_SKIP() << "a tmpfs of the test's own needs root";
  Tmpfs fs("size=8m");
  if (!fs.mounted()) GTEST_SKIP() << fs.why();
  const std::string db = fs.dir() + "/scores.db";
  ScoresServer server(BRINWICK_SCORES,
                      {"--port", "0", "--database", "sqlite:" + db, "--tokens-per-minute", "0", "--log-level", "error",
                       "--connections-per-address", "1000"},
                      true);
  ASSERT_FALSE(server.base().empty()) << server.Output();
  const int port = server.port();
  const int startLines = Lines(server.Output());

  // 16 clients, each submitting as the game does (a token, then the record), one after another.
  std::atomic<bool> stop{false};
  std::atomic<int> accepted{0}, unavailable{0}, other{0};
  std::atomic<int64_t> lastAcceptedMs{0};
  std::mutex mutex;
  std::vector<std::string> acknowledged;
  std::vector<std::thread> clients;
  for (int c = 0; c < 16; ++c)
    clients.emplace_back([&, c] {
      for (int n = 0; !stop; ++n) {
        const std::string add = "c" + std::to_string(c) + "n" + std::to_string(n);
        const RawAnswer version = Get("127.0.0.2", port, "/cgi/version.pl?version&prg=Brinwick");
        RawAnswer sent = version;
        if (version.status == 200) {
          std::string body = version.body;
          while (!body.empty() && body.back() == '\n') body.pop_back();
          const std::string record = brinwick::BuildScoreRecord("Full", n, brinwick::FifthField(body), add);
          sent = Get("127.0.0.2", port, "/cgi/version.pl?hs&prg=Brinwick&inf=" + brinwick::EncodeScoreRecord(record));
        }
        if (version.status == 200 && sent.status == 200) {
          ++accepted;
          lastAcceptedMs =
              std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.push_back(add);
        } else if (sent.status == 503) {
          ++unavailable;
        } else {
          ++other;
        }
      }
    });
  struct Join {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~Join() {
      stop = true;
      for (auto& t : threads) t.join();
    }
  } join{stop, clients};

  ASSERT_TRUE(WaitFor([&] { return accepted >= 100; })) << accepted << " accepted in a minute";
  // The disk filled up by other files of 256 KiB, to the last block.
  std::vector<std::string> fillers;
  const std::string block(4096, 'x');
  for (bool room = true; room;) {
    fillers.push_back(fs.dir() + "/filler" + std::to_string(fillers.size()));
    FILE* f = std::fopen(fillers.back().c_str(), "wb");
    if (f == nullptr) break;
    for (int i = 0; i < 64 && room; ++i)
      room = std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0;
    std::fclose(f);
  }
  const int refusedBefore = unavailable;
  ASSERT_TRUE(WaitFor([&] { return unavailable >= refusedBefore + 500; }))
      << "the full disk gave " << unavailable - refusedBefore << " refusals in a minute";
  // Under load on the full disk for a while.
  const int refusedFull = unavailable;
  ASSERT_TRUE(WaitFor([&] { return unavailable >= refusedFull + 2000; }));

  // A little room made: a megabyte, an eighth of the disk.
  for (int i = 0; i < 4; ++i) std::filesystem::remove(fillers[static_cast<size_t>(i)]);
  const auto freed = Clock::now();
  const int64_t freedMs = std::chrono::duration_cast<std::chrono::milliseconds>(freed.time_since_epoch()).count();
  const int acceptedAtFree = accepted;
  const bool served = WaitFor([&] { return lastAcceptedMs > freedMs && accepted >= acceptedAtFree + 1000; });
  const double took = Since(freed);
  EXPECT_TRUE(served) << accepted - acceptedAtFree << " writes served in a minute after room was made";
  stop = true;
  for (auto& t : clients) t.join();
  clients.clear();
  const std::string output = server.Output();
  const int logLines = Lines(output) - startLines;
  std::printf(
      "full disk: %d accepted, %d answered 503, %d other; writes again %.1f s after room was made; %d log lines\n",
      accepted.load(), unavailable.load(), other.load(), took, logLines);
  EXPECT_EQ(other, 0);
  EXPECT_LE(logLines, 1000) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
  ASSERT_EQ(server.Stop(), 0) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);

  // Every acknowledged submission is in the table, once.
  std::string error;
  auto store = scores::OpenStore("sqlite:" + db, &error);
  ASSERT_NE(store, nullptr) << error;
  const auto all = store->Top(1 << 30);
  ASSERT_TRUE(all.has_value());
  std::map<std::string, int> seen;
  for (const scores::Entry& e : *all) ++seen[e.add];
  int missing = 0, doubled = 0;
  for (const std::string& add : acknowledged) {
    missing += seen[add] == 0;
    doubled += seen[add] > 1;
  }
  EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged";
  EXPECT_EQ(doubled, 0);
}

}  // namespace
