// The SDL backend's message loop under an X server of its own: which mouse buttons reach the
// main window's handlers, and where; which key messages are the keyboard's repeats.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/loaded_libraries.h"
#include "shell/sdl_program.h"

extern "C" const char* __lsan_default_suppressions() { return sdl_test::kSystemLeakSuppressions; }

namespace {

using namespace plat;

// Records the mouse presses; ends the loop on its first idle turn.
struct PressLog : WindowEvents {
  explicit PressLog(App& a) : app(a) {}
  void OnCreate() override {}
  void OnIdle(bool& done) override {
    done = false;
    app.Terminate(0);
  }
  void OnActivate() override {}
  void OnDeactivate() override {}
  void OnRestore() override {}
  void OnCloseQuery(bool&) override {}
  void OnCanResize(int32_t&, int32_t&, bool&) override {}
  void OnKeyDown(uint8_t key, ShiftState shift) override {
    keys += std::to_string(key) + ((shift & kHeldAlt) ? " alt" : "") + ((shift & kRepeated) ? " repeat" : "") + ";";
  }
  void OnMouseDown(MouseButton button, ShiftState, int32_t x, int32_t y) override {
    log += button == MouseButton::Left ? "left " : button == MouseButton::Right ? "right " : "middle ";
    log += std::to_string(x) + "," + std::to_string(y) + ";";
  }
  void OnMouseMove(ShiftState, int32_t x, int32_t y) override {
    pointer += "move " + std::to_string(x) + "," + std::to_string(y) + ";";
  }
  void OnMousePlaced(int32_t x, int32_t y) override {
    pointer += "placed " + std::to_string(x) + "," + std::to_string(y) + ";";
  }
  void OnWheelDown(ShiftState, Point, bool&) override {}
  void OnWheelUp(ShiftState, Point, bool&) override {}
  bool OnSystemCommand(uint32_t) override { return false; }
  void OnWindowMoved() override {}

  App& app;
  std::string log;
  std::string keys;
  std::string pointer;
};

TEST(SdlEvents, OnlyTheLeftRightAndMiddleButtonsPress) {
  shell_test::SdlProgram program;
  if (!program.Started()) return;
  const Platform platform = program.platform();
  PressLog form(platform.app);
  platform.app.AttachWindow(form);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  struct Press {
    Uint8 button;
    int x, y;
  } presses[] = {{SDL_BUTTON_X1, 1, 2},
                 {SDL_BUTTON_LEFT, 30, 40},
                 {SDL_BUTTON_X2, 3, 4},
                 {SDL_BUTTON_RIGHT, 50, 60},
                 {SDL_BUTTON_MIDDLE, 70, 80}};
  for (const Press& p : presses) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = p.button;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  EXPECT_EQ(platform.app.Run(), 0);
  // The window is 800 x 600: window points are frame pixels.
  EXPECT_EQ(form.log, "left 30,40;right 50,60;middle 70,80;");
}

// SDL's first position of the pointer, which comes without relative motion when the window
// opens or comes up under it, is no move of the player's; a motion is.
TEST(SdlEvents, APositionWithoutMotionIsNoMove) {
  shell_test::SdlProgram program;
  if (!program.Started()) return;
  const Platform platform = program.platform();
  PressLog form(platform.app);
  platform.app.AttachWindow(form);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  struct Motion {
    int x, y, xrel, yrel;
  } motions[] = {{300, 305, 0, 0}, {301, 305, 1, 0}, {301, 300, 0, -5}, {250, 250, 0, 0}};
  for (const Motion& m : motions) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = m.x;
    e.motion.y = m.y;
    e.motion.xrel = m.xrel;
    e.motion.yrel = m.yrel;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  EXPECT_EQ(platform.app.Run(), 0);
  EXPECT_EQ(form.pointer, "placed 300,305;move 301,305;move 301,300;placed 250,250;");
}

// A held key's auto-repeat reaches the key handler marked, so that one press acts once.
TEST(SdlEvents, KeyRepeatsAreMarked) {
  shell_test::SdlProgram program;
  if (!program.Started()) return;
  const Platform platform = program.platform();
  PressLog form(platform.app);
  platform.app.AttachWindow(form);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (Uint8 repeat : {Uint8{0}, Uint8{1}, Uint8{1}}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  EXPECT_EQ(platform.app.Run(), 0);
  EXPECT_EQ(form.keys, "28 alt;28 alt repeat;28 alt repeat;");  // 28: kScanEnter
}

}  // namespace
