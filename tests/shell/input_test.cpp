// The keyboard poll by screen and batch of keys, the mouse and wheel messages, the Alt keys and
// the key translation of the name fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/scan_codes.h"
#include "shell/shell_program.h"

namespace {

using namespace brinwick;
using shell_test::ShellProgram;
using Step = std::function<void(ShellProgram&)>;

// Plays scan codes, pointer messages and wheel notches into a shell program on a test backend and
// checks the screen, widgets and game session they leave behind. Much of the keyboard behaviour
// sits in one table: a row gives a starting screen, an optional setup, one batch of keys and what
// must hold afterwards, and a single test plays the rows, each on a fresh program. The tests after
// it cover what one batch cannot show, such as the hand-over between keys and pointer, the limited
// key buffer, a lost keyboard and the Alt pauses. They read the same state objects the program
// works on, so a setup step must run before the input it prepares.
constexpr uint8_t kEsc = plat::kScanEscape, kEnter = plat::kScanEnter, kSpace = plat::kScanSpace, kUp = plat::kScanUp,
                  kDown = plat::kScanDown, kLeft = plat::kScanLeft, kRight = plat::kScanRight, kY = plat::kScanY,
                  kN = plat::kScanN, kP = plat::kScanP, kBack = plat::kScanBackspace;

// One row of the table below. The setup and check steps may be null, and the loop tests both
// before calling them, so a row with nothing to prepare or inspect passes nullptr.
struct KeyCase {
  // Goes into the trace, so a failure inside the shared loop names the row it came from.
  const char* name;
  int32_t screen;
  Step setup;
  // Played by a single Keys call. Rows that say "once per batch" or "drops the rest" depend on
  // these keys not being split over several calls.
  std::vector<uint8_t> keys;
  int32_t next;
  int clicks;  // menu clicks the batch plays; -1 where not counted
  Step check;
};

// Setup steps have to match Step, which returns nothing, so this drops the session that Game hands
// back.
void Playing(ShellProgram& p) { p.Game(PhasePlaying); }
void InBanner(ShellProgram& p) { p.Game(PhaseBanner); }
// Moves the selection of both button pairs to their second answer, so the next confirming key
// means No instead of Yes. The pair that is not on screen is set too, which lets one step serve
// either dialog.
void ChooseSecond(ShellProgram& p) {
  p.W().YesNoButtons->Choice = false;
  p.W().OkCancelButtons->Choice = false;
}
// 5000 beats the 1000 that heads the default table, so the name rows can look for the new entry at
// index 0.
void ScoreOf5000(ShellProgram& p) { p.Game(PhaseOver).Score = 5000; }

// A move of the selection and a confirmation count one click each: in the menu Down, Right and
// Enter make 3, while Escape there makes 0. Rows do not depend on their order, because each starts
// from its own program.
const KeyCase kKeyCases[] = {
    {"intro: the first key goes to the menu and ends the batch",
     ScreenIntro,
     nullptr,
     {kSpace, kEsc},
     ScreenMenu,
     0,
     nullptr},
    {"intro slide ignores keys but Escape", ScreenIntroSlide, nullptr, {kSpace, kEnter}, ScreenIntroSlide, 0, nullptr},
    {"intro slide: Escape leaves for the menu", ScreenIntroSlide, nullptr, {kSpace, kEsc}, ScreenMenu, 0, nullptr},
    {"menu: down twice and Enter open the high scores",
     ScreenMenu,
     nullptr,
     {kDown, kRight, kEnter},
     ScreenHighScores,
     3,
     nullptr},
    {"menu: up wraps to exit",
     ScreenMenu,
     nullptr,
     {kUp, kSpace},
     ScreenExitConfirm,
     2,
     [](ShellProgram& p) { EXPECT_EQ(p.W().MainMenu->ItemIndex, 5); }},
    {"menu: Escape asks to close",
     ScreenMenu,
     nullptr,
     {kEsc},
     ScreenExitConfirm,
     0,
     [](ShellProgram& p) { EXPECT_FALSE(p.backend.app().Terminated()); }},
    {"game: P pauses and drops the rest", ScreenGame, Playing, {kP, kP}, ScreenPause, 0, nullptr},
    {"game: P pauses in every phase", ScreenGame, InBanner, {kP}, ScreenPause, 0, nullptr},
    {"game: Escape while playing asks to quit",
     ScreenGame,
     Playing,
     {kEsc, kEnter},
     ScreenQuitGame,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.backend.CursorCount(), 0); }},  // hidden for the session, shown again
    {"game: Escape in the banner does nothing",
     ScreenGame,
     InBanner,
     {kEsc},
     ScreenGame,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.backend.CursorCount(), -1); }},
    {"game: Space changes weapon once per batch",
     ScreenGame,
     [](ShellProgram& p) {
       // Only slot 3 has stock. The first Space goes from weapon 0 past the empty slots 1 and 2 to
       // weapon 3, and the second must leave it there.
       p.Game(PhasePlaying).Ammo = {0, 0, 0, 5, 0};
     },
     {kSpace, kSpace},
     ScreenGame,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Weapon, 3); }},
    {"game: Space outside play does nothing",
     ScreenGame,
     [](ShellProgram& p) {
       // Slot 1 is stocked so that a change would be possible. Weapon 0 afterwards then proves
       // that the phase blocked the key, not an empty stock.
       p.Game(PhaseBanner).Ammo = {0, 5, 0, 0, 0};
     },
     {kSpace},
     ScreenGame,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Weapon, 0); }},
    {"pause: Escape goes back", ScreenPause, Playing, {kEsc}, ScreenGame, 0, nullptr},
    {"pause: P resumes, and the next P of the batch pauses again",
     ScreenPause,
     Playing,
     {kP, kP},
     ScreenPause,
     0,
     nullptr},
    {"quit: Y with No selected answers No",
     ScreenQuitGame,
     [](ShellProgram& p) {
       Playing(p);
       // Y confirms the selected button and does not mean Yes by itself. With No selected here the
       // game goes on in PhasePlaying and one click is heard, while N in the next row refuses
       // without a click whatever is selected.
       ChooseSecond(p);
     },
     {kY},
     ScreenGame,
     1,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Phase, PhasePlaying); }},
    {"quit: N answers No whatever is selected",
     ScreenQuitGame,
     Playing,
     {kN},
     ScreenGame,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Phase, PhasePlaying); }},
    {"quit: Enter on Yes ends the game",
     ScreenQuitGame,
     Playing,
     {kEnter},
     ScreenGame,
     1,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Phase, PhaseOver); }},
    {"quit: Left then Y answers Yes",
     ScreenQuitGame,
     [](ShellProgram& p) {
       Playing(p);
       // No has to be selected first, or Left would have nothing to move. Left back to Yes is the
       // first click and Y confirming it is the second.
       ChooseSecond(p);
     },
     {kLeft, kY},
     ScreenGame,
     2,
     [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Phase, PhaseOver); }},
    {"exit: Escape back to the menu", ScreenExitConfirm, nullptr, {kEsc}, ScreenMenu, 0, nullptr},
    {"exit: N back to the menu", ScreenExitConfirm, nullptr, {kN}, ScreenMenu, 0, nullptr},
    {"exit: Right and Enter answer No",
     ScreenExitConfirm,
     nullptr,
     {kRight, kEnter},
     ScreenMenu,
     2,
     [](ShellProgram& p) {
       // Leaving the dialog must not set ExitConfirmed, since a later close on the menu would then
       // end the program without asking.
       EXPECT_FALSE(p.state.ExitConfirmed);
       EXPECT_FALSE(p.backend.app().Terminated());
     }},
    {"exit: Y on Yes closes",
     ScreenExitConfirm,
     nullptr,
     {kY},
     ScreenExitConfirm,
     1,
     [](ShellProgram& p) {
       // The screen stays ScreenExitConfirm, as it would if the key were ignored, so these two
       // flags are what show that the Yes was carried out.
       EXPECT_TRUE(p.state.ExitConfirmed);
       EXPECT_TRUE(p.backend.app().Terminated());
     }},
    {"send: Escape goes to the menu", ScreenSendScore, nullptr, {kEsc}, ScreenMenu, 0, nullptr},
    {"send: N goes to the menu", ScreenSendScore, nullptr, {kN}, ScreenMenu, 0, nullptr},
    {"send: No goes to the table through the waiting frame",
     ScreenSendScore,
     nullptr,
     {kRight, kEnter},
     ScreenHighScores,
     2,
     nullptr},
    {"send: Yes without a server gives the failure dialog",
     ScreenSendScore,
     nullptr,
     {kSpace},
     ScreenConnectFailed,
     1,
     nullptr},
    {"failed: No goes to the table", ScreenConnectFailed, nullptr, {kRight, kY}, ScreenHighScores, 2, nullptr},
    {"failed: Escape goes to the menu", ScreenConnectFailed, nullptr, {kEsc}, ScreenMenu, 0, nullptr},
    {"clear: Escape back to the table", ScreenClearScores, nullptr, {kEsc}, ScreenHighScores, 0, nullptr},
    {"clear: Ok resets the table in memory",
     ScreenClearScores,
     [](ShellProgram& p) {
       // An entry that differs from the default has to be in place, or a reset would leave no
       // visible change.
       p.state.HighScores[0] = {"Ace", 9000};
     },
     {kEnter},
     ScreenHighScores,
     1,
     [](ShellProgram& p) {
       // The default first row. The name rows rely on its score of 1000 as well.
       EXPECT_EQ(p.state.HighScores[0], (HighScoreEntry{"Anonymous", 1000}));
     }},
    {"clear: Cancel keeps the table",
     ScreenClearScores,
     [](ShellProgram& p) {
       // The same planted entry as in the row above, this time expected to survive.
       p.state.HighScores[0] = {"Ace", 9000};
     },
     {kRight, kEnter},
     ScreenHighScores,
     2,
     [](ShellProgram& p) { EXPECT_EQ(p.state.HighScores[0].Name, "Ace"); }},
    {"clear: Y and N are no answers here", ScreenClearScores, nullptr, {kY, kN}, ScreenClearScores, 0, nullptr},
    {"name: letters, Backspace and Enter enter the score",
     ScreenNameEntry,
     ScoreOf5000,
     {plat::kScanJ, plat::kScanO, plat::kScanH, plat::kScanN, plat::kScanN, kBack, kEnter},
     ScreenSendScore,
     1,
     [](ShellProgram& p) {
       // The first letter stays a capital and the later ones turn small, and Backspace removes the
       // second N: J, O, H, N, N, Backspace gives "John".
       EXPECT_EQ(p.state.HighScores[0], (HighScoreEntry{"John", 5000}));
     }},
    {"name: digits add nothing and Space confirms",
     ScreenNameEntry,
     ScoreOf5000,
     {plat::kScan1, plat::kScanA, plat::kScan0, kSpace},
     ScreenSendScore,
     1,
     [](ShellProgram& p) { EXPECT_EQ(p.state.HighScores[0].Name, "A"); }},
    {"name: Escape leaves the table alone",
     ScreenNameEntry,
     ScoreOf5000,
     {plat::kScanA, kEsc},
     ScreenMenu,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.state.HighScores[0].Score, 1000); }},
    {"name: a Cancel left by the clear dialog does not throw the score away",
     ScreenClearScores,
     [](ShellProgram& p) {
       // The score comes first and the Cancel second, both within the setup, so the two clicks of
       // the Cancel fall before the count begins and the row expects only the 1 of its own Enter.
       ScoreOf5000(p);
       p.Keys({kRight, kEnter});  // Cancel on the clear dialog
       // Cancel has just led to ScreenHighScores, so the name screen is put in place by hand. The
       // Enter that follows must enter the score although the last dialog was answered with its
       // second button.
       p.state.ScreenState = ScreenNameEntry;
     },
     {kEnter},
     ScreenSendScore,
     1,
     [](ShellProgram& p) { EXPECT_EQ(p.state.HighScores[0].Score, 5000); }},
    {"options: down from the back button lands on the display in force",
     ScreenOptions,
     nullptr,
     {kDown},
     ScreenOptions,
     1,
     [](ShellProgram& p) { EXPECT_EQ(p.W().OptionsGroup->Position, OptWindowed); }},
    {"options: Enter flips the display row",
     ScreenOptions,
     nullptr,
     {kDown, kEnter},
     ScreenOptions,
     2,
     [](ShellProgram& p) {
       // Down only moves the focus onto the windowed half, and Enter then flips the row. The
       // change has to reach the configuration, the display and the half shown as chosen, so all
       // three are checked.
       EXPECT_FALSE(p.state.Config.Windowed);
       EXPECT_TRUE(p.backend.FullScreen());
       EXPECT_FALSE(p.W().OptionsGroup->Rows[0].FirstOn);
     }},
    {"options: Right on the music row switches it off",
     ScreenOptions,
     [](ShellProgram& p) { p.W().OptionsGroup->Position = OptMusicOn; },
     {kRight},
     ScreenOptions,
     1,
     [](ShellProgram& p) {
       // Rows[0] is the display row and Rows[1] the music row. FirstOn is true while the first
       // half, here the music being on, is in force.
       EXPECT_FALSE(p.state.Config.MusicOn);
       EXPECT_FALSE(p.W().OptionsGroup->Rows[1].FirstOn);
     }},
    {"options: Right on the back button does nothing",
     ScreenOptions,
     nullptr,
     {kRight, kLeft},
     ScreenOptions,
     0,
     nullptr},
    {"options: Left on the sound row's off half switches sound on",
     ScreenOptions,
     [](ShellProgram& p) {
       // Sound is switched off through the form before the focus is placed on the off half, so
       // that Left has a real change to make.
       p.form->SetSoundEnabled(false);
       p.W().OptionsGroup->Position = OptSoundOff;
     },
     {kLeft},
     ScreenOptions,
     1,
     [](ShellProgram& p) { EXPECT_TRUE(p.state.Config.SoundOn); }},
    {"options: typing without editing adds nothing",
     ScreenOptions,
     [](ShellProgram& p) { p.W().OptionsGroup->Position = OptName; },
     {plat::kScanA, plat::kScanB},
     ScreenOptions,
     0,
     [](ShellProgram& p) { EXPECT_EQ(p.W().OptionsGroup->NameField.Text, ""); }},
    {"options: Enter on the name starts editing, letters follow",
     ScreenOptions,
     [](ShellProgram& p) { p.W().OptionsGroup->Position = OptName; },
     {kEnter, plat::kScanB, plat::kScanO},
     ScreenOptions,
     1,
     [](ShellProgram& p) { EXPECT_EQ(p.form->NameFieldText(), "Bo"); }},
    {"options: Escape goes back wherever the focus is",
     ScreenOptions,
     [](ShellProgram& p) { p.W().OptionsGroup->Position = OptMusicOff; },
     {kEsc},
     ScreenMenu,
     1,
     [](ShellProgram& p) {
       // Escape moves the focus to the back button before leaving. The focus stood on OptMusicOff,
       // yet the music stays on, because resting on an option does not choose it.
       EXPECT_EQ(p.W().OptionsGroup->Position, OptBack);
       EXPECT_TRUE(p.state.Config.MusicOn);
     }},
    {"scores: Escape to the menu", ScreenHighScores, nullptr, {kEsc}, ScreenMenu, 0, nullptr},
    {"scores: Enter on clear asks", ScreenHighScores, nullptr, {kEnter}, ScreenClearScores, 1, nullptr},
    {"scores: Up wraps to back", ScreenHighScores, nullptr, {kUp, kEnter}, ScreenMenu, 2, nullptr},
    {"help 1: previous does nothing and does not click", ScreenHelp1, nullptr, {kEnter}, ScreenHelp1, 0, nullptr},
    {"help 1: next", ScreenHelp1, nullptr, {kRight, kEnter}, ScreenHelp2, 2, nullptr},
    {"help 6: next does nothing",
     ScreenHelp6,
     [](ShellProgram& p) { p.W().HelpMenu->SetSelected(1); },
     {kEnter},
     ScreenHelp6,
     0,
     nullptr},
    {"help 6: previous", ScreenHelp6, nullptr, {kSpace}, ScreenHelp5, 1, nullptr},
    {"help 3: Escape to the menu", ScreenHelp3, nullptr, {kEsc}, ScreenMenu, 0, nullptr},
    {"waiting screen ignores keys", ScreenPleaseWait, nullptr, {kEsc, kEnter}, ScreenPleaseWait, 0, nullptr},
};

