// The command line: which arguments play, answer or fail, and what the real executable does with
// them when no display can be reached.
#include "app/command_line.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brinwick {
namespace {

// Checks the command line at three levels. Table-driven cases feed argument lists to
// ParseCommandLine, hand-made CommandLine values go through AnswerCommandLine into temporary
// files, and the built executable runs in a child process whose status and output are captured.
// The last level also asks ldd which libraries the executable links. The parser and answer tests
// start no process, so a failure there points at the function itself.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  CommandAction action;
  const char* problem;  // a part of the problem's text, for errors
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheAction) {
  const ParseCase& c = GetParam();
  // The first entry stands for the program name, as in main, so the case with no arguments still
  // passes a count of 1.
  std::vector<const char*> argv = {"brinwick"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.action, c.action);
  if (c.action == CommandAction::Error) {
    EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
  } else {
    EXPECT_TRUE(line.problem.empty());
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The order cases pin two rules: help wins over an earlier version option, and an
// error wins whether it comes before or after a valid option.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(ParseCase{"none", {}, CommandAction::Play, ""},
                      ParseCase{"help", {"--help"}, CommandAction::Help, ""},
                      ParseCase{"short_help", {"-h"}, CommandAction::Help, ""},
                      ParseCase{"version", {"--version"}, CommandAction::Version, ""},
                      ParseCase{"help_beats_version", {"--version", "--help"}, CommandAction::Help, ""},
                      ParseCase{
                          "unknown_long", {"--full-screen"}, CommandAction::Error, "unknown option '--full-screen'"},
                      ParseCase{"replay_without_file", {"--replay"}, CommandAction::Error, "--replay needs a file"},
                      ParseCase{"replay_empty_file", {"--replay", ""}, CommandAction::Error, "--replay needs a file"},
                      ParseCase{"start_options",
                                {"--fullscreen", "--no-music", "--no-sound", "--replay", "a.replay"},
                                CommandAction::Play,
                                ""},
                      ParseCase{"unknown_short", {"-v"}, CommandAction::Error, "unknown option '-v'"},
                      ParseCase{"near_miss", {"--versions"}, CommandAction::Error, "'--versions'"},
                      ParseCase{"stray_word", {"level3"}, CommandAction::Error, "unexpected argument 'level3'"},
                      ParseCase{"lone_dash", {"-"}, CommandAction::Error, "unexpected argument '-'"},
                      ParseCase{"empty", {""}, CommandAction::Error, "unexpected argument ''"},
                      ParseCase{"error_after_help", {"--help", "--bogus"}, CommandAction::Error, "'--bogus'"},
                      ParseCase{"error_before_version", {"--bogus", "--version"}, CommandAction::Error, "'--bogus'"}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// What each start option sets, the last display choice winning.
TEST(ParseTest, StartOptionsHoldForThisStart) {
  // An empty windowed means that no display option was given, which differs from false, the full
  // screen choice.
  struct Case {
    std::vector<const char*> args;
    std::optional<bool> windowed;
    bool noMusic, noSound;
    const char* replay;
  };
  // The replay option takes the next word as its file even when it looks like an option, so in the
  // seventh row windowed stays empty. In the last row the word after the file is parsed as an
  // option again.
  const Case cases[] = {
      {{}, std::nullopt, false, false, ""},
      {{"--fullscreen"}, false, false, false, ""},
      {{"--window"}, true, false, false, ""},
      {{"--window", "--fullscreen"}, false, false, false, ""},
      {{"--no-music"}, std::nullopt, true, false, ""},
      {{"--no-sound"}, std::nullopt, false, true, ""},
      {{"--replay", "--window"}, std::nullopt, false, false, "--window"},
      {{"--no-sound", "--replay", "games/a.replay", "--window"}, true, false, true, "games/a.replay"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"brinwick"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // All rows run in one test, so the joined arguments tell which row failed.
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(line.action, CommandAction::Play) << shown;
    EXPECT_EQ(line.windowed, c.windowed) << shown;
    EXPECT_EQ(line.noMusic, c.noMusic) << shown;
    EXPECT_EQ(line.noSound, c.noSound) << shown;
    EXPECT_EQ(line.replay, c.replay) << shown;
  }
}

// Builds the parsed result by hand, so the answer tests do not depend on the parser.
CommandLine Line(CommandAction action, const char* problem) {
  CommandLine line;
  line.action = action;
  line.problem = problem;
  return line;
}

// The stream stands at its end after the writes, so it is rewound first; C also requires a
// repositioning or a flush between writing and reading the same stream.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

TEST(AnswerTest, HelpAndVersionGoToOutAndSucceed) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  EXPECT_EQ(AnswerCommandLine(Line(CommandAction::Help, ""), out, err), 0);
  EXPECT_EQ(AnswerCommandLine(Line(CommandAction::Version, ""), out, err), 0);
  // Both answers went to the same file, so the expected text is the two joined in the order of the
  // calls.
  EXPECT_EQ(ReadAll(out), HelpText() + VersionText());
  EXPECT_EQ(ReadAll(err), "");
  std::fclose(out);
  std::fclose(err);
}

TEST(AnswerTest, AnErrorGoesToErrWithStatusTwo) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  EXPECT_EQ(AnswerCommandLine(Line(CommandAction::Error, "unknown option '--x'"), out, err), 2);
  EXPECT_EQ(ReadAll(out), "");
  EXPECT_EQ(ReadAll(err), "brinwick: unknown option '--x'\nTry 'brinwick --help' for more information.\n");
  std::fclose(out);
  std::fclose(err);
}

TEST(AnswerTest, AnOutputThatCannotBeWrittenIsAFailure) {
  // On Linux this device opens normally and fails every write for lack of space. A short answer
  // can sit in the stdio buffer, so the failure may not show until a flush.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(err);
  EXPECT_EQ(AnswerCommandLine(Line(CommandAction::Help, ""), full, err), 1);
  EXPECT_NE(ReadAll(err).find("cannot write the answer"), std::string::npos);
  std::fclose(full);
  std::fclose(err);
}

TEST(HelpTextTest, NamesEveryOptionAndTheFiles) {
  const std::string help = HelpText();
  // The comma after the short option matters: without it the search would already succeed inside
  // "--help".
  for (const char* word :
       {"--help", "-h,", "--version", "Data/Data.pp", "sound/", "Config.cfg", "XDG_DATA_HOME", "BRINWICK_SCORE_SERVER"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// The real executable, run in an empty folder with no display at all.
struct GameRun {
  // Stays -1 when the fork fails or the child is ended by a signal, which matches no status the
  // tests expect.
  int status = -1;
  std::string out, err;
};

GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  const std::filesystem::path outFile = dir / "out.txt", errFile = dir / "err.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit leaves the child without flushing stdio buffers copied from the test process or
    // running its exit handlers. The codes 126 and 127 reach the parent as a status and fail the
    // test there.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // Opened after the change of folder, so dir must be absolute or the child would write
    // elsewhere than the parent reads; SetUp builds it from the current path.
    const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) ::_exit(126);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv = {const_cast<char*>(BRINWICK_EXECUTABLE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(BRINWICK_EXECUTABLE, argv.data());
    ::_exit(127);
  }
  GameRun run;
  int ws = 0;
  // Waiting also ensures that the child has finished writing before the files are read.
  if (pid > 0 && ::waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) run.status = WEXITSTATUS(ws);
  std::stringstream o, e;
  // Inserting an empty file sets the fail bit on the string stream, so output and errors each get
  // their own; str() still gives an empty string.
  o << std::ifstream(outFile).rdbuf();
  e << std::ifstream(errFile).rdbuf();
  run.out = o.str();
  run.err = e.str();
  // Removed before the caller looks at the folder, so whatever is left there was made by the game.
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = std::filesystem::current_path() / ("run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Answers leave the folder as they found it: no Config.cfg, nothing else.
  void ExpectFolderEmpty() { EXPECT_TRUE(std::filesystem::is_empty(dir_)); }
  std::filesystem::path dir_;
};

TEST_F(ExecutableTest, HelpAnswersWithoutADisplay) {
  for (const char* opt : {"--help", "-h"}) {
    const GameRun run = RunGame({opt}, dir_);
    EXPECT_EQ(run.status, 0) << opt << ": " << run.err;
    EXPECT_EQ(run.out, HelpText()) << opt;
    EXPECT_EQ(run.err, "") << opt;
    ExpectFolderEmpty();
  }
}

TEST_F(ExecutableTest, VersionAnswersWithoutADisplay) {
  const GameRun run = RunGame({"--version"}, dir_);
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared with the macro and not with VersionText(), so a wrong version in that function is
  // noticed.
  EXPECT_EQ(run.out, std::string("brinwick ") + BRINWICK_VERSION_EXPECTED + "\n");
  EXPECT_EQ(run.err, "");
  ExpectFolderEmpty();
}

TEST_F(ExecutableTest, AnUnknownOptionIsStatusTwo) {
  // Begins with the accepted "--window", so this also shows that an option must match as a whole.
  const GameRun run = RunGame({"--windowed"}, dir_);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "brinwick: unknown option '--windowed'\nTry 'brinwick --help' for more information.\n");
  ExpectFolderEmpty();
}

TEST_F(ExecutableTest, NoArgumentsAndNoDisplayFailsWithTheReason) {
  // Not an answer: the game tries to start, finds no display and says so.
  const GameRun run = RunGame({}, dir_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("brinwick: "), std::string::npos) << run.err;
}

// libcurl (and the thirty-odd libraries it brings) is loaded at the first score sent, not
// linked: the start loads none of it.
TEST_F(ExecutableTest, TheStartLinksNoHttpLibrary) {
  // The quotes keep a path with spaces in one piece, and the redirection brings ldd's own error
  // messages into the listing. ldd also lists indirect dependencies, so libcurl pulled in by
  // another linked library would be found too.
  const std::string command = std::string("ldd '") + BRINWICK_EXECUTABLE + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char chunk[4096];
  // Reads to the end before pclose, so that ldd is not cut off while still writing and its exit
  // status can be relied on.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) listing.append(chunk, n);
  ASSERT_EQ(pclose(pipe), 0) << listing;
  // The listing is real: the display's library is there.
  EXPECT_NE(listing.find("libSDL2"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("libcurl"), std::string::npos) << listing;
}

}  // namespace
}  // namespace brinwick
