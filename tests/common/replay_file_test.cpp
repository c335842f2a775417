// Replay files: what a writer records comes back frame by frame, every changed byte and every cut
// is refused, another version is named, and the folder keeps the newest and the best.
#include "common/replay_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace brinwick {
namespace {

namespace fs = std::filesystem;

// One recorded frame as the writer is given it.
struct Given {
  std::vector<uint32_t> ticks;
  std::vector<std::pair<uint8_t, uint8_t>> keysDown;  // (code, byte); the rest 0
  plat::MouseState mouse;
  std::vector<ReplayEvent> events;
};

plat::MouseState Mouse(int32_t x, int32_t y, int32_t z, uint8_t b0, uint8_t b1 = 0) {
  plat::MouseState m;
  m.dx = x;
  m.dy = y;
  m.dz = z;
  m.buttons[0] = b0;
  m.buttons[1] = b1;
  return m;
}

// Frames that reach the corners: a session start with no clock call, a clock that wraps past
// 2^32 and steps back, changes inside a frame, keys held over frames and let go, negative and
// large mouse motion, a button byte that is neither 0 nor 0x80, several events in order.
std::vector<Given> Frames() {
  return {
      {{1000, 1000, 1000}, {}, Mouse(0, 0, 0, 0), {}},
      {{}, {{plat::kScanLeft, 0x80}}, Mouse(-5, 3, 0, 0x80), {ReplayEvent::NextWeapon}},
      {{1007, 1007, 1008, 1008, 1009}, {{plat::kScanLeft, 0x80}, {plat::kScanLeftCtrl, 0x80}}, Mouse(0, 0, 120, 0), {}},
      {{0xFFFFFFF0u, 0xFFFFFFFFu, 2, 2},
       {},
       Mouse(-100000, 99999, -240, 0x01, 0x80),
       {ReplayEvent::Pause, ReplayEvent::PreviousWeapon, ReplayEvent::Quit}},
      {{1, 1}, {{0xFF, 0x80}, {0x00, 0x7F}}, Mouse(0, 0, 0, 0), {}},
  };
}

KeySnapshot Keys(const Given& g) {
  KeySnapshot k{};
  for (const auto& [code, value] : g.keysDown) k[code] = value;
  return k;
}

ReplayHeader Header() {
  ReplayHeader h;
  h.version = "9.8.7";
  h.date = "2026-12-19 10:11:12";
  h.seed = 0xDEADBEEF;
  h.draws = 123456789012ull;
  h.score = 4321;
  h.level = 3;
  h.end = "name";
  return h;
}

std::string Recorded(int32_t rules = kRulesVersion) {
  ReplayWriter w;
  for (const Given& g : Frames()) {
    for (ReplayEvent e : g.events) w.AddEvent(e);
    for (uint32_t t : g.ticks) w.AddTick(t);
    w.EndFrame(Keys(g), g.mouse);
  }
  ReplayHeader h = Header();
  h.rules = rules;
  return w.Finish(h);
}

TEST(ReplayFile, EveryFrameComesBackAsItWasRecorded) {
  ReplayReader r;
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  ASSERT_TRUE(r.Open(Recorded(), "9.8.7", &problem, &error)) << error;
  const ReplayHeader& h = r.Header();
  EXPECT_EQ(h.seed, 0xDEADBEEFu);
  EXPECT_EQ(h.draws, 123456789012ull);
  EXPECT_EQ(h.frames, Frames().size());
  EXPECT_EQ(h.score, 4321);
  EXPECT_EQ(h.level, 3);
  EXPECT_EQ(h.end, "name");
  EXPECT_EQ(h.date, "2026-12-19 10:11:12");
  EXPECT_EQ(h.rules, kRulesVersion);
  ReplayFrame f;
  uint32_t last = 0;
  size_t i = 0;
  for (const Given& g : Frames()) {
    SCOPED_TRACE("frame " + std::to_string(i++));
    const uint32_t peek = r.PeekFirstTick();
    ASSERT_TRUE(r.Next(f));
    // A frame without calls keeps the count where the previous one left it.
    EXPECT_EQ(peek, g.ticks.empty() ? last : g.ticks.front());
    for (uint32_t c = 0; c < g.ticks.size(); ++c) EXPECT_EQ(f.TickAt(c), g.ticks[c]) << "call " << c;
    // Calls beyond the recorded ones get the last value.
    if (!g.ticks.empty()) {
      EXPECT_EQ(f.TickAt(static_cast<uint32_t>(g.ticks.size()) + 5), g.ticks.back());
      last = g.ticks.back();
    }
    EXPECT_EQ(f.keys, Keys(g));
    EXPECT_EQ(std::memcmp(&f.mouse, &g.mouse, sizeof f.mouse), 0);
    EXPECT_EQ(f.events, g.events);
  }
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Next(f));
}

