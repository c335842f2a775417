// Game pads as keys: each button's key in play and in the menus, the pad and the keyboard
// holding one key together, the stick's dead zone and hysteresis, layouts changing under a held
// button, and unplugging.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "key_events.h"
#include "platform/gamepad.h"
#include "platform/input_devices.h"

namespace {

using namespace plat;

// A hub with an acquired keyboard and the pad mapping on top.
struct Pads {
  Pads() : hub([] { return 0u; }), keys(hub) {
    hub.Create();
    keyboard = plat_test::AcquiredKeyboard(hub);
  }
  // The buffered events since the last look ("+1C -1C ...").
  std::string Events() { return plat_test::KeyEvents(*keyboard); }
  // The immediate state of one key, as the game reads it.
  bool Down(uint8_t scanCode) {
    uint8_t state[kKeyboardStateSize] = {};
    EXPECT_EQ(keyboard->GetDeviceState(kKeyboardStateSize, state), kInputOk);
    return state[scanCode] == kPressed;
  }
  InputHub hub;
  GamepadKeys keys;
  std::unique_ptr<InputDevice> keyboard;
};

TEST(GamepadKeys, EachButtonPressesItsKeyInPlayAndInTheMenus) {
  struct Case {
    PadButton button;
    PadLayout layout;
    const char* events;  // press then release
  } cases[] = {
      {PadButton::A, PadLayout::Game, "+1D -1D"},   // Ctrl: fire
      {PadButton::A, PadLayout::Menus, "+1C -1C"},  // Enter
      {PadButton::X, PadLayout::Game, "+39 -39"},   // Space: next weapon
      {PadButton::X, PadLayout::Menus, "+39 -39"},
      {PadButton::LeftShoulder, PadLayout::Game, "+39 -39"},
      {PadButton::RightShoulder, PadLayout::Game, "+39 -39"},
      {PadButton::RightShoulder, PadLayout::Menus, "+39 -39"},
      {PadButton::Start, PadLayout::Game, "+19 -19"},   // P: pause
      {PadButton::Start, PadLayout::Menus, "+1C -1C"},  // Enter, never a letter
      {PadButton::Back, PadLayout::Game, "+1 -1"},      // Escape
      {PadButton::Back, PadLayout::Menus, "+1 -1"},
      {PadButton::B, PadLayout::Menus, "+1 -1"},
      {PadButton::B, PadLayout::Game, ""},
      {PadButton::Y, PadLayout::Game, ""},
      {PadButton::Y, PadLayout::Menus, ""},
      {PadButton::DpadUp, PadLayout::Game, "+C8 -C8"},
      {PadButton::DpadDown, PadLayout::Menus, "+D0 -D0"},
      {PadButton::DpadLeft, PadLayout::Game, "+CB -CB"},
      {PadButton::DpadRight, PadLayout::Menus, "+CD -CD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(c.button) << " layout "
                                    << static_cast<int>(c.layout));
    Pads p;
    p.hub.SetPadLayout(c.layout);
    p.keys.Button(1, c.button, true);
    // While the button is down, its key (and only it) is down in the immediate state.
    std::string held;
    for (int k = 0; k < 256; ++k) {
      if (!p.Down(static_cast<uint8_t>(k))) continue;
      char buf[8];
      std::snprintf(buf, sizeof buf, "+%X", k);
      held += buf;
    }
    const std::string pressed = p.Events();
    EXPECT_EQ(held, pressed);
    p.keys.Button(1, c.button, false);
    const std::string released = p.Events();
    EXPECT_EQ(pressed + (released.empty() ? "" : " ") + released, c.events);
    for (int k = 0; k < 256; ++k) EXPECT_FALSE(p.Down(static_cast<uint8_t>(k))) << k;
  }
}

TEST(GamepadKeys, TheMenusUntilTheProgramSaysOtherwise) {
  Pads p;
  p.keys.Button(1, PadButton::A, true);
  EXPECT_EQ(p.Events(), "+1C");
}

// Steps on one hub: the keyboard, two pads, and what the program sees after each.
TEST(GamepadKeys, AKeyStaysDownWhileAnyOfItsHoldersHoldsIt) {
  struct Step {
    const char* what;
    std::function<void(Pads&)> act;
    const char* events;  // buffered by this step
    bool leftDown;       // kScanLeft in the immediate state after it
  } steps[] = {
      {"keyboard Left", [](Pads& p) { p.hub.KeyDown(kScanLeft); }, "+CB", true},
      {"pad D-pad left", [](Pads& p) { p.keys.Button(1, PadButton::DpadLeft, true); }, "", true},
      {"keyboard lets go", [](Pads& p) { p.hub.KeyUp(kScanLeft); }, "", true},
      {"the same pad's stick", [](Pads& p) { p.keys.Axis(1, PadAxis::LeftX, -30000); }, "", true},
      {"a second pad's D-pad", [](Pads& p) { p.keys.Button(2, PadButton::DpadLeft, true); }, "", true},
      {"first pad's D-pad lets go", [](Pads& p) { p.keys.Button(1, PadButton::DpadLeft, false); }, "", true},
      {"a release the pad never pressed", [](Pads& p) { p.keys.Button(1, PadButton::DpadLeft, false); }, "", true},
      {"stick back", [](Pads& p) { p.keys.Axis(1, PadAxis::LeftX, 0); }, "", true},
      {"keyboard again", [](Pads& p) { p.hub.KeyDown(kScanLeft); }, "", true},
      {"second pad lets go", [](Pads& p) { p.keys.Button(2, PadButton::DpadLeft, false); }, "", true},
      {"keyboard, the last holder", [](Pads& p) { p.hub.KeyUp(kScanLeft); }, "-CB", false},
      {"pad first", [](Pads& p) { p.keys.Button(1, PadButton::DpadLeft, true); }, "+CB", true},
      {"keyboard beside it", [](Pads& p) { p.hub.KeyDown(kScanLeft); }, "", true},
      {"pad lets go", [](Pads& p) { p.keys.Button(1, PadButton::DpadLeft, false); }, "", true},
      {"keyboard lets go last", [](Pads& p) { p.hub.KeyUp(kScanLeft); }, "-CB", false},
  };
  Pads p;
  for (const Step& s : steps) {
    s.act(p);
    EXPECT_EQ(p.Events(), s.events) << s.what;
    EXPECT_EQ(p.Down(kScanLeft), s.leftDown) << s.what;
  }
}

TEST(GamepadKeys, FireAndMoveTogetherFromBothDevices) {
  Pads p;
  p.hub.SetPadLayout(PadLayout::Game);
  p.hub.KeyDown(kScanRight);
  p.keys.Button(1, PadButton::A, true);
  p.hub.KeyDown(kScanLeftCtrl);  // Ctrl on the keyboard too
  p.keys.Axis(1, PadAxis::LeftX, 32767);
  EXPECT_EQ(p.Events(), "+CD +1D");
  EXPECT_TRUE(p.Down(kScanRight));
  EXPECT_TRUE(p.Down(kScanLeftCtrl));
  p.keys.Button(1, PadButton::A, false);
  p.hub.KeyUp(kScanRight);
  EXPECT_EQ(p.Events(), "");
  EXPECT_TRUE(p.Down(kScanLeftCtrl));
  EXPECT_TRUE(p.Down(kScanRight));
}

TEST(GamepadKeys, TheStickHasADeadZoneAndHysteresis) {
  struct Move {
    PadAxis axis;
    int32_t value;
    const char* events;
  } moves[] = {
      {PadAxis::LeftX, 0, ""},
      {PadAxis::LeftX, 8000, ""},  // a resting stick drifts
      {PadAxis::LeftX, -8000, ""},
      {PadAxis::LeftX, kStickPress - 1, ""},
      {PadAxis::LeftX, kStickPress, "+CD"},
      {PadAxis::LeftX, 32767, ""},
      {PadAxis::LeftX, 12000, ""},  // between the thresholds: still held
      {PadAxis::LeftX, kStickRelease, ""},
      {PadAxis::LeftX, kStickRelease - 1, "-CD"},
      {PadAxis::LeftX, kStickPress - 1, ""},  // back up, short of the press
      {PadAxis::LeftX, -32768, "+CB"},
      {PadAxis::LeftX, 32767, "-CB +CD"},  // straight across
      {PadAxis::LeftY, -20000, "+C8"},     // up, with right still held
      {PadAxis::LeftY, -kStickRelease, ""},
      {PadAxis::LeftY, 20000, "-C8 +D0"},
      {PadAxis::LeftX, 0, "-CD"},
      {PadAxis::LeftY, -kStickRelease + 1, "-D0"},
  };
  Pads p;
  for (const Move& m : moves) {
    p.keys.Axis(7, m.axis, m.value);
    EXPECT_EQ(p.Events(), m.events) << static_cast<int>(m.axis) << " " << m.value;
  }
}

TEST(GamepadKeys, AHeldButtonKeepsItsKeyWhenTheLayoutChanges) {
  Pads p;
  p.hub.SetPadLayout(PadLayout::Game);
  p.keys.Button(1, PadButton::A, true);  // firing as the game ends
  p.hub.SetPadLayout(PadLayout::Menus);  // the name entry comes up
  EXPECT_FALSE(p.Down(kScanEnter));
  p.keys.Button(1, PadButton::A, false);
  EXPECT_EQ(p.Events(), "+1D -1D");
  p.keys.Button(1, PadButton::A, true);
  EXPECT_EQ(p.Events(), "+1C");
}

TEST(GamepadKeys, UnpluggingLetsGoOfThePadsKeysOnly) {
  Pads p;
  p.hub.SetPadLayout(PadLayout::Game);
  p.keys.Button(1, PadButton::A, true);
  p.keys.Axis(1, PadAxis::LeftX, -30000);
  p.keys.Button(2, PadButton::X, true);
  p.hub.KeyDown(kScanLeft);
  EXPECT_EQ(p.Events(), "+1D +CB +39");
  EXPECT_EQ(p.keys.Pads(), 2u);
  EXPECT_TRUE(p.keys.Remove(1));
  EXPECT_EQ(p.Events(), "-1D");
  EXPECT_TRUE(p.Down(kScanLeft));   // the keyboard holds it
  EXPECT_TRUE(p.Down(kScanSpace));  // the other pad holds it
  EXPECT_FALSE(p.keys.Remove(1));
  EXPECT_EQ(p.keys.Pads(), 1u);
  // Plugged in again, it starts from nothing held.
  p.keys.Button(1, PadButton::A, false);
  EXPECT_EQ(p.Events(), "");
  p.keys.Button(1, PadButton::A, true);
  EXPECT_EQ(p.Events(), "+1D");
}

TEST(GamepadKeys, LosingTheFocusReleasesTheKeyboardsKeysButNotThePads) {
  Pads p;
  p.hub.SetPadLayout(PadLayout::Game);
  p.hub.KeyDown(kScanUp);
  p.hub.KeyDown(kScanSpace);
  p.keys.Button(1, PadButton::X, true);
  p.hub.ReleaseAllKeys();
  EXPECT_FALSE(p.Down(kScanUp));
  EXPECT_TRUE(p.Down(kScanSpace));
  p.Events();
  // The keyboard's key, pressed again, is a new press; the pad's release is the last one.
  p.hub.KeyDown(kScanUp);
  p.keys.Button(1, PadButton::X, false);
  EXPECT_EQ(p.Events(), "+C8 -39");
}

}  // namespace
