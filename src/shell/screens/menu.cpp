// The main menu: its six items, the "Replays" link (R or a press on it) and what remains unsaved.
#include "common/web_address.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

class Menu : public ReplayLinkScreen {
 public:
  void Draw(MainWindow& window) const override {
    WidgetSet& w = window.State().Widgets;
    window.DrawBackground(true);
    if (w.MainMenu) w.MainMenu->Draw(*window.FrameSurface);
    window.DrawReplayLink();
    window.DrawUnsaved();
  }
  // Runs the item at ItemIndex, provided the menu exists and is Hot. Items that lead to another
  // screen only set ScreenState, while the web page item leaves it alone and so the menu stays up.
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
        // Taken while the menu is still the screen being left, before the exit question gets to
        // draw.
        window.TakeSnapshot();
        break;
      // An index outside the six items returns here, before the click that every handled item
      // shares.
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
