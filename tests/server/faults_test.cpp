// The score service when its database fails: a read-only file at start, a disk that fills up
// and empties again, a PostgreSQL server stopped and started. Every submission answered as
// stored is in the table afterwards, a failure is a 503 with a line on stderr, and the service
// serves again once the database is back.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "online/web_scores.h"
#include "server/postgres_instance.h"
#include "service.h"
#include "store.h"

namespace {

namespace fs = std::filesystem;
using brinwick::BuildScoreRecord;
using brinwick::EncodeScoreRecord;

std::string NewFolder() {
  std::string pattern = (fs::temp_directory_path() / "brinwick-faults-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A tmpfs of its own (root only): a disk that can be filled, or made read-only while nothing
// on it is open for writing.
class SmallDisk {
 public:
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  // Empty when mounted, else why not.
  std::string Mount(size_t bytes) {
    if (geteuid() != 0) return "mounting a small tmpfs needs root";
    dir_ = NewFolder();
    if (dir_.empty()) return "no temporary folder";
    options_ = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) != 0)
      return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    mounted_ = true;
    return {};
  }
  bool ReadOnly(bool on) {
    return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0),
                 options_.c_str()) == 0;
  }
  // Writes one file until the disk takes no more; true when it ended full.
  bool Fill() {
    std::FILE* f = std::fopen((dir_ + "/filler").c_str(), "wb");
    if (f == nullptr) return false;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(f);
    return full;
  }
  void Free() { fs::remove(dir_ + "/filler"); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_, options_;
  bool mounted_ = false;
};

