// The player's files read safely: a device, a named pipe, a folder, a huge sparse file and a
// truncated header are each refused with a message, without waiting on them and without memory
// growing; a write that fails leaves nothing under the file's name.
#include "common/player_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "common/replay_library.h"

namespace brinwick {
namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The process's peak resident size, in kilobytes.
long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Runs `read` on a thread of its own and waits for it a minute at most: a read that blocks on a
// pipe or never ends on a device fails the test instead of hanging it.
template <typename Read>
bool Finishes(Read read, bool* result) {
  auto task = std::make_shared<std::packaged_task<bool()>>(read);
  std::future<bool> done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return false;
  *result = done.get();
  return true;
}

// Every kind of file that is no replay or settings file, made in `dir`; the path to read.
struct BadFile {
  const char* name;
  std::function<fs::path(const fs::path& dir)> make;
  const char* message;  // a part of the refusal
};

std::string ValidHeaderWithBody(uint64_t body) {
  return "brinwick-replay 1\nversion 1.0.0\ndate 2026-01-01 00:00:00\nseed 1\ndraws 0\nframes 1\nscore 0\nlevel 1\n"
         "end menu\nraw 10\nbody " +
         std::to_string(body) + "\ncrc32 00000000\n\n";
}

const BadFile kBadFiles[] = {
    {"device", [](const fs::path&) { return fs::path("/dev/zero"); }, "not a file"},
    {"pipe",
     [](const fs::path& dir) {
       const fs::path p = dir / "pipe";
       mkfifo(p.c_str(), 0600);
       return p;
     },
     "not a file"},
    {"folder",
     [](const fs::path& dir) {
       fs::create_directories(dir / "folder");
       return dir / "folder";
     },
     "is a folder"},
    {"sparse",
     [](const fs::path& dir) {
       // 1 GiB that takes no room on the disk; it starts as a replay does.
       const fs::path p = dir / "sparse";
       std::ofstream(p) << ValidHeaderWithBody(1ull << 30);
       fs::resize_file(p, 1ull << 30);
       return p;
     },
     "bytes"},
    {"truncated",
     [](const fs::path& dir) {
       // The header announces a body of 5000 bytes; 10 are there.
       const fs::path p = dir / "truncated";
       std::ofstream(p) << ValidHeaderWithBody(5000) << "0123456789";
       return p;
     },
     "the header says"},
    {"headless",
     [](const fs::path& dir) {
       // A header that never ends.
       const fs::path p = dir / "endless";
       std::ofstream out(p);
       out << "brinwick-replay 1\n";
       for (int i = 0; i < 2000; ++i) out << "x 1\n";
       return p;
     },
     "no end"},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, IsRefusedAsAReplayWithoutWaitingOrGrowing) {
  const BadFile& c = GetParam();
  const fs::path path = c.make(Folder(std::string("bad.") + c.name));
  const long before = PeakKb();
  std::string bytes, error;
  ReplayProblem problem = ReplayProblem::None;
  bool read = true;
  ASSERT_TRUE(Finishes([&] { return ReadReplayFile(path, &bytes, &problem, &error); }, &read))
      << c.name << ": the read did not end within a minute";
  EXPECT_FALSE(read) << c.name;
  EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  EXPECT_NE(problem, ReplayProblem::None);
  EXPECT_TRUE(bytes.empty());
  // A read of the whole would have taken hundreds of megabytes (or grown without end).
  EXPECT_LT(PeakKb() - before, 32 * 1024) << c.name << ": the peak grew by " << (PeakKb() - before) << " KB";
}

// The same files as a settings file, whose ceiling is far above any real one: refused but for
// the two small regular ones, which are read as they are.
TEST_P(BadFileTest, IsReadAsAPlainFileOnlyWhenItIsASmallRegularFile) {
  const BadFile& c = GetParam();
  const fs::path path = c.make(Folder(std::string("plain.") + c.name));
  const long before = PeakKb();
  std::string bytes, error;
  bool read = true;
  ASSERT_TRUE(Finishes([&] { return ReadRegularFile(path, 1u << 20, &bytes, &error); }, &read)) << c.name;
  const bool small = fs::is_regular_file(path) && fs::file_size(path) <= (1u << 20);
  EXPECT_EQ(read, small) << c.name << ": " << error;
  if (small) EXPECT_EQ(bytes.size(), fs::file_size(path));
  else EXPECT_FALSE(error.empty());
  EXPECT_LT(PeakKb() - before, 32 * 1024) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

TEST(PlayerFiles, AReplayWhoseSizeAgreesWithItsHeaderIsReadWhole) {
  const fs::path dir = Folder("whole");
  const std::string text = ValidHeaderWithBody(10) + "0123456789";
  std::ofstream(dir / "r") << text;
  std::string bytes, error;
  ReplayProblem problem = ReplayProblem::None;
  ASSERT_TRUE(ReadReplayFile(dir / "r", &bytes, &problem, &error)) << error;
  EXPECT_EQ(bytes, text);
  // One byte more than announced is damage too.
  std::ofstream(dir / "r", std::ios::app) << "!";
  EXPECT_FALSE(ReadReplayFile(dir / "r", &bytes, &problem, &error));
  EXPECT_EQ(problem, ReplayProblem::Damaged);
}

// A write that cannot finish (the file size limit stands for a full disk here) leaves neither
// the file nor a temporary one; a write without replacing never touches a file already there.
TEST(PlayerFiles, AFailedWriteLeavesNothingUnderTheName) {
  const fs::path dir = Folder("write");
  std::string error;
  ASSERT_TRUE(WriteFileWhole(dir / "kept", "old", true, &error)) << error;
  bool exists = false;
  EXPECT_FALSE(WriteFileWhole(dir / "kept", "new", false, &error, &exists));
  EXPECT_TRUE(exists);
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(dir / "kept", 100, &bytes, &error));
  EXPECT_EQ(bytes, "old");

  const pid_t child = fork();
  if (child == 0) {
    // A limit of 10 bytes: the write of 100 fails part way, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string e;
    const bool wrote = WriteFileWhole(dir / "fresh", std::string(100, 'x'), false, &e);
    const bool replaced = WriteFileWhole(dir / "kept", std::string(100, 'y'), true, &e);
    _exit(wrote || replaced ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write past the limit was reported done";
  EXPECT_FALSE(fs::exists(dir / "fresh"));
  ASSERT_TRUE(ReadRegularFile(dir / "kept", 100, &bytes, &error));
  EXPECT_EQ(bytes, "old");
  size_t files = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++files;
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

TEST(PlayerFiles, LongTextsAreCutWithoutSplittingACharacter) {
  EXPECT_EQ(Shortened("short", 10), "short");
  EXPECT_EQ(Shortened(std::string(1000, 'a'), 10), "aaaaaaa...");
  // "é" is two bytes; a cut after its first byte backs off to before it.
  EXPECT_EQ(Shortened("aaaaaa\xC3\xA9zzzz", 10), "aaaaaa...");
}

}  // namespace
}  // namespace brinwick