// Plays each row on its own program and compares screen, clicks and then the row's own check. The
// EXPECT macros do not end the test, so a wrong row leaves the later ones running.
TEST(PollKeyboard, ScreensAndBatches) {
  int i = 0;
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // The counter gives the rows the suffixes ".0", ".1", ".2" and so on in table order, so no two
    // programs of this test share one.
    ShellProgram p(c.screen, false, "." + std::to_string(i++));
    if (c.setup) c.setup(p);
    // Read after the setup, so clicks made while preparing the row are left out of the difference
    // below.
    const int64_t clicks = p.Clicks();
    p.Keys(c.keys);
    EXPECT_EQ(p.state.ScreenState, c.next);
    if (c.clicks >= 0) {
      EXPECT_EQ(p.Clicks() - clicks, c.clicks);
    }
    // Runs last, when the batch has been played in full, and may therefore look at any state the
    // keys changed.
    if (c.check) c.check(p);
  }
}

// MouseUsed turns true when the pointer moves and false when a poll reads keyboard events. The
// test goes back and forth between the two to show that the last input wins.
TEST(PollKeyboard, AKeyHandsTheWidgetsToTheKeyboard) {
  ShellProgram p;
  p.backend.MouseMove(300, 250);
  EXPECT_TRUE(p.form->MouseUsed);
  p.Keys({kDown});
  EXPECT_FALSE(p.form->MouseUsed);
  // A release alone is a batch too.
  p.backend.MouseMove(300, 250);
  p.backend.input().KeyDown(plat::kScanA);
  // Reads the press now, so that the buffer holds nothing but the release at the second poll.
  p.form->PollKeyboard();
  // Sets MouseUsed again. Without this move the flag would still be false from the press, and the
  // last check would prove nothing about the release.
  p.backend.MouseMove(300, 250);
  p.backend.input().KeyUp(plat::kScanA);
  p.form->PollKeyboard();
  EXPECT_FALSE(p.form->MouseUsed);
}

