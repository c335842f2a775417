// The options screen: display mode, music and sound toggles, the player's name and Back.
#include "graphics/pictures.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

class Options : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    window.DrawBackground(false);
    window.Blit(screen_slot::OptionsPanel, 18, 123);
    if (OptionRows* group = window.State().Widgets.OptionsGroup.get()) group->Draw(*window.FrameSurface);
  }
  // Its keys are the group's; Escape presses Back.
  void Command(MainWindow& window) const override {
    ProgramState& state = window.State();
    OptionRows* group = state.Widgets.OptionsGroup.get();
    if (!group) return;
    // A press that hits no item still clicks.
    if (group->Hot) {
      switch (group->Position) {
        case OptWindowed:
        case OptFullScreen: window.SetWindowed(group->Position == OptWindowed); break;
        case OptMusicOn:
          group->Rows[1].FirstOn = true;
          state.Config.MusicOn = true;
          window.PlaySong("2.xm");
          break;
        case OptMusicOff:
          group->Rows[1].FirstOn = false;
          state.Config.MusicOn = false;
          window.StopMusic();
          break;
        case OptSoundOn:
        case OptSoundOff:
          group->Rows[2].FirstOn = group->Position == OptSoundOn;
          window.SetSoundEnabled(group->Position == OptSoundOn);
          break;
        case OptName: group->NameField.Editing = !group->NameField.Editing; break;
        case OptBack: state.ScreenState = ScreenMenu; break;
        default: break;
      }
    }
    window.PlayClick();
  }
};

}  // namespace

const Screen& OptionsScreen() {
  static const Options screen;
  return screen;
}

}  // namespace brinwick
