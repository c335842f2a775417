// The game screen, the pause over its frozen frame and the question whether to leave the game.
#include "graphics/legible_text.h"
#include "graphics/text_draw.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

bool IsPlaying(const ProgramState& state) { return state.CurrentGame && state.CurrentGame->Phase == PhasePlaying; }

void Pause(MainWindow& window) {
  window.TakeSnapshot();
  window.State().ScreenState = ScreenPause;
}

class Game : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    ProgramState& state = window.State();
    // A replay behind its recorded pace (frames drawn slower than it was played) steps
    // several game frames in one drawn frame; everything else steps one.
    for (int step = 0; step < window.ReplayStepLimit() && state.ScreenState == ScreenGame; ++step) {
      if (step > 0 && !window.ReplayBehind()) break;
      window.DrawSea();
      window.BeforeGameFrame();
      // A replay whose body ran short ended there, before this frame.
      if (state.ScreenState != ScreenGame) break;
      if (state.CurrentGame) {
        state.CurrentGame->Step();
        state.CurrentGame->Draw(*window.FrameSurface);
      }
      window.AfterGameFrame();
    }
    if (state.ScreenState == ScreenGame) window.DrawReplayLabel();
  }
  // The weapon and pause keys are settings.ini's; Escape is always Escape. Three keys end the
  // batch; the game reads the others from the keyboard itself.
  KeyTaken Key(MainWindow& window, uint8_t code) const override {
    ProgramState& state = window.State();
    GameKey key = GameKey::Left;
    const bool bound = code != plat::kScanEscape && state.Player.KeyFor(code, &key);
    if (window.PlayingReplay()) {
      // A replay plays itself: only its speed, pausing and leaving it.
      if (window.ReplaySpeedKey(code)) return KeyTaken::EndBatch;
      if (bound && key == GameKey::Pause) Pause(window);
      else if (code == plat::kScanEscape) window.EndPlayback(true);
      return KeyTaken::EndBatch;
    }
    if (bound && key == GameKey::Pause) {
      window.NoteGameEvent(ReplayEvent::Pause);
      Pause(window);
      return KeyTaken::EndBatch;
    }
    if (bound && key == GameKey::NextWeapon) {
      if (IsPlaying(state)) {
        window.NoteGameEvent(ReplayEvent::NextWeapon);
        state.CurrentGame->NextWeapon();
      }
      return KeyTaken::EndBatch;
    }
    // Escape asks whether to leave only while playing.
    if (code == plat::kScanEscape && IsPlaying(state)) {
      state.ScreenState = FindScreen(ScreenGame).escapeTo;
      window.ShowCursor(true);
      window.TakeSnapshot();
      return KeyTaken::EndBatch;
    }
    return KeyTaken::Yes;
  }
  // The game reads the mouse buttons itself.
  bool Press(MainWindow&) const override { return true; }
};

class Paused : public Screen {
 public:
  void Draw(MainWindow& window) const override {
    ProgramState& state = window.State();
    window.StepPausedReplay();
    if (state.ScreenState != ScreenPause) return;  // the step reached the replay's end
    window.DrawSnapshot(true);
    DrawPlatedText(350, 300, 32, 20, "Pause", window.FrameSurface.get(), kDialogColour, kLabelPlate, kLabelPlateEdge);
    window.DrawReplayLabel();
  }
  KeyTaken Key(MainWindow& window, uint8_t code) const override {
    ProgramState& state = window.State();
    // A paused replay steps one game frame on Right (or the full stop) and keeps its speed keys.
    if (window.PlayingReplay() && (code == plat::kScanRight || code == plat::kScanPeriod)) {
      window.AskReplayStep();
      return KeyTaken::Yes;
    }
    if (window.PlayingReplay() && window.ReplaySpeedKey(code)) return KeyTaken::Yes;
    GameKey key = GameKey::Left;
    if (code == plat::kScanEscape || (state.Player.KeyFor(code, &key) && key == GameKey::Pause))
      state.ScreenState = FindScreen(ScreenPause).escapeTo;
    return KeyTaken::Yes;
  }
};

class QuitGame : public DialogScreen {
 public:
  void Draw(MainWindow& window) const override {
    plat::Surface& frame = *window.FrameSurface;
    window.DrawSnapshot(true);
    window.DrawDialogBox();
    DrawShadowText(300, 260, 46, 20, "Exit game?", &frame, kDialogColour);
    if (DialogButtons* pair = window.State().Widgets.YesNoButtons.get()) pair->Draw(frame);
  }

 protected:
  void Answer(MainWindow& window, bool choice) const override {
    ProgramState& state = window.State();
    if (choice && state.CurrentGame) {
      window.NoteGameEvent(ReplayEvent::Quit);
      state.CurrentGame->Phase = PhaseOver;
    }
    state.ScreenState = ScreenGame;
    window.ShowCursor(false);
  }
};

}  // namespace

const Screen& GameScreen() {
  static const Game screen;
  return screen;
}

const Screen& PauseScreen() {
  static const Paused screen;
  return screen;
}

const Screen& QuitGameScreen() {
  static const QuitGame screen;
  return screen;
}

}  // namespace brinwick
