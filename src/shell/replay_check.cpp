// MainWindow::RunReplayUnseen: a replay stepped through its game frames as fast as the rules run.
//
// No rule of the game reads a pixel: collisions, land and water are regions and boxes computed
// from the tables, and the pictures are only ever drawn. So a check of a replay gives the game a
// frame surface that is lost for good: every blit, lock and device context on it fails at once,
// which the drawing code takes as a frame that could not be drawn, and nothing is drawn,
// rotated, written as text or presented.
#include "shell/main_window.h"

namespace brinwick {

namespace {

class UnseenFrame final : public plat::Surface {
 public:
  UnseenFrame() : plat::Surface(kFrameWidth, kFrameHeight) { MarkLost(); }
  plat::StatusCode Restore() override { return plat::kSurfaceLost; }
};

}  // namespace

void MainWindow::RunReplayUnseen(uint64_t maxFrames) {
  UnseenFrame frame;
  for (uint64_t n = 0; n < maxFrames && playback_ && state_.ScreenState == ScreenGame; ++n) {
    BeforeGameFrame();
    // A tape that ran short ended the playback before this frame.
    if (!playback_ || state_.ScreenState != ScreenGame || !state_.CurrentGame) break;
    state_.CurrentGame->Frame(frame);
    AfterGameFrame();
  }
}

}  // namespace brinwick
