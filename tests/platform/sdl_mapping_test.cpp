// The SDL backend's pure parts: scancodes to key codes, the letterbox with its pointer mapping,
// and the wake-up times of the loop's idle turns.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <set>

#include "platform/input_devices.h"
#include "platform/sdl/idle_wait.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/letterbox.h"

namespace {

using namespace plat;

TEST(SdlKeymap, KeysTheGameReads) {
  struct Case {
    SDL_Scancode sc;
    uint8_t scanCode;
  } cases[] = {{SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_Y, 0x15},         {SDL_SCANCODE_P, 0x19},
               {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_N, 0x31},         {SDL_SCANCODE_SPACE, 0x39},
               {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_LEFT, 0xCB},      {SDL_SCANCODE_RIGHT, 0xCD},
               {SDL_SCANCODE_DOWN, 0xD0},   {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_Q, 0x10},
               {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Z, 0x2C},         {SDL_SCANCODE_M, 0x32},
               {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_9, 0x0A},         {SDL_SCANCODE_0, 0x0B},
               {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},     {SDL_SCANCODE_LALT, 0x38},
               {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_F1, 0x3B},
               {SDL_SCANCODE_F4, 0x3E},     {SDL_SCANCODE_F12, 0x58},       {SDL_SCANCODE_KP_ENTER, 0x9C},
               {SDL_SCANCODE_TAB, 0x0F},    {SDL_SCANCODE_UNKNOWN, 0}};
  for (const Case& c : cases) EXPECT_EQ(sdl::KeyCodeFromScancode(c.sc), c.scanCode) << int(c.sc);
}

TEST(SdlKeymap, EveryLetterAndDigitHasItsOwnCode) {
  std::set<uint8_t> seen;
  for (int i = 0; i < 26; ++i) {
    const uint8_t scanCode = sdl::KeyCodeFromScancode(SDL_SCANCODE_A + i);
    EXPECT_TRUE(seen.insert(scanCode).second) << char('A' + i);
  }
  for (int i = 0; i < 10; ++i) {
    const uint8_t scanCode = sdl::KeyCodeFromScancode(SDL_SCANCODE_1 + i);
    EXPECT_TRUE(seen.insert(scanCode).second) << i;
  }
}

TEST(Letterbox, FrameFitsWithItsAspect) {
  struct Case {
    int32_t w, h;
    Rect fit;
  } cases[] = {{800, 600, {0, 0, 800, 600}},
               {1024, 768, {0, 0, 1024, 768}},
               {1920, 1080, {240, 0, 1680, 1080}},
               {1280, 1024, {0, 32, 1280, 992}},
               {2560, 1440, {320, 0, 2240, 1440}},
               {1366, 768, {171, 0, 1195, 768}},
               {0, 600, {0, 0, 0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(sdl::FitFrame(c.w, c.h, 800, 600), c.fit) << c.w << "x" << c.h;
}

TEST(Letterbox, PointerPositionsInFramePixels) {
  const Rect fit = sdl::FitFrame(1920, 1080, 800, 600);
  struct Case {
    int32_t x, y;
    Point frame;
  } cases[] = {
      {240, 0, {0, 0}}, {1679, 1079, {799, 599}}, {960, 540, {400, 300}}, {239, 540, {-1, 300}}, {1680, 0, {800, 0}}};
  for (const Case& c : cases) EXPECT_EQ(sdl::WindowToFrame(fit, 800, 600, c.x, c.y), c.frame) << c.x << "," << c.y;
  // A frame pixel sent to the window comes back as itself.
  for (const Rect& f : {fit, sdl::FitFrame(800, 600, 800, 600), sdl::FitFrame(1280, 1024, 800, 600)})
    for (auto [x, y] : {std::pair{0, 0}, {200, 200}, {799, 599}, {401, 17}}) {
      const Point w = sdl::FrameToWindow(f, 800, 600, x, y);
      EXPECT_EQ(sdl::WindowToFrame(f, 800, 600, w.x, w.y), (Point{x, y})) << x << "," << y;
    }
}

TEST(IdleWake, WholeStepsAfterTheAnchor) {
  struct Case {
    int64_t anchor, now, wake;
  } cases[] = {{0, 0, 1'000'000},  // right after the frame: the first step
               {0, 1, 1'000'000},
               {0, 999'999, 1'000'000},
               {0, 1'000'000, 2'000'000},  // on a step: the next one, never now
               {0, 5'999'999, 6'000'000},
               {700'000, 5'700'001, 6'700'000},  // the anchor's phase, not the clock's
               {700'000, 6'699'999, 6'700'000},
               {1'234'567'891, 1'240'000'000, 1'240'567'891},
               {5'000'000, 4'999'000, 6'000'000},  // a clock read before the anchor
               {-3'500'000, -1'000'000, -500'000}};
  for (const Case& c : cases)
    EXPECT_EQ(sdl::NextIdleWake(c.anchor, c.now), c.wake) << "anchor " << c.anchor << ", now " << c.now;
}

// The loop's frame gate, modelled: a frame ends at `end` and reads the millisecond tick counter
// there; idle turns wake on NextIdleWake's series (a little late, as a sleeping thread does)
// and the next frame starts at the first of them where the counter is more than 5 ticks on.
// Whatever the end's phase within its millisecond, that is 6 ms after the end (plus the
// lateness), and no earlier: waking on the counter's own boundaries would start it up to a
// millisecond sooner.
TEST(IdleWake, GateOpensSixMillisecondsAfterTheFrame) {
  const int64_t ms = 1'000'000;
  auto tick = [&](int64_t t) { return t / ms; };
  for (int64_t late : {int64_t{0}, int64_t{1'000}, int64_t{40'000}}) {
    for (int64_t phase = 0; phase < ms; phase += 37'000) {
      const int64_t end = 40 * ms + phase;
      int64_t now = end, start = -1;
      for (int turn = 0; turn < 20 && start < 0; ++turn) {
        now = sdl::NextIdleWake(end, now) + late;
        if (tick(now) - tick(end) > 5) start = now;
      }
      // A lateness that carries a wake past the counter's next boundary would open at 5 ms;
      // the series itself never does.
      if (phase + late >= ms) continue;
      EXPECT_EQ(start - end, 6 * ms + late)
          << "frame ended " << phase << " ns into its millisecond, woke " << late << " ns late";
    }
  }
}

}  // namespace
