// The intro's two phases: the maker's name falls from the top while "presents" rises, then both
// slide apart; each phase ends with a pause of the whole program.
#include "graphics/text_draw.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

constexpr plat::Rgb kMakerColour = 0x16A2FF;
constexpr plat::Rgb kPresentsColour = 0xFF0000;
constexpr uint32_t kIntroDropEnd = 286;   // the first phase ends when the counter reaches this
constexpr uint32_t kIntroSlideEnd = 699;  // the second when it passes this
constexpr uint32_t kIntroDropPauseMs = 1700;
constexpr uint32_t kIntroSlidePauseMs = 1000;

class Intro : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    ProgramState& state = window.State();
    const int32_t counter = static_cast<int32_t>(state.IntroCounter);
    DrawShadowText(120, counter, 58, 54, "Orvanel", window.FrameSurface.get(), kMakerColour);
    DrawShadowText(260, 610 - counter, 38, 30, "presents", window.FrameSurface.get(), kPresentsColour);
    state.IntroCounter += 2;
    if (state.IntroCounter >= kIntroDropEnd) {
      window.PlayEffect(effect::Hit);
      // The whole program stands still; this frame is presented after the pause.
      window.PlatformServices().system.Sleep(kIntroDropPauseMs);
      state.ScreenState = ScreenIntroSlide;
      state.IntroCounter = 0;
    }
  }
  // Any key at all leaves it for the menu.
  KeyTaken Key(MainWindow& window, uint8_t) const override {
    window.State().ScreenState = FindScreen(ScreenIntro).escapeTo;
    return KeyTaken::EndBatch;
  }
  void Command(MainWindow& window) const override { window.State().ScreenState = ScreenMenu; }
};

// Its keys are the rows': Escape leaves it for the menu, every other key is ignored.
class IntroSlide : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    ProgramState& state = window.State();
    const int32_t counter = static_cast<int32_t>(state.IntroCounter);
    DrawShadowText(120 + counter, 281, 58, 54, "Orvanel", window.FrameSurface.get(), kMakerColour);
    DrawShadowText(260 - counter, 328, 38, 30, "presents", window.FrameSurface.get(), kPresentsColour);
    state.IntroCounter += 10;
    if (state.IntroCounter > kIntroSlideEnd) {
      window.PlatformServices().system.Sleep(kIntroSlidePauseMs);
      state.ScreenState = ScreenMenu;
    }
  }
};

}  // namespace

const Screen& IntroScreen() {
  static const Intro screen;
  return screen;
}

const Screen& IntroSlideScreen() {
  static const IntroSlide screen;
  return screen;
}

}  // namespace brinwick
