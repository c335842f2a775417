// What the screens share: a dialog's answer to its pressed choice, and the blank screen of a
// value that is no screen.
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

void DialogScreen::Command(MainWindow& window) const {
  ProgramState& state = window.State();
  DialogButtons* pair = DialogPair(state.Widgets, FindScreen(state.ScreenState).group);
  if (!pair || !pair->Hot) return;
  Answer(window, pair->Choice);
  window.PlayClick();
}

namespace {

class Blank : public Screen {
 public:
  void Draw(MainWindow&) const override {}
};

}  // namespace

const Screen& BlankScreen() {
  static const Blank screen;
  return screen;
}

}  // namespace brinwick
