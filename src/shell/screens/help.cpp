// The six help pages: the previous and next buttons walk them in page order, Back leaves them.
#include "graphics/pictures.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

constexpr size_t kHelpCount = kHelpScreens.size();

class HelpPage : public Screen {
 public:
  // Page `page` of kHelpScreens, counting from 0.
  explicit HelpPage(size_t page) : page_(page) {}

  void Draw(MainWindow& window) const override {
    window.DrawBackground(false);
    window.Blit(screen_slot::HelpPanel, 18, 123);
    window.Blit(screen_slot::HelpPages[page_], 20, 185);
    if (ButtonMenu* menu = window.State().Widgets.HelpMenu.get()) menu->Draw(*window.FrameSurface);
  }
  // The previous button of the first page and the next button of the last change nothing and
  // do not click.
  void Command(MainWindow& window) const override {
    ProgramState& state = window.State();
    const ButtonMenu* menu = state.Widgets.HelpMenu.get();
    if (!menu || !menu->Hot) return;
    switch (static_cast<HelpMenuItem>(menu->ItemIndex)) {
      case HelpMenuItem::Previous:
        if (page_ == 0) return;
        state.ScreenState = kHelpScreens[page_ - 1];
        break;
      case HelpMenuItem::Next:
        if (page_ == kHelpCount - 1) return;
        state.ScreenState = kHelpScreens[page_ + 1];
        break;
      case HelpMenuItem::Back: state.ScreenState = ScreenMenu; break;
      default: return;
    }
    window.PlayClick();
  }

 private:
  size_t page_;
};

}  // namespace

const Screen& HelpScreen1() {
  static const HelpPage screen(0);
  return screen;
}

const Screen& HelpScreen2() {
  static const HelpPage screen(1);
  return screen;
}

const Screen& HelpScreen3() {
  static const HelpPage screen(2);
  return screen;
}

const Screen& HelpScreen4() {
  static const HelpPage screen(3);
  return screen;
}

const Screen& HelpScreen5() {
  static const HelpPage screen(4);
  return screen;
}

const Screen& HelpScreen6() {
  static const HelpPage screen(5);
  return screen;
}

}  // namespace brinwick