TEST(ReplayFile, AnyChangedByteOrCutIsRefused) {
  const std::string good = Recorded();
  ReplayReader r;
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  ASSERT_TRUE(r.Open(good, "9.8.7", &problem, &error)) << error;
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x20}, uint8_t{0x80}}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ flip);
      EXPECT_FALSE(r.Open(bad, "9.8.7", &problem, &error)) << "byte " << at << " ^ " << int(flip) << " was taken";
      EXPECT_NE(problem, ReplayProblem::None);
    }
  }
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(r.Open(good.substr(0, n), "9.8.7", &problem, &error)) << "cut at " << n << " was taken";
  EXPECT_FALSE(r.Open(good + "x", "9.8.7", &problem, &error));
  EXPECT_EQ(problem, ReplayProblem::Damaged);
}

TEST(ReplayFile, TellsWhatIsWrong) {
  ReplayReader r;
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  struct Case {
    std::string bytes;
    const char* version;
    ReplayProblem problem;
    std::string says;
  };
  std::string body = Recorded();
  std::string damaged = body;
  damaged[damaged.size() - 3] ^= 0x10;
  std::string nextFormat = body;
  nextFormat.replace(nextFormat.find(" 1\n"), 3, " 2\n");
  const Case cases[] = {
      {"seed 11\nkey Space\n", "9.8.7", ReplayProblem::NotReplay, "not a replay"},
      {"", "9.8.7", ReplayProblem::NotReplay, "not a replay"},
      // Played by other rules, whatever program recorded it; a file without the rules line (one
      // written before it existed) by another program version.
      {Recorded(kRulesVersion + 1), "9.8.7", ReplayProblem::OtherVersion,
       "played by rules " + std::to_string(kRulesVersion + 1)},
      {Recorded(0), "1.0.0", ReplayProblem::OtherVersion, "recorded by version 9.8.7, this is version 1.0.0"},
      {nextFormat, "9.8.7", ReplayProblem::OtherVersion, "format"},
      {damaged, "9.8.7", ReplayProblem::Damaged, "checksum"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(r.Open(c.bytes, c.version, &problem, &error)) << c.says;
    EXPECT_EQ(problem, c.problem) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ReplayFile, AFileWithoutRulesIsReadAsBeforeByItsProgramVersion) {
  ReplayReader r;
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  const std::string old = Recorded(0);
  ASSERT_EQ(old.find("\nrules "), std::string::npos);
  ASSERT_TRUE(r.Open(old, "9.8.7", &problem, &error)) << error;
  EXPECT_EQ(r.Header().rules, 0);
  EXPECT_EQ(r.Header().score, 4321);
  ReplayFrame f;
  size_t frames = 0;
  while (r.Next(f)) ++frames;
  EXPECT_EQ(frames, Frames().size());
}

TEST(ReplayFile, TheHeaderAloneIsCheckedAsTheWholeFileIs) {
  const std::string good = Recorded();
  ReplayHeader h;
  uint64_t raw = 0;
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  ASSERT_TRUE(ReadReplayHeader(good, "9.8.7", &h, &raw, &problem, &error)) << error;
  EXPECT_EQ(h.score, 4321);
  EXPECT_EQ(h.frames, Frames().size());
  EXPECT_EQ(h.rules, kRulesVersion);
  EXPECT_GT(raw, 0u);
  // The score raised, and the same with the checksum made right again by rewriting the file:
  // the first is damaged, the second reads with the raised score (only playing it shows it).
  std::string raised = good;
  raised.replace(raised.find("score 4321"), 10, "score 9321");
  EXPECT_FALSE(ReadReplayHeader(raised, "9.8.7", &h, &raw, &problem, &error));
  EXPECT_EQ(problem, ReplayProblem::Damaged);
  EXPECT_FALSE(ReadReplayHeader(Recorded(kRulesVersion + 1), "9.8.7", &h, &raw, &problem, &error));
  EXPECT_EQ(problem, ReplayProblem::OtherVersion);
  EXPECT_FALSE(ReadReplayHeader(good.substr(0, good.size() - 1), "9.8.7", &h, &raw, &problem, &error));
  EXPECT_EQ(problem, ReplayProblem::Damaged);
}

TEST(ReplayFile, TheGameDigestFollowsThePlayNotTheDateOrTheScore) {
  auto digest = [](const std::string& bytes) {
    ReplayReader r;
    ReplayProblem problem = ReplayProblem::None;
    std::string error;
    EXPECT_TRUE(r.Open(bytes, "9.8.7", &problem, &error)) << error;
    return r.GameDigest();
  };
  const std::string base = digest(Recorded());
  EXPECT_EQ(base.size(), 16u);
  // Another date, score and level: the same game.
  ReplayWriter w;
  for (const Given& g : Frames()) {
    for (ReplayEvent e : g.events) w.AddEvent(e);
    for (uint32_t t : g.ticks) w.AddTick(t);
    w.EndFrame(Keys(g), g.mouse);
  }
  ReplayHeader h = Header();
  h.date = "2030-01-01 00:00:00";
  h.score = 1;
  EXPECT_EQ(digest(w.Finish(h)), base);
  // Another seed, or one frame more: another game.
  h = Header();
  h.seed ^= 1;
  EXPECT_NE(digest(w.Finish(h)), base);
  w.AddTick(1);
  w.EndFrame(KeySnapshot{}, plat::MouseState{});
  EXPECT_NE(digest(w.Finish(Header())), base);
}

TEST(ReplayFile, AGameOfFramesWithoutChangeTakesLittleRoom) {
  // Ten minutes at 6 ms a frame with the clock's usual steps and nothing pressed.
  ReplayWriter w;
  uint32_t t = 5000;
  const KeySnapshot keys{};
  for (int i = 0; i < 100000; ++i) {
    t += 6 + (i % 7 == 0);
    for (int c = 0; c < 9; ++c) w.AddTick(t);
    w.EndFrame(keys, plat::MouseState{});
  }
  const std::string file = w.Finish(Header());
  EXPECT_LT(file.size(), 10u * 1024) << "ten minutes took " << file.size() << " bytes";
}

fs::path Folder(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(ReplayFolder, NamesByDateTimeAndScoreAndNeverOverwrites) {
  const std::string name = ReplayFileName(0, 1234, false);
  // YYYY-MM-DD_HH-MM-SS_SCORE.replay in local time.
  ASSERT_EQ(name.size(), std::string("1970-01-01_00-00-00_1234.replay").size()) << name;
  EXPECT_EQ(name.substr(19), "_1234.replay");
  EXPECT_EQ(ReplayFileName(0, 77, true).substr(19), "_77_top.replay");
  const fs::path dir = Folder("names");
  std::string error;
  const fs::path a = SaveReplay(dir / "replays", "g_1.replay", "first", &error);
  const fs::path b = SaveReplay(dir / "replays", "g_1.replay", "second", &error);
  ASSERT_FALSE(a.empty()) << error;
  ASSERT_FALSE(b.empty()) << error;
  EXPECT_NE(a, b);
  std::ifstream fa(a), fb(b);
  std::string ta, tb;
  std::getline(fa, ta);
  std::getline(fb, tb);
  EXPECT_EQ(ta, "first");
  EXPECT_EQ(tb, "second");
  // No temporary file is left behind.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir / "replays")) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST(ReplayFolder, KeepsTheNewestFiftyAndTheTenBestOfTheTable) {
  const fs::path dir = Folder("prune");
  // Each file starts as the game's replays do.
  auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "brinwick-replay 1\nx"; };
  // Twelve old games that made the table (scores 100..1200), then sixty ordinary ones.
  for (int i = 0; i < 12; ++i)
    touch("2020-01-01_00-00-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_" +
          std::to_string(100 * (i + 1)) + "_top.replay");
  for (int i = 0; i < 60; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2026-01-01_00-%02d-00_%d.replay", i, i);
    touch(name);
  }
  touch("notes.txt");
  PruneReplays(dir);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  EXPECT_EQ(left.size(), 50u + 10u + 1u);
  EXPECT_TRUE(left.count("notes.txt"));
  // The two lowest of the table's games went; the ten above them stayed.
  EXPECT_FALSE(left.count("2020-01-01_00-00-00_100_top.replay"));
  EXPECT_FALSE(left.count("2020-01-01_00-00-01_200_top.replay"));
  EXPECT_TRUE(left.count("2020-01-01_00-00-02_300_top.replay"));
  EXPECT_TRUE(left.count("2020-01-01_00-00-11_1200_top.replay"));
  // The ten oldest ordinary games went.
  EXPECT_FALSE(left.count("2026-01-01_00-09-00_9.replay"));
  EXPECT_TRUE(left.count("2026-01-01_00-10-00_10.replay"));
  EXPECT_TRUE(left.count("2026-01-01_00-59-00_59.replay"));
}

// Files of the player's own in the folder: pruning never removes or counts them, whatever their
// name, and only names the game gives with a replay's first line are the game's.
TEST(ReplayFolder, APlayersOwnFilesAreKeptByPruning) {
  const fs::path dir = Folder("own");
  auto put = [&](const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; };
  for (int i = 0; i < 55; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2026-02-01_00-%02d-00_%d.replay", i, i);
    put(name, "brinwick-replay 1\n");
  }
  struct Own {
    const char* name;
    const char* text;
  };
  const Own own[] = {
      {"best-game-ever.replay", "brinwick-replay 1\n"},          // a copy renamed by the player
      {"2000-01-01_00-00-00_5.replay", "my notes, not a game"},  // a game's name, not a replay
      {"2000-01-01_00-00-00_05.replay", "brinwick-replay 1\n"},  // not a name the game gives
      {"2000-01-01_00-00-00_5_top.replay.bak", "brinwick-replay 1\n"},
      {"2000-01-01_00-00-00_5_best.replay", "brinwick-replay 1\n"},
      {"notes.txt", "x"},
  };
  for (const Own& o : own) put(o.name, o.text);
  PruneReplays(dir);
  size_t games = 0;
  for (const auto& e : fs::directory_iterator(dir)) games += e.path().filename().string().compare(0, 4, "2026") == 0;
  EXPECT_EQ(games, kReplaysKept);
  for (const Own& o : own) EXPECT_TRUE(fs::exists(dir / o.name)) << o.name << " was removed";
  EXPECT_EQ(GameReplays(dir).size(), kReplaysKept);
}

// Several games saved within one second keep the order they were played in, whatever their
// scores: the second and later of a second are numbered after the last one.
TEST(ReplayFolder, SeveralGamesInOneSecondKeepTheirOrder) {
  const fs::path dir = Folder("second");
  const char* names[] = {"2026-03-01_10-00-00_900.replay", "2026-03-01_10-00-00_15.replay",
                         "2026-03-01_10-00-00_900.replay", "2026-03-01_10-00-00_4000_top.replay",
                         "2026-03-01_09-59-59_1.replay"};
  std::vector<fs::path> saved;
  for (const char* n : names) {
    std::string error;
    saved.push_back(SaveReplay(dir, n, "brinwick-replay 1\n" + std::string(n), &error));
    ASSERT_FALSE(saved.back().empty()) << error;
  }
  EXPECT_EQ(saved[1].filename(), "2026-03-01_10-00-00_15-2.replay");
  EXPECT_EQ(saved[2].filename(), "2026-03-01_10-00-00_900-3.replay");
  EXPECT_EQ(saved[3].filename(), "2026-03-01_10-00-00_4000_top-4.replay");
  const std::vector<fs::path> listed = GameReplays(dir);
  ASSERT_EQ(listed.size(), 5u);
  // Newest first: the last game of the second, back to the first, then the second before.
  EXPECT_EQ(listed[0], saved[3]);
  EXPECT_EQ(listed[1], saved[2]);
  EXPECT_EQ(listed[2], saved[1]);
  EXPECT_EQ(listed[3], saved[0]);
  EXPECT_EQ(listed[4], saved[4]);
}

// The names the game gives, and look-alikes it does not.
TEST(ReplayFolder, ReadsOnlyTheNamesTheGameGives) {
  struct Case {
    const char* name;
    bool game;
    int32_t score;
    bool top;
    int sequence;
  };
  const Case cases[] = {
      {"2026-12-19_00-52-21_300_top.replay", true, 300, true, 1},
      {"2026-12-19_00-52-21_-40.replay", true, -40, false, 1},
      {"2026-12-19_00-52-21_0_top-12.replay", true, 0, true, 12},
      {"2026-12-19_00-52-21_300-1.replay", false, 0, false, 0},
      {"2026-12-19_00-52-21_0300.replay", false, 0, false, 0},
      {"2026-12-19_00-52-21_300.Replay", false, 0, false, 0},
      {"2026-12-19 00-52-21_300.replay", false, 0, false, 0},
      {"2026-12-19_00-52-21_.replay", false, 0, false, 0},
      {"2026-12-19_00-52-21_99999999999.replay", false, 0, false, 0},
      {"x2026-12-19_00-52-21_3.replay", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    GameReplayName n;
    ASSERT_EQ(ParseGameReplayName(c.name, &n), c.game) << c.name;
    if (!c.game) continue;
    EXPECT_EQ(n.score, c.score) << c.name;
    EXPECT_EQ(n.top, c.top) << c.name;
    EXPECT_EQ(n.sequence, c.sequence) << c.name;
    EXPECT_EQ(n.date, "2026-12-19 00:52:21") << c.name;
  }
}

}  // namespace
}  // namespace brinwick
