// The main menu: its six items, the "Replays" link (R or a press on it) and what remains unsaved.
#include "common/web_address.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

class Menu : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    WidgetSet& w = window.State().Widgets;
    window.DrawBackground(true);
    if (w.MainMenu) w.MainMenu->Draw(*window.FrameSurface);
    window.DrawReplayLink();
    window.DrawUnsaved();
  }
  KeyTaken Key(MainWindow& window, uint8_t code) const override {
    if (code != plat::kScanR) return KeyTaken::No;
    window.OpenReplayList();
    window.PlayClick();
    return KeyTaken::Yes;
  }
  bool Press(MainWindow& window) const override {
    const ProgramState& state = window.State();
    if (!window.ReplayLinkAt(state.MouseX, state.MouseY)) return false;
    window.OpenReplayList();
    window.PlayClick();
    return true;
  }
  void Command(MainWindow& window) const override {
    ProgramState& state = window.State();
    const ButtonMenu* menu = state.Widgets.MainMenu.get();
    if (!menu || !menu->Hot) return;
    switch (static_cast<MainMenuItem>(menu->ItemIndex)) {
      case MainMenuItem::StartGame: window.StartGame(); break;
      case MainMenuItem::Options: state.ScreenState = ScreenOptions; break;
      case MainMenuItem::HighScores: state.ScreenState = ScreenHighScores; break;
      case MainMenuItem::Help: state.ScreenState = ScreenHelp1; break;
      case MainMenuItem::WebSite: window.OpenWebPage(HomePageUrl(state.WebBase)); break;
      case MainMenuItem::Exit:
        state.ScreenState = ScreenExitConfirm;
        window.TakeSnapshot();
        break;
      default: return;
    }
    window.PlayClick();
  }
};

}  // namespace

const Screen& MenuScreen() {
  static const Menu screen;
  return screen;
}

}  // namespace brinwick
