// A game pad on the main window (headless): its buttons act as the keys of the screen in force,
// the game reads them beside the keyboard's, and unplugging the pad pauses a running game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/shell_program.h"

namespace {

using namespace brinwick;
using plat::PadAxis;
using plat::PadButton;
using shell_test::ShellProgram;

// The tests never plug a pad in by a call of its own: the first event under this number stands for
// its arrival, and the same number after an unplug stands for the same pad.
constexpr int32_t kPad = 3;

// A press and release of a pad button, with the idle turns between that read it.
void Tap(ShellProgram& p, PadButton button) {
  // The turn between press and release matters: with both queued before one turn, the program
  // might see only the released state.
  p.backend.Pad(kPad, button, true);
  p.backend.Turn();
  p.backend.Pad(kPad, button, false);
  p.backend.Turn();
}

// The key in the game's reading of the keyboard.
bool GameSees(ShellProgram& p, uint8_t scanCode) {
  // Zeroed first, because a failed read marks the test failed but does not stop it, and the lookup
  // below still needs defined bytes.
  uint8_t keys[plat::kKeyboardStateSize] = {};
  EXPECT_EQ(p.form->Keyboard()->GetDeviceState(plat::kKeyboardStateSize, keys), plat::kInputOk);
  return keys[scanCode] == plat::kPressed;
}

TEST(PadInput, ButtonsActAsTheKeysOfTheScreenInForce) {
  struct Case {
    const char* name;
    int32_t screen;
    std::function<void(ShellProgram&)> setup;
    std::vector<PadButton> taps;
    // Compared once, after the last tap. For Back followed by A it equals the starting screen, so
    // only that case's check on the phase shows that the dialog was answered.
    int32_t next;
    std::function<void(ShellProgram&)> check;
  } cases[] = {
      {"menu: A chooses the start button",
       ScreenMenu,
       nullptr,
       {PadButton::A},
       ScreenGame,
       [](ShellProgram& p) { EXPECT_NE(p.state.CurrentGame, nullptr); }},
      {"menu: down on the D-pad and Start open the options",
       ScreenMenu,
       nullptr,
       {PadButton::DpadDown, PadButton::Start},
       ScreenOptions,
       nullptr},
      {"menu: Back asks to close", ScreenMenu, nullptr, {PadButton::Back}, ScreenExitConfirm, nullptr},
      {"exit dialog: B goes back", ScreenExitConfirm, nullptr, {PadButton::B}, ScreenMenu, nullptr},
      {"game: A fires and does not choose anything",
       ScreenGame,
       [](ShellProgram& p) { p.Game(PhasePlaying); },
       {PadButton::A},
       ScreenGame,
       nullptr},
      {"game: Start pauses",
       ScreenGame,
       [](ShellProgram& p) { p.Game(PhasePlaying); },
       {PadButton::Start},
       ScreenPause,
       nullptr},
      {"pause: Start resumes",
       ScreenPause,
       [](ShellProgram& p) { p.Game(PhasePlaying); },
       {PadButton::Start},
       ScreenGame,
       nullptr},
      {"game: a shoulder button changes weapon",
       ScreenGame,
       [](ShellProgram& p) {
         // Entry 2 is the only one with ammo, so the expected Weapon 2 shows that the change lands
         // on a stocked entry.
         p.Game(PhasePlaying).Ammo = {0, 0, 4, 0, 0};
       },
       {PadButton::RightShoulder},
       ScreenGame,
       [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Weapon, 2); }},
      {"game: X changes weapon",
       ScreenGame,
       [](ShellProgram& p) {
         // Here entry 1 is the stocked one, so the expected number differs from the shoulder
         // button's case.
         p.Game(PhasePlaying).Ammo = {0, 3, 0, 0, 0};
       },
       {PadButton::X},
       ScreenGame,
       [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Weapon, 1); }},
      {"game: Back asks to quit, and A there answers the selected Yes",
       ScreenGame,
       [](ShellProgram& p) { p.Game(PhasePlaying); },
       {PadButton::Back, PadButton::A},
       ScreenGame,
       [](ShellProgram& p) { EXPECT_EQ(p.state.CurrentGame->Phase, PhaseOver); }},
      {"name entry: Start confirms and types no letter",
       ScreenNameEntry,
       [](ShellProgram& p) {
         // The score has to be in the session before Start confirms, since the check looks for
         // 5000 at the head of the table.
         p.Game(PhaseOver).Score = 5000;
         p.W().NameField->SetText("Anna");
       },
       {PadButton::Start},
       ScreenSendScore,
       [](ShellProgram& p) {
         // The name was set directly, so a letter typed by the button would show up as a different
         // text.
         EXPECT_EQ(p.W().NameField->Text, "Anna");
         EXPECT_EQ(p.state.HighScores[0].Score, 5000);
       }},
  };
  for (const Case& c : cases) {
    // The pointer difference is the case's index, giving ".0", ".1" and so on; it holds only while
    // c is a reference into the array, not a copy.
    ShellProgram p(c.screen, false, std::string(".") + std::to_string(&c - cases));
    SCOPED_TRACE(c.name);
    // A nullptr in the table becomes an empty std::function, which would throw if called.
    if (c.setup) c.setup(p);
    p.backend.Turn();  // the form tells the input which screen it is on
    for (PadButton b : c.taps) Tap(p, b);
    EXPECT_EQ(p.state.ScreenState, c.next);
    if (c.check) c.check(p);
  }
}