// The menu item under the pointer is chosen only when the pointer moves: not when the window
// opens under it, and not when the window comes back with the pointer where it was.
TEST(PointerChoice, OnlyAMoveChoosesTheItemUnderThePointer) {
  constexpr int32_t kX = 300, kHighScoresY = 305, kOptionsY = 250;
  // The sanity of the fixture: a move there chooses "High scores".
  {
    ShellProgram p(ScreenMenu, false, ".moved");
    p.backend.MouseMove(kX, kHighScoresY);
    p.backend.RunFor(20);
    // The blocks below place the pointer at the same spot and mean item 2 by it, so the test stops
    // here if the position no longer hits that item.
    ASSERT_EQ(p.W().MainMenu->ItemIndex, 2);
  }
  // The window opens with the pointer resting over "High scores": Enter starts a game.
  {
    ShellProgram p(ScreenMenu, false, ".placed");
    // MousePlace puts the pointer there without counting as a move, unlike MouseMove: MouseUsed
    // stays false and the menu keeps item 0.
    p.backend.MousePlace(kX, kHighScoresY);
    p.backend.RunFor(50);
    EXPECT_FALSE(p.form->MouseUsed);
    EXPECT_EQ(p.W().MainMenu->ItemIndex, 0);
    p.Keys({kEnter});
    EXPECT_EQ(p.state.ScreenState, ScreenGame);
  }
  // A press without a move still takes what lies under the pointer.
  {
    ShellProgram p(ScreenMenu, false, ".placed-press");
    p.backend.MousePlace(kX, kHighScoresY);
    p.backend.RunFor(20);
    p.backend.MouseDown(kX, kHighScoresY);
    EXPECT_EQ(p.state.ScreenState, ScreenHighScores);
  }
  // The keys chose "Options" after the pointer went over "High scores"; the window loses the
  // focus and gets it back without the pointer moving: the keys' choice stays.
  {
    ShellProgram p(ScreenMenu, false, ".back");
    p.backend.MouseMove(kX, kHighScoresY);
    p.backend.RunFor(20);
    p.Keys({kUp});
    // Up went from item 2 to item 1. This must hold before the focus is lost, or the same value
    // afterwards would not show that the keys' choice was kept.
    ASSERT_EQ(p.W().MainMenu->ItemIndex, 1);
    p.backend.Deactivate();
    p.backend.RunFor(20);
    p.backend.Activate();
    // Repeats the position the pointer already had, which stands for a window coming back under a
    // resting pointer.
    p.backend.MousePlace(kX, kHighScoresY);
    p.backend.RunFor(50);
    EXPECT_EQ(p.W().MainMenu->ItemIndex, 1);
    // A real move hands the choice to the pointer again.
    p.backend.MouseMove(kX, kOptionsY + 1);
    // The pointer already rests at this height, so going straight to it would be no change. The
    // detour over the options item makes this a true move.
    p.backend.MouseMove(kX, kHighScoresY);
    p.backend.RunFor(20);
    EXPECT_TRUE(p.form->MouseUsed);
    EXPECT_EQ(p.W().MainMenu->ItemIndex, 2);
  }
}

