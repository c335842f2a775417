// Config.cfg: first start, flags, masked texts, damaged and unreadable files, failed writes,
// and the insertion of new high scores.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "settings/options.h"

namespace {

// prefix followed by the number (built by appending: GCC 12 misreads "literal" + string at -O2).
std::string Numbered(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

using namespace brinwick;
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

HighScoreTable DefaultTable() {
  HighScoreTable t;
  ResetHighScores(t);
  return t;
}

struct OptionsTest : testing::Test {
  fs::path dir;
  fs::path config;
  Settings settings;
  HighScoreTable table;

  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    config = dir / kConfigFileName;
  }
};

TEST_F(OptionsTest, FirstStartWritesTheDefaultFileAndReadsItBack) {
  settings.PlayerName = "";
  EXPECT_EQ(ReadConfig(config, settings, table), ConfigRead::Created);
  const Bytes b = ReadBytes(config);
  ASSERT_EQ(b.size(), 144u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 0);
  const std::string anonymous = "Anonymous";
  const uint8_t mask = b[5] ^ static_cast<uint8_t>('A');
  EXPECT_NE(mask, 0) << "texts are stored masked";
  for (int i = 0; i < 10; ++i) {
    const size_t at = 4 + 14 * static_cast<size_t>(i);
    ASSERT_EQ(b[at], 9) << i;
    for (size_t c = 0; c < 9; ++c) EXPECT_EQ(b[at + 1 + c] ^ mask, static_cast<uint8_t>(anonymous[c])) << i;
    const int32_t score =
        static_cast<int32_t>(b[at + 10] | b[at + 11] << 8 | b[at + 12] << 16 | static_cast<uint32_t>(b[at + 13]) << 24);
    EXPECT_EQ(score, 1000 - 100 * i);
  }
  EXPECT_EQ(table, DefaultTable());
  EXPECT_TRUE(settings.Windowed && settings.MusicOn && settings.SoundOn);
  EXPECT_EQ(settings.PlayerName, "");
}

struct FlagCase {
  uint8_t windowed, music, sound;  // bytes in file order
  bool readWindowed, readMusic, readSound;
};

class Flags : public OptionsTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(Flags, OnlyOneIsTrueAndTheyAreWrittenBackAsZeroOrOne) {
  const FlagCase c = GetParam();
  Bytes b = EncodeConfig(Settings{}, DefaultTable());
  b[0] = c.windowed, b[1] = c.music, b[2] = c.sound;
  WriteBytes(config, b);
  EXPECT_EQ(ReadConfig(config, settings, table), ConfigRead::Whole);
  EXPECT_EQ(settings.Windowed, c.readWindowed);
  EXPECT_EQ(settings.MusicOn, c.readMusic);
  EXPECT_EQ(settings.SoundOn, c.readSound);
  ASSERT_TRUE(WriteConfig(config, settings, table));
  const Bytes after = ReadBytes(config);
  EXPECT_EQ(after[0], c.readWindowed ? 1 : 0);
  EXPECT_EQ(after[1], c.readMusic ? 1 : 0);
  EXPECT_EQ(after[2], c.readSound ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Options, Flags,
                         testing::Values(FlagCase{2, 1, 1, false, true, true}, FlagCase{1, 0, 1, true, false, true},
                                         FlagCase{1, 1, 0, true, true, false},
                                         FlagCase{0, 255, 2, false, false, false}));

TEST_F(OptionsTest, EverythingSurvivesAWriteAndARead) {
  std::string longName(300, 'Q');
  longName[0] = '\xE9';
  HighScoreTable t;
  for (int i = 0; i < 10; ++i) t[i] = {i == 3 ? std::string() : Numbered("P", i), i == 9 ? INT32_MIN : 70000 - i};
  t[0].Name = longName;
  Settings s{.Windowed = false, .SoundOn = false, .MusicOn = true, .PlayerName = "ACE"};
  ASSERT_TRUE(WriteConfig(config, s, t));
  Bytes b = ReadBytes(config);
  b.insert(b.end(), {7, 7, 7});  // leftovers after the tenth entry are ignored
  WriteBytes(config, b);
  EXPECT_EQ(ReadConfig(config, settings, table), ConfigRead::Whole);
  EXPECT_EQ(settings.Windowed, false);
  EXPECT_EQ(settings.MusicOn, true);
  EXPECT_EQ(settings.SoundOn, false);
  EXPECT_EQ(settings.PlayerName, "ACE");
  t[0].Name.resize(255);  // the longest text the format holds
  EXPECT_EQ(table, t);
}

TEST_F(OptionsTest, TheNameReachesTheFileOnlyAtTheNextWrite) {
  ReadConfig(config, settings, table);
  settings.PlayerName = "BOB";
  Settings fresh;
  HighScoreTable read;
  ReadConfig(config, fresh, read);
  EXPECT_EQ(fresh.PlayerName, "");
  ASSERT_TRUE(WriteConfig(config, settings, table));
  ReadConfig(config, fresh, read);
  EXPECT_EQ(fresh.PlayerName, "BOB");
}

// The source of the damaged files: every field distinct from the initial values.
Bytes Distinct() {
  HighScoreTable t;
  for (int i = 0; i < 10; ++i) t[i] = {Numbered("Z", i), 5000 - i};
  return EncodeConfig(Settings{false, false, false, "PILOT"}, t);  // texts: name 1+5, entries 1+2+4
}

struct DamageCase {
  const char* what;
  std::function<Bytes()> make;
  int flagsWhole;  // 0..3, in file order
  bool nameWhole;
  int entriesWhole;  // ranks read whole, from rank 1
};

class Damaged : public OptionsTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(Damaged, KeepsWhatWasWholeAndLeavesTheFileAlone) {
  const DamageCase& c = GetParam();
  const Bytes b = c.make();
  WriteBytes(config, b);
  EXPECT_EQ(ReadConfig(config, settings, table), ConfigRead::Partial);
  EXPECT_EQ(settings.Windowed, c.flagsWhole < 1);
  EXPECT_EQ(settings.MusicOn, c.flagsWhole < 2);
  EXPECT_EQ(settings.SoundOn, c.flagsWhole < 3);
  EXPECT_EQ(settings.PlayerName, c.nameWhole ? "PILOT" : "");
  const HighScoreTable defaults = DefaultTable();
  for (int i = 0; i < 10; ++i) {
    const HighScoreEntry kept{Numbered("Z", i), 5000 - i};
    EXPECT_EQ(table[i], i < c.entriesWhole ? kept : defaults[i]) << "rank " << i + 1;
  }
  EXPECT_EQ(ReadBytes(config), b);
}

Bytes Cut(size_t n) {
  Bytes b = Distinct();
  b.resize(n);
  return b;
}

Bytes WithByte(size_t at, uint8_t v) {
  Bytes b = Distinct();
  b[at] = v;
  return b;
}

// Layout of Distinct(): flags 0-2, name 3-8, entry i at 9 + 7i.
INSTANTIATE_TEST_SUITE_P(
    Options, Damaged,
    testing::Values(DamageCase{"empty", [] { return Cut(0); }, 0, false, 0},
                    DamageCase{"two flags", [] { return Cut(2); }, 2, false, 0},
                    DamageCase{"name cut", [] { return Cut(6); }, 3, false, 0},
                    DamageCase{"no entries", [] { return Cut(9); }, 3, true, 0},
                    DamageCase{"score cut", [] { return Cut(9 + 7 * 3 + 5); }, 3, true, 3},
                    DamageCase{"last score cut", [] { return Cut(9 + 7 * 10 - 1); }, 3, true, 9},
                    DamageCase{"name length past the end", [] { return WithByte(3, 250); }, 3, false, 0},
                    DamageCase{"entry length past the end", [] { return WithByte(9 + 7 * 5, 255); }, 3, true, 5}),
    [](const testing::TestParamInfo<DamageCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// A file cut short keeps its ranks; the default entries fill the rest and the table is in
// descending order again, the entries read first among equal scores.
TEST_F(OptionsTest, CutFileGivesATableInOrder) {
  struct Case {
    const char* what;
    std::vector<int32_t> kept;      // the scores of the whole entries in the file
    std::vector<int32_t> expected;  // the table's scores after reading
  } cases[] = {
      {"low scores", {50, 45, 40}, {700, 600, 500, 400, 300, 200, 100, 50, 45, 40}},
      {"high scores", {5000, 4000, 3000}, {5000, 4000, 3000, 700, 600, 500, 400, 300, 200, 100}},
      {"between the defaults", {950, 650, 640, 200}, {950, 650, 640, 600, 500, 400, 300, 200, 200, 100}},
      {"one entry", {100}, {900, 800, 700, 600, 500, 400, 300, 200, 100, 100}},
  };
  for (const Case& c : cases) {
    HighScoreTable t = DefaultTable();
    for (size_t i = 0; i < c.kept.size(); ++i) t[i] = {Numbered("P", static_cast<int>(i)), c.kept[i]};
    Bytes b = EncodeConfig(Settings{}, t);
    b.resize(9 + 7 * c.kept.size() + 3);  // the next entry's name whole, its score cut
    WriteBytes(config, b);
    HighScoreTable read;
    EXPECT_EQ(ReadConfig(config, settings, read), ConfigRead::Partial) << c.what;
    std::vector<int32_t> scores;
    for (const HighScoreEntry& e : read) scores.push_back(e.Score);
    EXPECT_EQ(scores, c.expected) << c.what;
    // Every entry read from the file is still there, above any default entry of equal score.
    for (size_t i = 0; i < c.kept.size(); ++i) {
      const std::string name = Numbered("P", static_cast<int>(i));
      int at = -1;
      for (int k = 0; k < 10; ++k)
        if (read[k].Name == name) at = k;
      ASSERT_GE(at, 0) << c.what << " " << name;
      EXPECT_EQ(read[at].Score, c.kept[i]) << c.what;
      for (int k = 0; k < at; ++k)
        EXPECT_FALSE(read[k].Score == c.kept[i] && read[k].Name == "Anonymous") << c.what << " rank " << k + 1;
    }
    EXPECT_EQ(ReadBytes(config), b) << c.what;
  }
}

// Arbitrary files: whatever the bytes, reading returns with ten entries and leaves the file
// as it was; reading what was then written gives the same record and table.
TEST_F(OptionsTest, ArbitraryFilesReadSafelyAndRoundTrip) {
  std::mt19937 random(7);
  const Bytes good = Distinct();
  for (int round = 0; round < 300; ++round) {
    Bytes b = good;
    if (round % 3 == 0) {
      b.resize(random() % 120);
      for (uint8_t& v : b) v = static_cast<uint8_t>(random());
    } else {
      for (int k = 0; k < 1 + round % 4; ++k) b[random() % b.size()] = static_cast<uint8_t>(random());
      b.resize(random() % (b.size() + 1));
    }
    WriteBytes(config, b);
    Settings s;
    HighScoreTable t;
    const ConfigRead r = ReadConfig(config, s, t);
    ASSERT_TRUE(r == ConfigRead::Whole || r == ConfigRead::Partial) << round;
    ASSERT_EQ(ReadBytes(config), b) << round;
    for (int k = 1; k < 10; ++k) ASSERT_GE(t[k - 1].Score, t[k].Score) << round << " rank " << k + 1;
    ASSERT_TRUE(WriteConfig(config, s, t));
    Settings s2;
    HighScoreTable t2;
    ASSERT_EQ(ReadConfig(config, s2, t2), ConfigRead::Whole) << round;
    ASSERT_EQ(t2, t) << round;
    ASSERT_EQ(s2.PlayerName, s.PlayerName);
    ASSERT_EQ(s2.Windowed, s.Windowed);
    ASSERT_EQ(s2.MusicOn, s.MusicOn);
    ASSERT_EQ(s2.SoundOn, s.SoundOn);
  }
}

TEST_F(OptionsTest, UnreadableFileGivesInitialValuesAndIsLeftAlone) {
  fs::create_directory(config);  // exists, cannot be opened as a file
  settings.PlayerName = "KEPT";
  EXPECT_EQ(ReadConfig(config, settings, table), ConfigRead::Unreadable);
  EXPECT_TRUE(settings.Windowed && settings.MusicOn && settings.SoundOn);
  EXPECT_EQ(settings.PlayerName, "KEPT");
  EXPECT_EQ(table, DefaultTable());
  EXPECT_TRUE(fs::is_directory(config));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteConfig(config, settings, table));  // returns, says so, goes on
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(config));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

// Several games started in one folder write their tables at the same moments: every write is
// saved, the file is one writer's whole table, and no temporary file stays behind.
TEST_F(OptionsTest, WritersInOneFolderDoNotTripOverEachOther) {
  constexpr int kWriters = 3, kWrites = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Settings s;
      s.PlayerName = Numbered("WRITER", w);
      HighScoreTable t = DefaultTable();
      int failed = 0;
      for (int i = 0; i < kWrites; ++i) {
        t[0] = {Numbered("W", w), 100000 + i};  // above the rest, so the table stays in order
        failed += !WriteConfig(config, s, t);
      }
      _exit(failed);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes reported as not saved";
  }
  Settings s;
  HighScoreTable t;
  ASSERT_EQ(ReadConfig(config, s, t), ConfigRead::Whole);
  EXPECT_EQ(t[0].Score, 100000 + kWrites - 1);
  EXPECT_EQ(s.PlayerName, "WRITER" + t[0].Name.substr(1)) << "flags, name and table of one writer";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

// A write killed half-way leaves its temporary file; the next start removes the ones whose
// writer is gone and keeps those of a writer still running, and of names it did not make.
TEST_F(OptionsTest, StartRemovesTemporariesOfWritersThatAreGone) {
  ASSERT_TRUE(WriteConfig(config, settings, table));
  const std::string gone = "Config.cfg.new.999999999.3";  // above any process id the kernel gives
  const std::string alive = "Config.cfg.new." + std::to_string(::getpid()) + ".0";
  const std::vector<std::string> kept = {alive, "Config.cfg.new.12x.1", "Config.cfg.new.", "Config.cfg.old"};
  for (const std::string& name : kept) std::ofstream(dir / name) << "x";
  std::ofstream(dir / gone) << "torn";
  ReadConfig(config, settings, table);
  EXPECT_FALSE(fs::exists(dir / gone));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

// A disk that fills up after `room` bytes of the new file; the write fails at different points.
class FailedWrite : public OptionsTest, public testing::WithParamInterface<rlim_t> {};

TEST_P(FailedWrite, LeavesTheOldFileIntact) {
  ReadConfig(config, settings, table);
  const Bytes before = ReadBytes(config);
  settings.PlayerName = "NEWNAME";
  settings.Windowed = false;
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit full{GetParam(), RLIM_INFINITY}, unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  const bool ok = InsertHighScore(config, settings, table, "WINNER", 5000);
  setrlimit(RLIMIT_FSIZE, &unlimited);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(config), before);
  EXPECT_EQ(table[0].Name, "WINNER");  // the game goes on with the new table in memory
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no leftovers";
  ASSERT_TRUE(WriteConfig(config, settings, table));  // room again: the next write works
  Settings s;
  HighScoreTable t;
  ReadConfig(config, s, t);
  EXPECT_EQ(t[0].Name, "WINNER");
  EXPECT_EQ(s.PlayerName, "NEWNAME");
}

TEST_P(FailedWrite, FirstStartOnAFullDiskStillGivesDefaults) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit full{GetParam(), RLIM_INFINITY}, unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  const ConfigRead read = ReadConfig(config, settings, table);
  setrlimit(RLIMIT_FSIZE, &unlimited);
  EXPECT_EQ(read, ConfigRead::Unreadable);
  EXPECT_FALSE(fs::exists(config));
  EXPECT_TRUE(settings.Windowed && settings.MusicOn && settings.SoundOn);
  EXPECT_EQ(table, DefaultTable());
}

INSTANTIATE_TEST_SUITE_P(Options, FailedWrite, testing::Values(0, 20, 143));

struct InsertCase {
  int32_t score;
  int rank;  // 1..10 where the new entry lands; 0 when it does not qualify
};

class Insert : public OptionsTest, public testing::WithParamInterface<InsertCase> {};

TEST_P(Insert, NewScoreLandsBelowEqualOnesAndRankTenIsLost) {
  const InsertCase c = GetParam();
  ReadConfig(config, settings, table);
  for (int i = 0; i < 10; ++i) table[i].Name = Numbered("OLD", i);
  const HighScoreTable before = table;
  ASSERT_EQ(QualifiesForHighScore(table, c.score), c.rank != 0);
  if (c.rank == 0) return;
  ASSERT_TRUE(InsertHighScore(config, settings, table, "NEW", c.score));
  HighScoreTable expected;
  for (int r = 0, old = 0; r < 10; ++r) expected[r] = r + 1 == c.rank ? HighScoreEntry{"NEW", c.score} : before[old++];
  EXPECT_EQ(table, expected);
  Settings s;
  HighScoreTable fromFile;
  ReadConfig(config, s, fromFile);
  EXPECT_EQ(fromFile, expected);
}

INSTANTIATE_TEST_SUITE_P(Options, Insert,
                         testing::Values(InsertCase{100, 0}, InsertCase{-5, 0}, InsertCase{101, 10},
                                         InsertCase{1000, 2}, InsertCase{1001, 1}, InsertCase{550, 6},
                                         InsertCase{500, 7}));

TEST_F(OptionsTest, EqualScoresKeepTheirArrivalOrder) {
  HighScoreTable t;
  for (auto& e : t) e = {"X", 0};
  PlaceHighScore(t, "FIRST", 7);
  PlaceHighScore(t, "SECOND", 7);
  PlaceHighScore(t, "TOP", 8);
  PlaceHighScore(t, "EMPTY", 1);
  PlaceHighScore(t, "", 7);
  EXPECT_EQ(t[0].Name, "TOP");
  EXPECT_EQ(t[1].Name, "FIRST");
  EXPECT_EQ(t[2].Name, "SECOND");
  EXPECT_EQ(t[3].Name, "");
  EXPECT_EQ(t[4].Name, "EMPTY");
}

}  // namespace
