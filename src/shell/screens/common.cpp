// What the screens share: a dialog's answer to its pressed choice, the replay link's key and
// press, and the blank screen of a value that is no screen.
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

KeyTaken ReplayLinkScreen::Key(MainWindow& window, uint8_t code) const {
  if (code != plat::kScanR) return KeyTaken::No;
  window.OpenReplayList();
  window.PlayClick();
  return KeyTaken::Yes;
}

bool ReplayLinkScreen::Press(MainWindow& window) const {
  const ProgramState& state = window.State();
  if (!window.ReplayLinkAt(state.MouseX, state.MouseY)) return false;
  window.OpenReplayList();
  window.PlayClick();
  return true;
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