TEST(PollKeyboard, AtMostEightEventsATurn) {
  ShellProgram p(ScreenMenu);
  // Twelve presses without releases: the buffer keeps eight, one poll reads them all.
  // Letters the menu does nothing with (R would open the replays).
  const uint8_t keys[] = {plat::kScanQ, plat::kScanW, plat::kScanE, plat::kScanG, plat::kScanT, plat::kScanU,
                          plat::kScanI, plat::kScanO, plat::kScanA, plat::kScanS, plat::kScanD, kDown};
  // The presses go straight to the device with no poll between them, which is what lets twelve
  // events meet a buffer of eight.
  for (uint8_t k : keys) p.backend.input().KeyDown(k);
  p.form->PollKeyboard();
  EXPECT_EQ(p.W().MainMenu->ItemIndex, 0);  // the Down was the twelfth, never buffered
  // Down still counts as held from its twelfth press, so it is released before being pressed anew.
  // The poll above has emptied the buffer, and both events fit.
  p.backend.input().KeyUp(kDown);
  p.backend.input().KeyDown(kDown);
  p.form->PollKeyboard();
  EXPECT_EQ(p.W().MainMenu->ItemIndex, 1);
}

TEST(PollKeyboard, ALostKeyboardIsAcquiredAFewTimesATurnAndFramesGoOn) {
  ShellProgram p(ScreenMenu);
  p.backend.input().LoseKeyboard(1000000);  // the system keeps refusing
  // Forgets the calls made at start-up, so the count below holds only the attempts of the 60 ms
  // run.
  p.backend.ClearCalls();
  const uint64_t frames = p.form->FramesDrawn();
  p.backend.RunFor(60);
  // A frame about every 6 ms makes roughly ten in 60 ms. Asking for more than five leaves room for
  // the rhythm and still fails if the refusals hold up the drawing.
  EXPECT_GT(p.form->FramesDrawn(), frames + 5);
  const int tries = p.Count("keyboard.Acquire");
  EXPECT_GT(tries, 0);
  // Allows three attempts for each of the 60 ms, 180 in all, so a loop that keeps trying until the
  // device answers would be caught.
  EXPECT_LE(tries, 3 * 60);
  // A keyboard that comes back after two refusals works again from the next turn.
  ShellProgram q(ScreenMenu, false, ".again");
  // Two refusals fit within the attempts of one turn, so the device is back at its end, though too
  // late for the Down sent with it.
  q.backend.input().LoseKeyboard(2);
  q.Keys({kDown});  // this turn's events are lost; the device comes back
  EXPECT_EQ(q.W().MainMenu->ItemIndex, 0);
  EXPECT_TRUE(q.backend.input().KeyboardAcquired());
  q.Keys({kDown});
  EXPECT_EQ(q.W().MainMenu->ItemIndex, 1);
}

