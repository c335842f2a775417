// What the player keeps when things go wrong: a SIGTERM, SIGINT or SIGHUP in the middle of a game
// ends it as the exit dialog's Yes does (a replay that verifies and a whole Config.cfg); a first
// start on a full disk leaves no empty settings.ini and says what was not saved; a replay that
// could not be written is shown on the menu and written at exit once it can be.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/replay_file.h"
#include "common/replay_library.h"
#include "settings/options.h"
#include "settings/settings_file.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"
#include "shell/shell_program.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ReadFile;

fs::path CaseFolder(const std::string& suffix = "") {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::current_path() / (std::string(info->test_suite_name()) + "." + info->name() + suffix);
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  return dir;
}

// The runner started on `script` in `dir`, its standard output readable line by line; the file
// size limit `fileLimit` (bytes, -1 for none) stands for a full disk.
class RunningRunner {
 public:
  RunningRunner(const fs::path& dir, const std::string& script, const std::vector<std::string>& extra, long fileLimit) {
    const fs::path scriptFile = dir.string() + ".script";
    std::ofstream(scriptFile) << script;
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      // Standard error goes to the same pipe: a pipe knows no file size limit.
      dup2(1, 2);
      if (fileLimit >= 0) {
        // A write past the limit fails as on a full disk instead of ending the program.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      std::vector<std::string> args = {BRINWICK_HEADLESS, "-C", dir.string()};
      args.insert(args.end(), extra.begin(), extra.end());
      args.push_back(scriptFile.string());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(BRINWICK_HEADLESS, argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~RunningRunner() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && status_ == -2) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  RunningRunner(const RunningRunner&) = delete;
  RunningRunner& operator=(const RunningRunner&) = delete;

  // Reads output until a line holding `part` (true) or the end or two minutes (false).
  bool WaitForLine(const std::string& part) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < until) {
      const size_t at = seen_.find(part);
      if (at != std::string::npos && seen_.find('\n', at) != std::string::npos) return true;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen_.append(buffer, static_cast<size_t>(n));
    }
    return false;
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The exit status once the runner ended (two minutes at most), -1 when it did not exit by
  // itself (a signal ended it) or did not end.
  int Wait() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int raw = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  const std::string& Output() const { return seen_; }
  std::string Errors() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -2;
  std::string seen_;
};

// A game under way, then a long wait in which the signal comes: the script's last line, so that
// the program's end leaves no line unread.
const char* kGameScript =
    "seed 7\nkey Space\nwait 100\nkey Enter\nwait 2500\nhold Left\nwait 400\nrelease Left\nstate\n"
    "wait 1800000\n";

class EndSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalTest, InTheMiddleOfAGameLeavesAReplayThatVerifiesAndAWholeConfig) {
  const int signal = GetParam();
  const fs::path dir = CaseFolder(std::to_string(signal));
  brinwick::Settings settings;
  settings.PlayerName = "Kept";
  brinwick::HighScoreTable table;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) table[i] = {"P" + std::to_string(i), 5000 - 10 * i};
  shell_test::WriteConfigFile(dir, settings, table);
  const std::string config = ReadFile(dir / "Config.cfg");
  RunningRunner runner(dir, kGameScript, {"--record"}, -1);
  ASSERT_TRUE(runner.WaitForLine("screen=2")) << "the game did not start: " << runner.Output() << runner.Errors();
  // The file goes: only the write at the signal can bring it back.
  fs::remove(dir / "Config.cfg");
  runner.Signal(signal);
  EXPECT_EQ(runner.Wait(), 0) << runner.Errors();
  EXPECT_EQ(ReadFile(dir / "Config.cfg"), config) << "Config.cfg is not the whole file of the program's settings";
  const std::vector<fs::path> replays = brinwick::GameReplays(dir / brinwick::kReplayFolder);
  ASSERT_EQ(replays.size(), 1u) << runner.Errors();
  std::string bytes, error;
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  ASSERT_TRUE(brinwick::ReadReplayFile(replays[0], &bytes, &problem, &error)) << error;
  EXPECT_NE(bytes.find("\nend quit\n"), std::string::npos) << "the replay was not ended by the signal";
  const int raw = std::system(("'" BRINWICK_HEADLESS "' -C '" + dir.string() + "' --verify-replay '" +
                               replays[0].string() + "' >'" + dir.string() + ".verify' 2>&1")
                                  .c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(dir.string() + ".verify");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(p.param == SIGTERM ? "term" : p.param == SIGINT ? "int" : "hup");
                         });

