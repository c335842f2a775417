// TForm1 as the host of the widgets: the pointer, the click, the screen pictures and the clock.
#include "shell/main_form.h"

namespace brinwick {

int32_t TForm1::PointerX() const { return state_.MouseX; }
int32_t TForm1::PointerY() const { return state_.MouseY; }
bool TForm1::PointerLeads() const { return MouseUsed; }
void TForm1::PlayClick() {
  ++clicks_;
  DXWaveList1.PlayEffect(effect::CheckMenu);
}

plat::Surface* TForm1::ScreenPicture(int slot) {
  if (slot < 0 || slot >= static_cast<int>(state_.Pictures.ScreenPics.size())) return nullptr;
  return state_.Pictures.ScreenPics[static_cast<size_t>(slot)].get();
}

uint32_t TForm1::WidgetTicks() { return platform_.system.GetTickCount(); }
plat::Surface* TForm1::MeasuringSurface() { return FFrame.get(); }

}  // namespace brinwick
