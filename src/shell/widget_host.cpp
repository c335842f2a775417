// MainWindow as the host of the widgets: the pointer, the click, the screen pictures and the clock.
#include "shell/main_window.h"

namespace brinwick {

int32_t MainWindow::PointerX() const { return state_.MouseX; }
int32_t MainWindow::PointerY() const { return state_.MouseY; }
bool MainWindow::PointerLeads() const { return MouseUsed; }
// Several widgets may ask for a click in one frame (at start-up every group's first
// highlight does): copies of the click started together would only add up into one click
// several times as loud, a pop. A click asked for within the click's own length (25 samples
// at 8000 Hz, 3.1 ms) of the last one that sounded is that same click.
void MainWindow::PlayClick() {
  constexpr uint32_t kClickMs = 4;
  ++clicks_;
  const uint32_t now = WidgetTicks();
  if (clickSounded_ && now - lastClickTick_ < kClickMs) return;
  clickSounded_ = true;
  lastClickTick_ = now;
  SoundBank.PlayEffect(effect::MenuClick);
}

plat::Surface* MainWindow::ScreenPicture(int slot) {
  if (slot < 0 || slot >= static_cast<int>(state_.Pictures.ScreenPics.size())) return nullptr;
  return state_.Pictures.ScreenPics[static_cast<size_t>(slot)].get();
}

uint32_t MainWindow::WidgetTicks() { return platform_.system.TickCount(); }
plat::Surface* MainWindow::MeasuringSurface() { return FrameSurface.get(); }

}  // namespace brinwick