// Nothing can be written (a file size limit of 0): the program starts, keeps the defaults, says
// on its menu what is not saved, and leaves no empty file for the next start to trust.
TEST(FullDisk, AtTheFirstStartLeavesNoEmptySettingsFile) {
  const fs::path dir = CaseFolder();
  RunningRunner runner(dir, "key Space\nwait 300\nstate\n", {}, 0);
  EXPECT_TRUE(runner.WaitForLine("unsaved=")) << runner.Errors();
  // The menu draws the lines of what was not saved (the runner's output holds the stderr too).
  EXPECT_EQ(runner.Wait(), 0) << runner.Errors();
  EXPECT_NE(runner.Output().find("screen=1 "), std::string::npos) << runner.Output();
  EXPECT_NE(runner.Output().find("unsaved=table,settings"), std::string::npos) << runner.Output();
  EXPECT_NE(runner.Errors().find("settings.ini: cannot be written"), std::string::npos) << runner.Errors();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Data"}) << "left behind: " << left.back();
  // With room again the next start writes the commented defaults and says nothing is unsaved.
  RunningRunner again(dir, "wait 300\nstate\n", {}, -1);
  EXPECT_TRUE(again.WaitForLine("unsaved=-")) << again.Output() << again.Errors();
  EXPECT_EQ(again.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / brinwick::kSettingsFileName), brinwick::DefaultSettingsText());
}

// The replays folder cannot be made (a file of that name is in the way): the game says so on
// the menu, and the replay is written at exit once the way is free.
TEST(UnsavedReplay, IsShownOnTheMenuAndWrittenAtExit) {
  shell_test::ShellProgram p;
  p.state.RecordReplays = true;
  std::ofstream(p.folder / brinwick::kReplayFolder) << "in the way";
  p.Keys({plat::kScanEnter});  // Start game
  ASSERT_EQ(p.state.ScreenState, brinwick::ScreenGame);
  // Past the level's opening, into play.
  for (int i = 0; i < 600 && !(p.state.CurrentGame && p.state.CurrentGame->Phase == brinwick::PhasePlaying); ++i)
    p.backend.RunFor(100);
  ASSERT_EQ(p.state.CurrentGame->Phase, brinwick::PhasePlaying);
  // Leave the game: Escape, then Yes; the game ends and hands over to the menu.
  p.Keys({plat::kScanEscape});
  p.Keys({plat::kScanLeft, plat::kScanEnter});
  for (int i = 0; i < 600 && p.state.ScreenState == brinwick::ScreenGame; ++i) p.backend.RunFor(100);
  ASSERT_NE(p.state.ScreenState, brinwick::ScreenGame);
  EXPECT_NE(p.state.ReplayUnsaved.find("A replay could not be saved"), std::string::npos) << p.state.ReplayUnsaved;
  fs::remove(p.folder / brinwick::kReplayFolder);
  p.form.reset();
  const std::vector<fs::path> replays = brinwick::GameReplays(p.folder / brinwick::kReplayFolder);
  EXPECT_EQ(replays.size(), 1u) << "the replay was not written at exit";
  EXPECT_TRUE(p.state.ReplayUnsaved.empty()) << p.state.ReplayUnsaved;
}

// --verify-replay and --replay's reader on files that are no replay: each is refused with exit
// status 2 and a message, at once and without the program's memory growing (a 1 GiB sparse
// file read whole would take more than a gigabyte).
TEST(BadReplayFile, IsRefusedByTheVerifierWithoutWaitingOrGrowing) {
  const fs::path dir = CaseFolder();
  const fs::path pipe = dir / "pipe.replay";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(dir / "folder.replay");
  const fs::path sparse = dir / "sparse.replay";
  std::ofstream(sparse) << "brinwick-replay 1\nbody 1073741000\n\n";
  fs::resize_file(sparse, 1ull << 30);
  const fs::path cut = dir / "cut.replay";
  std::ofstream(cut) << "brinwick-replay 1\nversion 1\nbody 900\ncrc32 00000000\n\nshort";
  struct Case {
    fs::path file;
    const char* message;
  };
  const Case cases[] = {{"/dev/zero", "not a file"},
                        {pipe, "not a file"},
                        {dir / "folder.replay", "is a folder"},
                        {sparse, "more than a replay holds"},
                        {cut, "the header says"}};
  for (const Case& c : cases) {
    const fs::path out = dir.string() + ".verify";
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      execl(BRINWICK_HEADLESS, BRINWICK_HEADLESS, "-C", dir.c_str(), "--verify-replay", c.file.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int raw = 0;
    rusage usage{};
    bool ended = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
         !ended && std::chrono::steady_clock::now() < until;) {
      ended = wait4(pid, &raw, WNOHANG, &usage) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(ended) << c.file << ": the verifier did not end within a minute";
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << c.file << ": " << ReadFile(out);
    EXPECT_NE(ReadFile(out).find(c.message), std::string::npos) << c.file << ": " << ReadFile(out);
    // Peak resident size in kilobytes; the sanitizers' own share included.
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << c.file << ": the verifier grew to " << usage.ru_maxrss << " KB";
  }
}

}  // namespace
