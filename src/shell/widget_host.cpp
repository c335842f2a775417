// TForm1 as the host of the widgets: the pointer, the click, the screen pictures and the clock.
#include "shell/main_form.h"

namespace brinwick {

int32_t TForm1::PointerX() const { return state_.MouseX; }
int32_t TForm1::PointerY() const { return state_.MouseY; }
bool TForm1::PointerLeads() const { return MouseUsed; }
// Several widgets may ask for a click in one frame (at start-up every group's first
// highlight does): copies of the click started together would only add up into one click
// several times as loud, a pop. A click asked for within the click's own length (25 samples
// at 8000 Hz, 3.1 ms) of the last one that sounded is that same click.
void TForm1::PlayClick() {
  constexpr uint32_t kClickMs = 4;
  ++clicks_;
  const uint32_t now = WidgetTicks();
  if (clickSounded_ && now - lastClickTick_ < kClickMs) return;
  clickSounded_ = true;
  lastClickTick_ = now;
  DXWaveList1.PlayEffect(effect::CheckMenu);
}

plat::Surface* TForm1::ScreenPicture(int slot) {
  if (slot < 0 || slot >= static_cast<int>(state_.Pictures.ScreenPics.size())) return nullptr;
  return state_.Pictures.ScreenPics[static_cast<size_t>(slot)].get();
}

uint32_t TForm1::WidgetTicks() { return platform_.system.GetTickCount(); }
plat::Surface* TForm1::MeasuringSurface() { return FFrame.get(); }

}  // namespace brinwick
