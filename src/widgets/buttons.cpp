// Picture buttons, toggles, button menus and text button pairs.
#include "widgets/buttons.h"

#include <algorithm>

#include "common/point_tests.h"
#include "graphics/text_draw.h"
#include "platform/drawing.h"

namespace brinwick {

namespace {

bool Contains(const plat::Rect& r, int32_t x, int32_t y) { return IsInsideBox(r.left, r.top, r.right, r.bottom, x, y); }

// Caption font of the text buttons: cell height and average character width.
constexpr int32_t kCaptionHeight = 46;
constexpr int32_t kCaptionWidth = 20;

}  // namespace

// The host may have no picture for the slot; the button then stays as the background shows it.
void MenuButton::Draw(plat::Surface& surface, WidgetHost& host) const {
  if (!Selected) return;  // the background shows the unlit button
  if (plat::Surface* lit = host.ScreenPicture(Picture))
    surface.BlitAt(Rect.left, Rect.top, lit, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
}

void ToggleButton::Draw(plat::Surface& surface, WidgetHost& host) const {
  // The canvas lives only in this block, so it is gone before the mark is blitted to the same
  // surface.
  if (Selected) {
    plat::Canvas dc(&surface);
    if (dc.Valid()) {
      dc.SelectBrush(plat::Brush::Hollow());
      dc.SelectPen(plat::Pen::Solid(kPlainColour, 2));
      // A line under the whole row, from just before the first choice to just after the second.
      dc.Rectangle(First.left - 2, Second.bottom + 4, Second.right + 5, Second.bottom + 5);
    }
  }
  // FirstOn picks both the place and the picture of the mark, so exactly one of the two choices is
  // marked.
  const plat::Rect& at = FirstOn ? First : Second;
  if (plat::Surface* mark = host.ScreenPicture(FirstOn ? PictureOn : PictureOff))
    surface.BlitAt(at.left, at.top, mark, nullptr, plat::kBlitAtKeyed | plat::kBlitAtWait);
}

ButtonMenu::ButtonMenu(WidgetHost& host, const std::vector<plat::Rect>& rects, const std::vector<uint8_t>& pictures)
    : host_(host) {
  // Surplus rectangles or pictures are dropped. The cap of 127 keeps every index within int8_t:
  // 130 of each give 127 buttons, the last at index 126.
  const size_t n = std::min<size_t>({rects.size(), pictures.size(), 127});
  buttons_.reserve(n);
  for (size_t i = 0; i < n; ++i) buttons_.emplace_back(rects[i], pictures[i]);
  ItemIndex = 0;
  // SetSelected also asks the host for a click, so building a menu that has buttons does too.
  if (!buttons_.empty()) SetSelected(0);
}

// Returns -1 when the pointer is on no button; where rectangles overlap, the highest index wins
// because the loop runs to the end.
int ButtonMenu::ButtonAtPointer() const {
  int found = -1;
  for (int i = 0; i < Count(); ++i)
    if (Contains(buttons_[static_cast<size_t>(i)].Rect, host_.PointerX(), host_.PointerY())) found = i;
  return found;
}

void ButtonMenu::Draw(plat::Surface& surface) {
  if (buttons_.empty()) return;
  // Remembered before the pointer and the wrapping can change ItemIndex, so the comparison below
  // notices only changes made within this Draw.
  PreviousIndex = ItemIndex;
  if (host_.PointerLeads())
    if (const int at = ButtonAtPointer(); at >= 0) ItemIndex = static_cast<int8_t>(at);
  // Wraps an index that was moved past either end: with six buttons, 6 becomes 0 and -1 becomes 5.
  if (ItemIndex > Count() - 1) ItemIndex = 0;
  if (ItemIndex < 0) ItemIndex = static_cast<int8_t>(Count() - 1);
  // Drawn before the Selected flags move, so a button newly reached by the pointer lights up from
  // the next Draw on.
  buttons_[static_cast<size_t>(ItemIndex)].Draw(surface, host_);
  if (ItemIndex != PreviousIndex) {
    host_.PlayClick();
    if (PreviousIndex >= 0 && PreviousIndex < Count()) buttons_[static_cast<size_t>(PreviousIndex)].Selected = false;
    buttons_[static_cast<size_t>(ItemIndex)].Selected = true;
  }
}

// Any index beyond the end selects the first button and any negative one the last. It clicks even
// if the selection stays the same.
void ButtonMenu::SetSelected(int index) {
  if (buttons_.empty()) return;
  if (index > Count() - 1) index = 0;
  if (index < 0) index = Count() - 1;
  if (ItemIndex >= 0 && ItemIndex < Count()) buttons_[static_cast<size_t>(ItemIndex)].Selected = false;
  buttons_[static_cast<size_t>(index)].Selected = true;
  ItemIndex = static_cast<int8_t>(index);
  host_.PlayClick();
}

void ButtonMenu::UpdateHot() { Hot = ButtonAtPointer() >= 0; }

// Selects without a click, unlike SetSelected; off the buttons it keeps the selection and returns
// false.
bool ButtonMenu::SelectAtPointer() {
  const int at = ButtonAtPointer();
  if (at < 0) return false;
  if (ItemIndex >= 0 && ItemIndex < Count()) buttons_[static_cast<size_t>(ItemIndex)].Selected = false;
  buttons_[static_cast<size_t>(at)].Selected = true;
  ItemIndex = static_cast<int8_t>(at);
  PreviousIndex = ItemIndex;  // the next Draw sees no change and stays silent
  return true;
}

void DialogButtons::Draw(plat::Surface& surface) {
  const bool before = Choice;
  // PointerLeads is not asked here, so a pointer resting on a caption takes the choice again at
  // each Draw.
  SelectAtPointer();
  for (int i = 0; i < 2; ++i) {
    // Choice true means the first caption: with Choice false, i = 1 gives false == false, and the
    // second is highlighted.
    const bool chosen = (i == 0) == Choice;
    DrawShadowText(Rects[i].left, Rects[i].top, kCaptionHeight, kCaptionWidth, Captions[i], &surface,
                   chosen ? kHighlightColour : kPlainColour);
  }
  if (Choice != before) host_.PlayClick();
}

void DialogButtons::SetChoice(bool first) {
  host_.PlayClick();
  Choice = first;
}

void DialogButtons::UpdateHot() {
  Hot =
      Contains(Rects[0], host_.PointerX(), host_.PointerY()) || Contains(Rects[1], host_.PointerX(), host_.PointerY());
}

// Leaves Choice as it was when the pointer is on neither caption; the first wins where they
// overlap.
bool DialogButtons::SelectAtPointer() {
  const int32_t x = host_.PointerX(), y = host_.PointerY();
  if (Contains(Rects[0], x, y)) Choice = true;
  else if (Contains(Rects[1], x, y)) Choice = false;
  else return false;
  return true;
}

}  // namespace brinwick
