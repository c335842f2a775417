// After a game that made the table: the name entry, the question whether to send the score,
// the waiting screen while it is sent, and the question whether to try again when it failed.
#include <string>

#include "common/web_address.h"
#include "graphics/text_draw.h"
#include "shell/main_window.h"
#include "shell/scan_codes.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

class NameEntry : public DialogScreen {
 public:
  void Draw(MainWindow& window) const override {
    ProgramState& state = window.State();
    plat::Surface& frame = *window.FrameSurface;
    window.DrawSea();
    window.DrawDialogBox();
    if (state.Widgets.OkCancelButtons) state.Widgets.OkCancelButtons->Draw(frame);
    const int32_t score = state.CurrentGame ? state.CurrentGame->Score : 0;
    DrawShadowText(270, 232, 24, 14, "Your score is " + std::to_string(score), &frame, kDialogColour);
    DrawShadowText(230, 254, 24, 14, "Please enter your name", &frame, kDialogColour);
    if (state.Widgets.NameField) state.Widgets.NameField->Draw(frame, window.PlatformServices().system.TickCount());
    window.DrawTopPanel();
  }
  // The letters go into the name field; the pair has the other keys.
  KeyTaken Key(MainWindow& window, uint8_t code) const override {
    if (!IsCharacterKey(code)) return KeyTaken::No;
    if (TextField* field = window.State().Widgets.NameField.get())
      field->AddChar(ScanCodeToChar(code), window.FrameSurface.get());
    return KeyTaken::Yes;
  }
  // The pair keeps its choice between dialogs; a Cancel left over from the clear dialog must
  // not be what an Enter on a new high score presses.
  void Entered(MainWindow& window) const override {
    if (DialogButtons* pair = window.State().Widgets.OkCancelButtons.get()) pair->Choice = true;
  }

 protected:
  void Answer(MainWindow& window, bool choice) const override {
    ProgramState& state = window.State();
    if (choice) {
      const int32_t score = state.CurrentGame ? state.CurrentGame->Score : 0;
      PlaceHighScore(state.HighScores, window.EnteredName(), score);
      window.SaveConfig();
      // Without a score server there is nowhere to send it: the table, as after "No".
      state.ScreenState = HasWebServer(state.WebBase) ? ScreenSendScore : ScreenHighScores;
    } else {
      state.ScreenState = ScreenMenu;
    }
  }
};

// A question of the send-score flow, with its two lines and their colour; either answer runs
// the flow, which clicks after its requests.
class SendQuestion : public Screen {
 public:
  SendQuestion(int32_t x1, const char* line1, int32_t x2, const char* line2, plat::Rgb colour)
      : x1_(x1), x2_(x2), line1_(line1), line2_(line2), colour_(colour) {}

  void Draw(MainWindow& window) const override {
    plat::Surface& frame = *window.FrameSurface;
    window.DrawSea();
    window.DrawDialogBox();
    if (DialogButtons* pair = window.State().Widgets.YesNoButtons.get()) pair->Draw(frame);
    DrawShadowText(x1_, 252, 24, 15, line1_, &frame, colour_);
    DrawShadowText(x2_, 282, 24, 15, line2_, &frame, colour_);
    window.DrawTopPanel();
  }
  void Command(MainWindow& window) const override {
    const DialogButtons* pair = window.State().Widgets.YesNoButtons.get();
    if (pair && pair->Hot) window.SendScoreFlow(pair->Choice);
  }

 private:
  int32_t x1_, x2_;
  const char* line1_;
  const char* line2_;
  plat::Rgb colour_;
};

// It stands only while the score requests block the program: no key is read under it.
class PleaseWait : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    window.DrawSea();
    window.DrawDialogBox();
    DrawShadowText(290, 282, 24, 16, "Please wait...", window.FrameSurface.get(), kDialogColour);
    window.DrawTopPanel();
  }
};

}  // namespace

const Screen& NameEntryScreen() {
  static const NameEntry screen;
  return screen;
}

const Screen& SendScoreScreen() {
  static const SendQuestion screen(254, "Send the result to", 216, "world's highscores page?", kDialogColour);
  return screen;
}

const Screen& ConnectFailedScreen() {
  static const SendQuestion screen(254, "Can not connect to", 290, "server! Repeat?", kFailureColour);
  return screen;
}

const Screen& PleaseWaitScreen() {
  static const PleaseWait screen;
  return screen;
}

}  // namespace brinwick
