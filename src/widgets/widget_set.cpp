// The instances, made from the tables of menu_layout.h.
#include "widgets/widget_set.h"

#include <vector>

namespace brinwick {

namespace {

// Turns the layout tables into the rectangle, picture and caption lists that the widget
// constructors take, and creates and frees the widgets. Each helper walks its table in order, so
// entry i of every list describes the same item, and a table's order becomes the widget's index
// order. Menus take vectors of any length; the options group and the dialog pairs take arrays
// whose size is checked at compile time.
constexpr plat::Rect ToRect(const LayoutRect& r) { return {r.left, r.top, r.right, r.bottom}; }

template <size_t N>
std::vector<plat::Rect> Rects(const std::array<LayoutItem, N>& items) {
  std::vector<plat::Rect> out;
  for (const LayoutItem& item : items) out.push_back(ToRect(item.rect));
  return out;
}

template <size_t N>
std::vector<uint8_t> Pictures(const std::array<LayoutItem, N>& items) {
  std::vector<uint8_t> out;
  for (const LayoutItem& item : items) out.push_back(item.picture);
  return out;
}

template <size_t N>
std::array<plat::Rect, N> RectArray(const std::array<LayoutItem, N>& items) {
  std::array<plat::Rect, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = ToRect(items[i].rect);
  return out;
}

template <size_t N>
std::array<uint8_t, N> PictureArray(const std::array<LayoutItem, N>& items) {
  std::array<uint8_t, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = items[i].picture;
  return out;
}

std::array<std::string, 2> Captions(const std::array<LayoutItem, 2>& items) {
  return {items[0].caption, items[1].caption};
}

}  // namespace

// Each instance has its own guard, so a repeated call keeps the existing widgets with their state
// and fills only the gaps.
void WidgetSet::CreateMissing(WidgetHost& host) {
  if (!MainMenu) MainMenu = std::make_unique<ButtonMenu>(host, Rects(kMainMenuItems), Pictures(kMainMenuItems));
  if (!ScoresMenu) ScoresMenu = std::make_unique<ButtonMenu>(host, Rects(kScoresMenuItems), Pictures(kScoresMenuItems));
  if (!HelpMenu) HelpMenu = std::make_unique<ButtonMenu>(host, Rects(kHelpMenuItems), Pictures(kHelpMenuItems));
  if (!OptionsGroup)
    OptionsGroup = std::make_unique<OptionRows>(host, RectArray(kOptionsItems), PictureArray(kOptionsItems));
  if (!YesNoButtons)
    YesNoButtons = std::make_unique<DialogButtons>(host, RectArray(kYesNoItems), Captions(kYesNoItems));
  if (!OkCancelButtons)
    OkCancelButtons = std::make_unique<DialogButtons>(host, RectArray(kOkCancelItems), Captions(kOkCancelItems));
  // Starts focused and editing, unlike the options screen's name field, which starts with both
  // off.
  if (!NameField) NameField = std::make_unique<TextField>(kNameEntryBox, true, true);
}

// The menus, the options group and the dialog pairs hold a reference to the host, so call this
// before the host goes away. A later CreateMissing starts them afresh.
void WidgetSet::Release() {
  MainMenu.reset();
  ScoresMenu.reset();
  HelpMenu.reset();
  OptionsGroup.reset();
  YesNoButtons.reset();
  OkCancelButtons.reset();
  NameField.reset();
}

}  // namespace brinwick