TEST(PollKeyboard, LosingTheFocusPausesOnlyARunningGame) {
  for (int8_t phase : {PhasePlaying, PhaseBanner, PhaseOver}) {
    ShellProgram p(ScreenGame, false, "." + std::to_string(phase));
    p.Game(phase);
    p.backend.RunFor(20);
    p.backend.Deactivate();
    p.backend.RunFor(20);
    // Only the playing phase may lead to the pause screen; a banner or a finished game stays where
    // it is. The cast prints the phase as a number, as an int8_t would be written out as a
    // character.
    EXPECT_EQ(p.state.ScreenState, phase == PhasePlaying ? ScreenPause : ScreenGame) << int(phase);
  }
}

TEST(PollKeyboard, PauseShowsTheFrozenGameFrame) {
  ShellProgram p(ScreenGame);
  p.Game(PhasePlaying);
  p.backend.RunFor(20);
  // Something only the last game frame holds.
  p.form->FrameSurface->SetPixel(400, 500, 0x123456);
  // P has to follow the marked pixel directly. A game frame drawn in between would paint over the
  // mark.
  p.Keys({kP});
  ASSERT_EQ(p.state.ScreenState, ScreenPause);
  p.backend.RunFor(20);
  // The 20 ms run has drawn pause frames by now, so the mark can be on the screen only if they are
  // built on the kept frame and the game is not drawn afresh.
  EXPECT_EQ(p.backend.Screen()->Pixel(400, 500), 0x123456u);
}

