// SDL's game controller events through the backend's pads, without a display: each SDL button's
// key, the stick, unplugging with keys held, and a pad plugged in twice.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "key_events.h"
#include "platform/input_devices.h"
#include "platform/sdl/gamepad.h"
#include "platform/virtual_pad.h"

namespace {

using namespace plat;

// The keyboard device, SDL's pads feeding it, and virtual pads to plug in.
class SdlPads : public testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    hub = std::make_unique<InputHub>([] { return 0u; });
    hub->Create();
    keyboard = plat_test::AcquiredKeyboard(*hub);
    pads = std::make_unique<sdl::SdlGamepads>(*hub);
    // Pads of the machine itself, if any, come first; the cases count from them.
    Pump();
    Events();
    before = pads->Open();
  }
  void TearDown() override {
    virtualPads.clear();
    pads.reset();
    keyboard.reset();
    hub.reset();
    SDL_Quit();
  }

  // Plugs in a virtual pad with every standard button and axis; returns its slot.
  int Plug() {
    virtualPads.push_back(std::make_unique<sdl_test::VirtualPad>());
    EXPECT_TRUE(virtualPads.back()->Plug()) << SDL_GetError();
    return static_cast<int>(virtualPads.size()) - 1;
  }
  void Unplug(int slot) { Pad(slot).Unplug(); }
  sdl_test::VirtualPad& Pad(int slot) { return *virtualPads[static_cast<size_t>(slot)]; }

  // Hands every pending event to the pads; the number of removals they reported.
  int Pump() {
    SDL_Event e;
    int removed = 0;
    while (SDL_PollEvent(&e))
      if (pads->Handle(e) == sdl::SdlGamepads::Result::Removed) ++removed;
    return removed;
  }
  // The buffered key events since the last look ("+1C -1C ...").
  std::string Events() { return plat_test::KeyEvents(*keyboard); }

  std::unique_ptr<InputHub> hub;
  std::unique_ptr<InputDevice> keyboard;
  std::unique_ptr<sdl::SdlGamepads> pads;
  std::vector<std::unique_ptr<sdl_test::VirtualPad>> virtualPads;
  size_t before = 0;
};

TEST_F(SdlPads, EverySdlButtonPressesItsKey) {
  struct Case {
    SDL_GameControllerButton button;
    PadLayout layout;
    const char* events;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, PadLayout::Game, "+1D -1D"},
      {SDL_CONTROLLER_BUTTON_A, PadLayout::Menus, "+1C -1C"},
      {SDL_CONTROLLER_BUTTON_B, PadLayout::Menus, "+1 -1"},
      {SDL_CONTROLLER_BUTTON_X, PadLayout::Game, "+39 -39"},
      {SDL_CONTROLLER_BUTTON_Y, PadLayout::Game, ""},
      {SDL_CONTROLLER_BUTTON_BACK, PadLayout::Game, "+1 -1"},
      {SDL_CONTROLLER_BUTTON_GUIDE, PadLayout::Game, ""},
      {SDL_CONTROLLER_BUTTON_START, PadLayout::Game, "+19 -19"},
      {SDL_CONTROLLER_BUTTON_START, PadLayout::Menus, "+1C -1C"},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadLayout::Game, ""},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadLayout::Game, "+39 -39"},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadLayout::Game, "+39 -39"},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PadLayout::Game, "+C8 -C8"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadLayout::Game, "+D0 -D0"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadLayout::Menus, "+CB -CB"},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadLayout::Menus, "+CD -CD"},
  };
  const int pad = Plug();
  Pump();
  ASSERT_EQ(pads->Open(), before + 1);
  for (const Case& c : cases) {
    hub->SetPadLayout(c.layout);
    Pad(pad).Button(c.button, true);
    Pump();
    Pad(pad).Button(c.button, false);
    Pump();
    EXPECT_EQ(Events(), c.events) << SDL_GameControllerGetStringForButton(c.button);
  }
}

TEST_F(SdlPads, TheLeftStickIsTheArrowsAndTheRightStickNothing) {
  const int pad = Plug();
  Pump();
  struct Move {
    SDL_GameControllerAxis axis;
    Sint16 value;
    const char* events;
  } moves[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 9000, ""},         {SDL_CONTROLLER_AXIS_LEFTX, 30000, "+CD"},
      {SDL_CONTROLLER_AXIS_LEFTY, -30000, "+C8"},    {SDL_CONTROLLER_AXIS_LEFTX, 0, "-CD"},
      {SDL_CONTROLLER_AXIS_LEFTY, 30000, "-C8 +D0"}, {SDL_CONTROLLER_AXIS_RIGHTX, -32768, ""},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, ""},       {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, ""},
      {SDL_CONTROLLER_AXIS_LEFTY, 0, "-D0"},
  };
  for (const Move& m : moves) {
    Pad(pad).Axis(m.axis, m.value);
    Pump();
    EXPECT_EQ(Events(), m.events) << SDL_GameControllerGetStringForAxis(m.axis) << " " << m.value;
  }
}

TEST_F(SdlPads, UnpluggingLetsGoAndIsReportedOncePerPad) {
  hub->SetPadLayout(PadLayout::Game);
  const int first = Plug();
  const int second = Plug();
  EXPECT_EQ(Pump(), 0);
  ASSERT_EQ(pads->Open(), before + 2);
  Pad(first).Button(SDL_CONTROLLER_BUTTON_A, true);
  Pad(second).Button(SDL_CONTROLLER_BUTTON_A, true);
  Pad(first).Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Pump();
  EXPECT_EQ(Events(), "+1D +CB");
  Unplug(first);
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(Events(), "-CB");  // the other pad still fires
  EXPECT_EQ(pads->Open(), before + 1);
  Unplug(second);
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(Events(), "-1D");
  EXPECT_EQ(pads->Open(), before);
  // Plugged in again, a pad works as before.
  const int again = Plug();
  EXPECT_EQ(Pump(), 0);
  Pad(again).Button(SDL_CONTROLLER_BUTTON_START, true);
  Pump();
  EXPECT_EQ(Events(), "+19");
}

TEST_F(SdlPads, OtherEventsAreLeftAlone) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  EXPECT_EQ(pads->Handle(e), sdl::SdlGamepads::Result::Ignored);
  e.type = SDL_JOYBUTTONDOWN;
  EXPECT_EQ(pads->Handle(e), sdl::SdlGamepads::Result::Ignored);
  // A controller event of a pad that was never plugged in presses nothing.
  e = SDL_Event{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = 77;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  EXPECT_EQ(pads->Handle(e), sdl::SdlGamepads::Result::Handled);
  e = SDL_Event{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = 77;
  EXPECT_EQ(pads->Handle(e), sdl::SdlGamepads::Result::Handled);
  EXPECT_EQ(Events(), "");
}

}  // namespace
