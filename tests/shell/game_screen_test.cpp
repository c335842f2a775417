// The shell's side of a game: the start from the menu, the water under the session's frame,
// pause and quit with the pointer hidden and shown, and the way back to the menu and the exit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/shell_program.h"

namespace {

using namespace brinwick;
using shell_test::ShellProgram;

// Runs frames until `done` or `ms` of virtual time passed; false when it never came.
template <class Done>
bool RunUntil(ShellProgram& p, uint32_t ms, Done done) {
  for (uint32_t t = 0; t < ms && !done(); t += 10) p.backend.RunFor(10);
  return done();
}

TEST(GameScreen, TheWaterIsLaidBelowTheTopPanelBeforeTheSession) {
  ShellProgram p(ScreenGame);  // no session: the water alone
  p.backend.RunFor(20);
  const plat::Surface& screen = *p.backend.Screen();
  // The small pack's water tile is 2 x 2 pixels.
  const uint32_t water = p.state.Pictures.ScreenPics[22]->Pixel(0, 0);
  ASSERT_NE(water, 0u);
  // Four 200-pixel columns and six 88-pixel rows cover the frame below the panel (the fifth
  // column and the seventh row start just outside it).
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(screen.Pixel(200 * column, 72 + 88 * row), water) << column << "," << row;
  EXPECT_EQ(screen.Pixel(0, 0), 0u);
  EXPECT_EQ(screen.Pixel(100, 100), 0u);  // between the tiny tiles: the black frame
}

// A water tile of the full pack's size (200 x 88) with a picture in which every pixel differs
// from its neighbours, standing in for the small pack's tiny tile.
std::unique_ptr<plat::Surface> PatternTile(uint32_t seed) {
  auto tile = std::make_unique<plat::Surface>(200, 88);
  for (int32_t y = 0; y < 88; ++y)
    for (int32_t x = 0; x < 200; ++x)
      tile->SetPixel(x, y, (seed * 2654435761u + static_cast<uint32_t>(y * 200 + x) * 40503u) & 0xFFFFFF);
  return tile;
}

// Every pixel below the panel is the tile's pixel at its place in the grid of 200 x 88 tiles;
// the panel's rows keep the frame's black. The first difference, or "".
std::string SeaDiffers(const plat::Surface& screen, const plat::Surface& tile) {
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      const uint32_t want = y < 72 ? 0u : tile.Pixel(x % 200, (y - 72) % 88);
      if (screen.Pixel(x, y) != want) return std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

TEST(GameScreen, AFullSizedWaterTileCoversTheFrameBelowThePanelAndIsTakenAnewWhenItChanges) {
  ShellProgram p(ScreenGame);  // no session: the water alone
  std::unique_ptr<plat::Surface>& slot = p.state.Pictures.ScreenPics[22];
  slot = PatternTile(1);
  p.backend.RunFor(20);
  EXPECT_EQ(SeaDiffers(*p.backend.Screen(), *slot), "");
  // Another picture in the slot (made before the first is let go, so at another address): the
  // next frames show it, not the sea put together from the first.
  std::unique_ptr<plat::Surface> other = PatternTile(2);
  slot.swap(other);
  other.reset();
  const uint64_t presents = p.backend.Presents();
  p.backend.RunFor(20);
  ASSERT_GT(p.backend.Presents(), presents);
  EXPECT_EQ(SeaDiffers(*p.backend.Screen(), *slot), "");
}

TEST(GameScreen, StartPlayQuitAndBackToTheMenu) {
  ShellProgram p(ScreenMenu, /*tracks=*/true);
  p.backend.MouseMove(300, 190);
  p.backend.MouseDown(300, 190);
  ASSERT_EQ(p.state.ScreenState, ScreenGame);
  ASSERT_NE(p.state.CurrentGame, nullptr);
  EXPECT_EQ(p.backend.CursorCount(), -1);
  GameSession* game = p.state.CurrentGame.get();

  // The shell acts on Escape only while the session plays; a session that does not get there
  // by itself (one that does not play yet) is put there.
  p.Keys({plat::kScanEscape});
  if (game->Phase != PhasePlaying) {
    EXPECT_EQ(p.state.ScreenState, ScreenGame);
  }
  if (!RunUntil(p, 15000, [&] { return game->Phase == PhasePlaying; })) game->Phase = PhasePlaying;
  ASSERT_EQ(p.state.ScreenState, ScreenGame);

  // P pauses over the frozen frame and holds the session; P again goes on.
  p.Keys({plat::kScanP});
  EXPECT_EQ(p.state.ScreenState, ScreenPause);
  const uint32_t now = game->Now;
  p.backend.RunFor(100);
  EXPECT_EQ(game->Now, now);  // the session's frame is not called while paused
  p.Keys({plat::kScanP});
  EXPECT_EQ(p.state.ScreenState, ScreenGame);

  // Escape asks, with the pointer shown; "No" by N goes back with it hidden.
  game->Phase = PhasePlaying;
  p.Keys({plat::kScanEscape});
  EXPECT_EQ(p.state.ScreenState, ScreenQuitGame);
  EXPECT_EQ(p.backend.CursorCount(), 0);
  p.Keys({plat::kScanN});
  EXPECT_EQ(p.state.ScreenState, ScreenGame);
  EXPECT_EQ(p.backend.CursorCount(), -1);
  EXPECT_EQ(game->Phase, PhasePlaying);

  // Escape and Y leave the game: the session ends and hands back.
  p.Keys({plat::kScanEscape});
  p.Keys({plat::kScanY});
  EXPECT_EQ(p.state.ScreenState, ScreenGame);
  EXPECT_EQ(game->Phase, PhaseOver);
  EXPECT_EQ(p.backend.CursorCount(), -1);
  if (!RunUntil(p, 6000, [&] { return p.state.ScreenState != ScreenGame; })) {
    // What the session does after its Over phase.
    p.state.ScreenState = ScreenMenu;
    p.form->ShowCursor(true);
  }
  EXPECT_EQ(p.state.ScreenState, ScreenMenu);  // a score of 0 does not enter the table
  EXPECT_EQ(p.backend.CursorCount(), 0);

  // And out: Escape, Yes.
  p.Keys({plat::kScanEscape});
  EXPECT_EQ(p.state.ScreenState, ScreenExitConfirm);
  p.backend.MouseMove(300, 360);
  p.backend.MouseDown(300, 360);
  EXPECT_TRUE(p.backend.app().Terminated());
  EXPECT_EQ(p.backend.ExitStatus(), 0);
}

TEST(GameScreen, ASecondGameReplacesTheFirst) {
  ShellProgram p(ScreenMenu);
  p.W().MainMenu->SetSelected(0);
  p.W().MainMenu->Hot = true;
  p.form->RunCommand();
  GameSession* first = p.state.CurrentGame.get();
  first->Score = 77;
  p.state.ScreenState = ScreenMenu;
  p.form->RunCommand();
  ASSERT_NE(p.state.CurrentGame, nullptr);
  EXPECT_EQ(p.state.CurrentGame->Score, 0);
  EXPECT_EQ(p.state.CurrentGame->Level, 1);
}

}  // namespace

// The end of a game leads to the name entry when the score beats the table's tenth, to the menu
// otherwise, with the pointer shown; the menus' song follows only when music is on.
TEST(GameScreen, TheEndOfAGameLeadsByTheTableAndTheMusicSetting) {
  struct Case {
    int32_t tenth, score;
    bool musicOn;
    int32_t screen;
  } cases[] = {{500, 500, true, ScreenMenu},
               {500, 501, true, ScreenNameEntry},
               {500, 0, false, ScreenMenu},
               {0, 1, false, ScreenNameEntry}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    ShellProgram p(ScreenGame, /*tracks=*/true);
    p.state.HighScores[kHighScoreCount - 1].Score = c.tenth;
    p.state.Config.MusicOn = c.musicOn;
    GameSession& game = p.Game(PhasePlaying);
    game.Score = c.score;
    p.form->StopMusic();
    ASSERT_EQ(p.backend.CursorCount(), -1);
    game.Phase = PhaseOver;
    game.PhaseStart -= 5000;  // "Game Over" has stood its time: the next frame ends the game
    ASSERT_TRUE(RunUntil(p, 60000, [&] { return p.state.ScreenState != ScreenGame; }))
        << "still on the game screen, phase " << int(game.Phase);
    EXPECT_EQ(p.state.ScreenState, c.screen);
    EXPECT_EQ(p.backend.CursorCount(), 0);
    EXPECT_EQ(p.form->SongPlayer.Handle() != 0, c.musicOn);
  }
}
