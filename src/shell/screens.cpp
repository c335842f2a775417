// MainWindow's screens: the pieces they are drawn of, and the current screen's unit drawn into
// the frame surface.
#include <string>

#include "graphics/pictures.h"
#include "graphics/text_draw.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

plat::StatusCode MainWindow::Blit(int slot, int32_t x, int32_t y) {
  plat::Surface* picture = ScreenPicture(slot);
  if (!picture || !FrameSurface) return plat::kOk;  // an empty slot draws nothing
  return FrameSurface->BlitAt(x, y, picture, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
}

void MainWindow::DrawBackground(bool) { Blit(screen_slot::Background, 0, 0); }

void MainWindow::DrawSea() {
  // Five columns of 200 and rows of 88 below the top panel; the seventh row lies below the frame.
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 7; ++row) Blit(screen_slot::Water, 200 * column, 72 + 88 * row);
}

void MainWindow::DrawSnapshot(bool) {
  if (!FrameSurface || !SnapshotSurface) return;
  FrameSurface->BlitAt(0, 0, SnapshotSurface.get(), nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
}

void MainWindow::DrawDialogBox() { Blit(screen_slot::DialogBox, 210, 200); }
void MainWindow::DrawTopPanel() { Blit(screen_slot::TopPanel, 0, 0); }

void MainWindow::DrawUnsaved() {
  // From the foot of the frame upwards, the newest kind of loss lowest.
  int32_t y = 574;
  for (const std::string* line : {&state_.TableUnsaved, &state_.ReplayUnsaved, &state_.SettingsUnsaved}) {
    if (line->empty()) continue;
    DrawShadowText(12, y, 18, 8, *line, FrameSurface.get(), kFailureColour);
    y -= 20;
  }
}

void MainWindow::NoticeScreenChange() {
  if (state_.ScreenState == noticedScreen_) return;
  noticedScreen_ = state_.ScreenState;
  FindScreen(noticedScreen_).unit().Entered(*this);
}

void MainWindow::DrawScreen() {
  NoticeScreenChange();
  if (!FrameSurface) return;
  FindScreen(state_.ScreenState).unit().Draw(*this);
  // The game may have handed over to the name dialog during this frame.
  NoticeScreenChange();
}

}  // namespace brinwick
