// The replay screens: the list of saved games (its keys and pointer are the list's own, in
// replay_screen.cpp), the question whether to delete one, and the summary after a playback.
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

class Replays : public Screen {
 public:
  void Draw(MainWindow& window) const override { window.DrawReplayList(); }
  // Escape leads back to the menu there, with a click.
  KeyTaken Key(MainWindow& window, uint8_t code) const override {
    window.ReplayListKey(code);
    return KeyTaken::Yes;
  }
  bool Press(MainWindow& window) const override {
    window.ReplayListPointer(window.State().MouseX, window.State().MouseY, true);
    return true;
  }
  void PointerMoved(MainWindow& window, int32_t x, int32_t y) const override { window.ReplayListPointer(x, y, false); }
};

class DeleteReplay : public DialogScreen {
 public:
  void Draw(MainWindow& window) const override { window.DrawDeleteReplay(); }

 protected:
  void Answer(MainWindow& window, bool choice) const override {
    if (choice) window.DeleteChosenReplay();
    window.State().ScreenState = ScreenReplays;
  }
};

// Enter, Space, Escape or a press anywhere: back to the list.
class ReplayEnd : public Screen {
 public:
  void Draw(MainWindow& window) const override { window.DrawReplaySummary(); }
  KeyTaken Key(MainWindow& window, uint8_t code) const override {
    if (code == plat::kScanEnter || code == plat::kScanSpace || code == plat::kScanEscape) window.OpenReplayList();
    return KeyTaken::Yes;
  }
  bool Press(MainWindow& window) const override {
    window.OpenReplayList();
    window.PlayClick();
    return true;
  }
};

}  // namespace

const Screen& ReplaysScreen() {
  static const Replays screen;
  return screen;
}

const Screen& DeleteReplayScreen() {
  static const DeleteReplay screen;
  return screen;
}

const Screen& ReplayEndScreen() {
  static const ReplayEnd screen;
  return screen;
}

}  // namespace brinwick
