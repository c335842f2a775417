// MainWindow::RunReplayUnseen: a replay stepped through its game frames as fast as the rules run.
//
// No rule of the game reads a pixel: collisions, land and water are regions and boxes computed
// from the tables, and the pictures are only ever drawn. So a check of a replay gives the game a
// frame of no pixels at all: every draw clips to nothing, and nothing is presented.
#include "shell/main_window.h"

namespace brinwick {

void MainWindow::RunReplayUnseen(uint64_t maxFrames) {
  plat::Surface frame(0, 0);
  for (uint64_t n = 0; n < maxFrames && playback_ && state_.ScreenState == ScreenGame; ++n) {
    BeforeGameFrame();
    // A tape that ran short ended the playback before this frame.
    if (!playback_ || state_.ScreenState != ScreenGame || !state_.CurrentGame) break;
    state_.CurrentGame->Frame(frame);
    AfterGameFrame();
  }
}

}  // namespace brinwick