TEST(ScanCodeToChar, LettersBackspaceAndTheRest) {
  const std::string rowQ = "QWERTYUIOP", rowA = "ASDFGHJKL", rowZ = "ZXCVBNM";
  // Goes through all 256 codes. The counter is an int because a uint8_t would wrap to 0 after 255
  // and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    // '0' is the answer for a key that gives no letter, and '~' stands for Backspace. The name
    // fields must treat both as signals and not as text.
    char expected = '0';
    if (code == 0x0E) expected = '~';
    // Letter codes run along the keyboard rows and not along the alphabet: 0x12 is offset 2 in the
    // top row and gives 'E'. Codes between the rows, such as 0x1A, keep '0'.
    if (code >= 0x10 && code <= 0x19) expected = rowQ[static_cast<size_t>(code - 0x10)];
    if (code >= 0x1E && code <= 0x26) expected = rowA[static_cast<size_t>(code - 0x1E)];
    if (code >= 0x2C && code <= 0x32) expected = rowZ[static_cast<size_t>(code - 0x2C)];
    EXPECT_EQ(ScanCodeToChar(static_cast<uint8_t>(code)), expected) << code;
  }
}

// A notch up takes the next higher stocked weapon and a notch down the next lower one. With {0, 0,
// 0, 5, 0}, up from 1 skips the empty slot 2 and lands on 3, and up from 3 finds nothing higher
// and returns to 0.
TEST(Wheel, ChangesWeaponOnlyWhilePlaying) {
  struct Case {
    int8_t phase;
    uint8_t weapon;
    // Indexed by weapon number. Slot 0 may hold 0 and still be chosen, as the rows that end on
    // weapon 0 show.
    std::array<uint16_t, 5> ammo;
    int notches;
    uint8_t expected;
    uint64_t taken;  // notches the game took as a weapon change (and noted)
  } cases[] = {
      {PhasePlaying, 4, {0, 1, 1, 1, 1}, 1, 4, 0},   // up at weapon 4 does nothing
      {PhasePlaying, 0, {0, 0, 0, 0, 0}, -1, 0, 1},  // down at weapon 0 changes nothing, but is taken
      {PhasePlaying, 0, {0, 0, 0, 0, 0}, 1, 0, 1},   // so is up with nothing stocked
      {PhasePlaying, 3, {0, 0, 0, 5, 0}, -1, 0, 1},  // down from 3 to 0 over empty weapons
      {PhasePlaying, 1, {0, 0, 0, 5, 0}, 1, 3, 1},
      {PhasePlaying, 3, {0, 0, 0, 5, 0}, 1, 0, 1},  // no higher weapon stocked
      {PhaseBanner, 1, {0, 0, 0, 5, 0}, 1, 1, 0},
      {PhaseArriving, 3, {0, 1, 0, 5, 0}, -1, 3, 0},
  };
  for (const Case& c : cases) {
    ShellProgram p(ScreenGame);
    GameSession& g = p.Game(c.phase);
    g.Weapon = c.weapon;
    g.Ammo = c.ammo;
    p.backend.MouseWheel(c.notches);
    EXPECT_EQ(g.Weapon, c.expected) << int(c.phase) << " " << int(c.weapon) << " " << c.notches;
    // The weapon alone cannot tell an ignored notch from one that was taken without effect. Up at
    // weapon 4 and down at weapon 0 both leave the weapon as it was, but only the second is
    // counted.
    EXPECT_EQ(p.form->WheelWeaponChanges(), c.taken) << int(c.phase) << " " << int(c.weapon) << " " << c.notches;
  }
  // Not on another screen either.
  ShellProgram p(ScreenPause, false, ".pause");
  GameSession& g = p.Game(PhasePlaying);
  // Stock in slot 1 gives the notch something to change to, so weapon 0 afterwards is due to the
  // screen.
  g.Ammo = {0, 5, 0, 0, 0};
  p.backend.MouseWheel(1);
  EXPECT_EQ(g.Weapon, 0);
  EXPECT_EQ(p.form->WheelWeaponChanges(), 0u);
}