// The game's two requests against a service, counting what each submission got.
struct Player {
  explicit Player(scores::Store& store)
      : service(store, scores::ServiceOptions{0}, [] { return int64_t{1'800'000'000}; }) {}

  // A fresh token, or empty with `status` set when the version query was refused.
  std::string Token(int* status) {
    const scores::Response r = service.Handle({"GET", "/cgi/version.pl?version&prg=Brinwick", "127.0.0.1"});
    *status = r.status;
    std::string body = r.body;
    while (!body.empty() && body.back() == '\n') body.pop_back();
    return r.status == 200 ? brinwick::FifthField(body) : std::string();
  }
  // Sends entry number n with `token`; its add field is "n<number>".
  int Send(const std::string& token, int n) {
    const std::string inf = EncodeScoreRecord(BuildScoreRecord("Ace", n, token, "n" + std::to_string(n)));
    const int status = service.Handle({"GET", "/cgi/version.pl?hs&prg=Brinwick&inf=" + inf, "127.0.0.1"}).status;
    if (status == 200) accepted.insert("n" + std::to_string(n));
    return status;
  }
  // Both requests; the status of the first refused one, else the submission's.
  int Play(int n) {
    int status = 0;
    const std::string token = Token(&status);
    return status == 200 ? Send(token, n) : status;
  }
  std::set<std::string> Stored(scores::Store& store) {
    std::set<std::string> adds;
    const std::optional<std::vector<scores::Entry>> top = store.Top(100000);
    if (top)
      for (const scores::Entry& e : *top) adds.insert(e.add);
    return adds;
  }

  scores::Service service;
  std::set<std::string> accepted;
};

TEST(StoreFaults, AReadOnlyDatabaseIsRefusedAtStartWithTheReason) {
  SmallDisk disk;
  std::string folder;
  const bool root = geteuid() == 0;
  if (root) {
    // Root writes a file of mode 0444 anyway: the read-only case is a read-only file system.
    const std::string why = disk.Mount(1 << 20);
    if (!why.empty()) GTEST_SKIP() << why;
    folder = disk.dir();
  } else {
    folder = NewFolder();
    ASSERT_FALSE(folder.empty());
  }
  const std::string url = "sqlite:" + folder + "/scores.db";
  std::string error;
  {
    auto store = scores::OpenStore(url, &error);
    ASSERT_NE(store, nullptr) << error;
    Player player(*store);
    ASSERT_EQ(player.Play(1), 200);
  }
  if (root) {
    ASSERT_TRUE(disk.ReadOnly(true)) << std::strerror(errno);
  } else {
    fs::permissions(folder + "/scores.db", fs::perms::owner_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  error.clear();
  EXPECT_EQ(scores::OpenStore(url, &error), nullptr);
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;

  if (root) {
    ASSERT_TRUE(disk.ReadOnly(false));
  } else {
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(folder + "/scores.db", fs::perms::owner_read | fs::perms::owner_write);
  }
  auto store = scores::OpenStore(url, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->EntryCount(), 1) << "the entry stored before";
  if (!root) fs::remove_all(folder);
}

TEST(StoreFaults, AFullDiskRefusesWithoutLosingOrFakingAnEntryAndServesWhenThereIsRoom) {
  SmallDisk disk;
  const std::string why = disk.Mount(512 << 10);
  if (!why.empty()) GTEST_SKIP() << why;
  std::string error;
  auto store = scores::OpenStore("sqlite:" + disk.dir() + "/scores.db", &error);
  ASSERT_NE(store, nullptr) << error;
  Player player(*store);
  int n = 0;
  for (; n < 5; ++n) ASSERT_EQ(player.Play(n), 200);

  ASSERT_TRUE(disk.Fill());
  testing::internal::CaptureStderr();
  // The WAL may still have room of its own for some entries; those are stored for real.
  int refused = 0;
  for (int tries = 0; tries < 5000 && refused < 20; ++tries, ++n) {
    const int status = player.Play(n);
    ASSERT_TRUE(status == 200 || status == 503) << status;
    refused += status == 503;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused, 20) << "the full disk never showed";
  EXPECT_NE(log.find("brinwick-scores: cannot "), std::string::npos) << log;
  EXPECT_NE(log.find("full"), std::string::npos) << log;

  disk.Free();
  EXPECT_EQ(player.Play(n++), 200) << "room again";
  EXPECT_EQ(player.Play(n++), 200);
  EXPECT_EQ(player.Stored(*store), player.accepted) << "exactly the entries answered as stored";
}

TEST(StoreFaults, PostgresStoppedAndStartedAgainIsServedAgainWithNothingLost) {
  server_test::PostgresInstance pg;
  const std::string started = pg.Start();
  ASSERT_TRUE(started.empty()) << started;
  const std::string url = pg.NewDatabase();
  ASSERT_FALSE(url.empty());
  std::string error;
  auto store = scores::OpenStore(url, &error);
  ASSERT_NE(store, nullptr) << error;
  Player player(*store);
  ASSERT_EQ(player.Play(1), 200);
  int status = 0;
  const std::string early = player.Token(&status);
  ASSERT_EQ(status, 200);

  ASSERT_TRUE(pg.Halt());
  testing::internal::CaptureStderr();
  EXPECT_EQ(player.Play(2), 503);
  EXPECT_EQ(player.Send(early, 3), 503);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("brinwick-scores: cannot issue a token: "), std::string::npos) << log;
  EXPECT_NE(log.find("brinwick-scores: cannot store an entry: "), std::string::npos) << log;
  EXPECT_EQ(player.service.Handle({"GET", "/cgi/version.pl?prg=Brinwick&show&type=0", "::1"}).status, 503)
      << "no table rather than an empty one";

  ASSERT_TRUE(pg.Resume());
  // The first requests after the restart find every pooled connection broken and make it again.
  EXPECT_EQ(player.Send(early, 3), 200) << "the token issued before the stop is still good";
  for (int i = 4; i < 12; ++i) EXPECT_EQ(player.Play(i), 200) << i;
  EXPECT_EQ(player.Stored(*store), player.accepted);
  EXPECT_EQ(store->EntryCount(), 10);
}

}  // namespace
