// "Exit game?" over the menu: Yes closes the window and writes Config.cfg, No goes back.
#include "graphics/text_draw.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

class ExitConfirm : public DialogScreen {
 public:
  void Draw(MainWindow& window) const override {
    plat::Surface& frame = *window.FrameSurface;
    window.DrawBackground(true);
    window.DrawDialogBox();
    DrawShadowText(300, 260, 46, 20, "Exit game?", &frame, kDialogColour);
    if (DialogButtons* pair = window.State().Widgets.YesNoButtons.get()) pair->Draw(frame);
  }

 protected:
  void Answer(MainWindow& window, bool choice) const override {
    ProgramState& state = window.State();
    if (choice) {
      state.ExitConfirmed = true;
      window.PlatformServices().app.Close();  // allowed now: the loop ends after this handler
      if (!window.SaveConfig())
        window.PlatformServices().app.MessageBox(
            "The high scores and settings could not be saved:\n" + state.TableUnsaved, "Brinwick");
    } else {
      state.ScreenState = ScreenMenu;
      state.ExitConfirmed = false;
    }
  }
};

}  // namespace

const Screen& ExitConfirmScreen() {
  static const ExitConfirm screen;
  return screen;
}

}  // namespace brinwick
