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
  // Five columns of 200 and rows of 88 below the top panel; the fifth column and the seventh row
  // lie beyond the frame, and their blits fail. A tile of that size covers the band below the
  // panel exactly, so the band is made once from the same blits and copied in 528 rows of the
  // frame's width, not in 2112 rows of 200 pixels. A tile of any other size is drawn tile by
  // tile as it always was.
  constexpr int32_t kColumns = 5, kRows = 7, kTileWidth = 200, kTileHeight = 88, kTop = 72;
  plat::Surface* tile = ScreenPicture(screen_slot::Water);
  const bool banded = tile && FrameSurface && tile->Width() == kTileWidth && tile->Height() == kTileHeight &&
                      FrameSurface->Width() == kFrameWidth && FrameSurface->Height() == kFrameHeight;
  if (!banded) {
    for (int column = 0; column < kColumns; ++column)
      for (int row = 0; row < kRows; ++row) Blit(screen_slot::Water, kTileWidth * column, kTop + kTileHeight * row);
    return;
  }
  if (!seaBand_ || seaTile_ != tile) {
    seaBand_ = std::make_unique<plat::Surface>(kFrameWidth, kFrameHeight - kTop);
    for (int column = 0; column < kColumns; ++column)
      for (int row = 0; row < kRows; ++row)
        seaBand_->BlitAt(kTileWidth * column, kTileHeight * row, tile, nullptr,
                         plat::kBlitAtOpaque | plat::kBlitAtWait);
    seaTile_ = tile;
  }
  FrameSurface->BlitAt(0, kTop, seaBand_.get(), nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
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