TEST(AltKeys, AltEnterSwitchesTheDisplayOncePerPress) {
  ShellProgram p(ScreenOptions);
  ASSERT_TRUE(p.state.Config.Windowed);
  p.backend.ClearCalls();
  // The pause runs on the backend's own clock, so the elapsed time can be compared exactly and
  // needs no tolerance.
  const uint32_t before = p.backend.Now();
  const uint8_t enter = plat::kScanEnter;
  p.form->OnKeyDown(enter, plat::kHeldAlt);
  EXPECT_FALSE(p.state.Config.Windowed);
  EXPECT_TRUE(p.backend.FullScreen());
  EXPECT_FALSE(p.W().OptionsGroup->Rows[0].FirstOn);  // the options toggle follows
  EXPECT_EQ(p.backend.Now() - before, 300u);
  EXPECT_TRUE(p.backend.input().KeyboardAcquired());
  // The key held down repeats: no further switch, no pause.
  p.form->OnKeyDown(enter, plat::kHeldAlt | plat::kRepeated);
  EXPECT_FALSE(p.state.Config.Windowed);
  // Still measured from the first press: 300 ms in total means the repeat added no pause.
  EXPECT_EQ(p.backend.Now() - before, 300u);
  // Without the repeat flag this counts as a new press and switches back to the window.
  p.form->OnKeyDown(enter, plat::kHeldAlt);
  EXPECT_TRUE(p.state.Config.Windowed);
  // Alt with another key pauses 300 ms around an unacquired keyboard and switches nothing;
  // a key without Alt does nothing at all.
  p.backend.ClearCalls();
  // A new starting point, because the second switch above has moved the clock on as well.
  const uint32_t t = p.backend.Now();
  const uint8_t x = plat::kScanX;
  p.form->OnKeyDown(x, plat::kHeldAlt);
  EXPECT_EQ(p.backend.Now() - t, 300u);
  EXPECT_EQ(p.Count("keyboard.Unacquire"), 1);
  EXPECT_EQ(p.Count("keyboard.Acquire"), 1);
  EXPECT_TRUE(p.state.Config.Windowed);
  p.form->OnKeyDown(enter, 0);
  // The total stays at the 300 ms of Alt+X, so the plain Enter added nothing.
  EXPECT_EQ(p.backend.Now() - t, 300u);
  // Through the backend's own key message as the runner sends it.
  p.backend.input().KeyDown(plat::kScanLeftAlt);
  // Left Alt is held on the device while Enter arrives as a key message, and goes up only after
  // Enter does. The switch shows that the message was taken with Alt held.
  p.backend.KeyDown(plat::kScanEnter);
  p.backend.KeyUp(plat::kScanEnter);
  p.backend.input().KeyUp(plat::kScanLeftAlt);
  EXPECT_FALSE(p.state.Config.Windowed);
  // The Enter of the Alt+Enter is not left in the buffer for the options screen.
  p.form->PollKeyboard();
  EXPECT_EQ(p.state.ScreenState, ScreenOptions);
  EXPECT_FALSE(p.state.Config.Windowed);
}

}  // namespace
