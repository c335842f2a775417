// A replay played back in the program: at the recorded pace, paused by P without losing its
// place, ended by Escape back to the menu, and never recorded again nor written to Config.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/headless.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"
#include "shell/main_window.h"

namespace {

namespace fs = std::filesystem;

void Key(plat::headless::Backend& b, uint8_t code) {
  b.KeyDown(code);
  b.Turn();
  b.KeyUp(code);
}

struct Program {
  explicit Program(const fs::path& dir, bool record) {
    state.WorkingFolder = dir;
    state.RecordReplays = record;
    state.SeedRandom(77);
    form = std::make_unique<brinwick::MainWindow>(backend.platform(), state);
    backend.app().AttachWindow(*form);
  }
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  std::unique_ptr<brinwick::MainWindow> form;
};

// Thirty seconds of a game on a slow machine: a frame every 20 ms (the headless program draws
// one every 6 ms), the fire key held. Played at its pace, the game's clock follows the real one;
// played a frame per drawn frame, it would run three times as fast.
fs::path SlowGame(const fs::path& dir) {
  brinwick::ReplayWriter w;
  brinwick::KeySnapshot keys{};
  keys[plat::kScanLeftCtrl] = 0x80;
  for (uint32_t i = 0; i < 1500; ++i) {
    w.AddTick(50000 + 20 * i);
    w.EndFrame(keys, plat::MouseState{});
  }
  brinwick::ReplayHeader h;
  h.version = brinwick::ProgramVersion();
  h.date = "2026-12-19 00:00:00";
  h.seed = 77;
  h.end = "quit";
  std::ofstream(dir / "slow.replay", std::ios::binary) << w.Finish(h);
  return dir / "slow.replay";
}

TEST(ReplayPlayback, KeepsThePaceIsPausedByPAndEndsByEscapeWithoutATrace) {
  const fs::path dir = fs::current_path() / "playback";
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  const fs::path replay = SlowGame(dir);
  Program p(dir, true);
  // As the program's start wrote it.
  const std::string config = shell_test::ReadFile(dir / "Config.cfg");
  ASSERT_FALSE(config.empty());
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  ASSERT_TRUE(p.form->PlayReplay(replay, false, &problem, &error)) << error;
  ASSERT_TRUE(p.form->PlayingReplay());
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenGame);
  const uint32_t start = p.state.CurrentGame->PhaseStart;
  // The banner reads the clock every frame: the tape's counts follow the virtual clock.
  p.backend.RunFor(2000);
  ASSERT_EQ(p.state.CurrentGame->Phase, brinwick::PhaseBanner);
  const uint32_t played = p.state.CurrentGame->Now - start;
  EXPECT_NEAR(static_cast<double>(played), 2000.0, 30.0)
      << "two seconds of virtual time played " << played << " ms of the game";

  // Paused: the game stands still however long; then it goes on from there.
  Key(p.backend, plat::kScanP);
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenPause);
  const uint32_t paused = p.state.CurrentGame->Now;
  p.backend.RunFor(3000);
  EXPECT_EQ(p.state.CurrentGame->Now, paused);
  Key(p.backend, plat::kScanP);
  p.backend.RunFor(500);
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenGame);
  EXPECT_NEAR(static_cast<double>(p.state.CurrentGame->Now - paused), 500.0, 30.0);
  // The weapon key does nothing to a replay; Escape ends it at once, on the menu.
  Key(p.backend, plat::kScanEscape);
  EXPECT_FALSE(p.form->PlayingReplay());
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenMenu);
  EXPECT_TRUE(p.form->LastPlayback().stopped);
  p.backend.RunFor(200);
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenMenu);
  // The playback was not recorded as a game of its own, and the table is as it was.
  EXPECT_FALSE(fs::exists(dir / brinwick::kReplayFolder));
  EXPECT_EQ(shell_test::ReadFile(dir / "Config.cfg"), config);
}

TEST(ReplayPlayback, AFileThatIsNotAReplayLeavesTheProgramAsItWas) {
  const fs::path dir = fs::current_path() / "not-a-replay";
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  std::ofstream(dir / "x.replay") << "brinwick-replay 1\nversion\n";
  Program p(dir, true);
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  EXPECT_FALSE(p.form->PlayReplay(dir / "x.replay", false, &problem, &error));
  EXPECT_EQ(problem, brinwick::ReplayProblem::Damaged);
  EXPECT_FALSE(p.form->PlayingReplay());
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenIntro);
  EXPECT_FALSE(p.state.CurrentGame);
}

}  // namespace
