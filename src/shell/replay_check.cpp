// MainWindow::RunReplayUnseen: a replay stepped through its game frames as fast as the rules run.
//
// No rule of the game reads a pixel: collisions, land and water are regions and boxes computed
// from the tables, and the pictures are only ever drawn. So a check of a replay steps the rules
// of every frame and draws none of them.
#include "shell/main_window.h"

namespace brinwick {

void MainWindow::RunReplayUnseen(uint64_t maxFrames) {
  for (uint64_t n = 0; n < maxFrames && playback_ && state_.ScreenState == ScreenGame; ++n) {
    BeforeGameFrame();
    // A tape that ran short ended the playback before this frame.
    if (!playback_ || state_.ScreenState != ScreenGame || !state_.CurrentGame) break;
    state_.CurrentGame->Step();
    AfterGameFrame();
  }
}

}  // namespace brinwick
