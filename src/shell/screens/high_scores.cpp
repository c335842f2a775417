// The high-score table with its buttons and the "Replays" link, and the question whether to
// clear it.
#include "common/web_address.h"
#include "graphics/pictures.h"
#include "graphics/text_draw.h"
#include "settings/options.h"
#include "shell/high_score_rows.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

// Draw lays down the background before the panel, buttons and rows, since later drawing covers
// earlier. Command acts on the menu's current item and leaves through ScreenState, so the next
// screen is drawn by its own Draw.
class HighScores : public ReplayLinkScreen {
 public:
  void Draw(MainWindow& window) const override {
    ProgramState& state = window.State();
    window.DrawBackground(false);
    window.Blit(screen_slot::ScoresPanel, 18, 126);
    if (state.Widgets.ScoresMenu) state.Widgets.ScoresMenu->Draw(*window.FrameSurface);
    DrawHighScores(*window.FrameSurface, state.HighScores);
    window.DrawReplayLink();
    window.DrawUnsaved();
  }
  void Command(MainWindow& window) const override {
    ProgramState& state = window.State();
    const ButtonMenu* menu = state.Widgets.ScoresMenu.get();
    // Without a menu, or while it is not Hot, the command has no effect and makes no click.
    if (!menu || !menu->Hot) return;
    switch (static_cast<ScoresMenuItem>(menu->ItemIndex)) {
      case ScoresMenuItem::ClearTable:
        state.ScreenState = ScreenClearScores;
        // The clear question draws this snapshot behind its box, so it has to be taken before that
        // screen's first Draw.
        window.TakeSnapshot();
        break;
      case ScoresMenuItem::WorldPage: window.OpenWebPage(WorldPageUrl(state.WebBase)); break;
      case ScoresMenuItem::Back: state.ScreenState = ScreenMenu; break;
      default: return;
    }
    // Reached by the three handled items only; an unknown index has already returned silently.
    window.PlayClick();
  }
};

// Asks over a snapshot of the table. Either answer leads back to ScreenHighScores, and only a true
// choice resets the scores first.
class ClearScores : public DialogScreen {
 public:
  void Draw(MainWindow& window) const override {
    plat::Surface& frame = *window.FrameSurface;
    window.DrawSnapshot(false);
    window.DrawDialogBox();
    DrawShadowText(235, 250, 24, 14, "Do you want to clear", &frame, kDialogColour);
    DrawShadowText(235, 270, 24, 14, "the High Score Table?", &frame, kDialogColour);
    // Drawing the pair also updates its Choice from the pointer. The name entry uses this same
    // pair, so a choice made here stays in it afterwards.
    if (DialogButtons* pair = window.State().Widgets.OkCancelButtons.get()) pair->Draw(frame);
  }

 protected:
  void Answer(MainWindow& window, bool choice) const override {
    ProgramState& state = window.State();
    if (choice) ResetHighScores(state.HighScores);  // the file follows at the next write
    state.ScreenState = ScreenHighScores;
  }
};

}  // namespace

const Screen& HighScoresScreen() {
  static const HighScores screen;
  return screen;
}

const Screen& ClearScoresScreen() {
  static const ClearScores screen;
  return screen;
}

}  // namespace brinwick