TEST(PadInput, TheGameReadsPadAndKeyboardSideBySide) {
  ShellProgram p(ScreenGame);
  p.Game(PhasePlaying);
  p.backend.Turn();
  // -32768 is the lowest signed 16-bit value, the stick pushed fully left. Left is then held
  // twice, by stick and keyboard.
  p.backend.PadStick(kPad, PadAxis::LeftX, -32768);
  p.backend.Pad(kPad, PadButton::A, true);
  p.backend.KeyDown(plat::kScanLeft);
  p.backend.Turn();
  EXPECT_TRUE(GameSees(p, plat::kScanLeft));
  EXPECT_TRUE(GameSees(p, plat::kScanLeftCtrl));
  // On the menu A chooses a button; in play it must reach the game as fire alone.
  EXPECT_FALSE(GameSees(p, plat::kScanEnter));
  p.backend.PadStick(kPad, PadAxis::LeftX, 0);
  p.backend.Turn();
  EXPECT_TRUE(GameSees(p, plat::kScanLeft));  // the keyboard still holds it
  // Left clears only now that both holders have let go.
  p.backend.KeyUp(plat::kScanLeft);
  p.backend.Pad(kPad, PadButton::A, false);
  p.backend.Turn();
  EXPECT_FALSE(GameSees(p, plat::kScanLeft));
  EXPECT_FALSE(GameSees(p, plat::kScanLeftCtrl));
  EXPECT_EQ(p.state.ScreenState, ScreenGame);
}

TEST(PadInput, UnpluggingPausesOnlyARunningGame) {
  struct Case {
    int32_t screen;
    int8_t phase;  // no session for -100
    int32_t next;
  } cases[] = {
      {ScreenGame, PhasePlaying, ScreenPause}, {ScreenGame, PhaseBanner, ScreenGame},
      {ScreenGame, PhaseOver, ScreenGame},     {ScreenMenu, -100, ScreenMenu},
      {ScreenOptions, -100, ScreenOptions},
  };
  for (const Case& c : cases) {
    // The screen alone would repeat for the three game rows, so the phase is added to keep the
    // suffixes distinct.
    ShellProgram p(c.screen, false, "." + std::to_string(c.screen) + "." + std::to_string(c.phase));
    if (c.phase != -100) p.Game(c.phase);
    p.backend.Turn();
    // The pad is unplugged with this button still down, so no release ever arrives.
    p.backend.Pad(kPad, PadButton::DpadRight, true);
    p.backend.RunFor(20);
    p.backend.UnplugPad(kPad);
    p.backend.RunFor(20);
    // The cast prints the phase as a number; an int8_t would be streamed as a character.
    EXPECT_EQ(p.state.ScreenState, c.next) << c.screen << " " << int(c.phase);
  }
}

TEST(PadInput, UnplugMidGameThenPlugInAgain) {
  ShellProgram p(ScreenGame);
  p.Game(PhasePlaying);
  p.backend.Turn();
  // Moving right and firing.
  p.backend.PadStick(kPad, PadAxis::LeftX, 30000);
  p.backend.Pad(kPad, PadButton::A, true);
  p.backend.RunFor(20);
  EXPECT_TRUE(GameSees(p, plat::kScanRight));
  EXPECT_TRUE(GameSees(p, plat::kScanLeftCtrl));
  // Something only the last game frame holds, for the frozen pause frame.
  p.form->FrameSurface->SetPixel(400, 500, 0x123456);
  // No turn follows before the checks: the pause and the letting go of held keys must happen
  // within this call.
  p.backend.UnplugPad(kPad);
  EXPECT_EQ(p.state.ScreenState, ScreenPause);
  EXPECT_FALSE(GameSees(p, plat::kScanRight));
  EXPECT_FALSE(GameSees(p, plat::kScanLeftCtrl));
  p.backend.RunFor(20);
  // The marked pixel survives only if the pause screen shows the kept frame instead of drawing the
  // game anew.
  EXPECT_EQ(p.backend.Screen()->Pixel(400, 500), 0x123456u);
  // The same pad back: Start resumes, and it steers again.
  Tap(p, PadButton::Start);
  EXPECT_EQ(p.state.ScreenState, ScreenGame);
  // The D-pad steers this time, where the stick did before the unplugging.
  p.backend.Pad(kPad, PadButton::DpadLeft, true);
  p.backend.Turn();
  EXPECT_TRUE(GameSees(p, plat::kScanLeft));
  p.backend.Pad(kPad, PadButton::DpadLeft, false);
  p.backend.Turn();
  EXPECT_FALSE(GameSees(p, plat::kScanLeft));
  EXPECT_EQ(p.state.ScreenState, ScreenGame);
}

}  // namespace
