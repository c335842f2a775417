// The options screen's group: focus walk, pointer focus and the flip of a row.
#include "widgets/options_group.h"

#include "common/point_tests.h"

namespace brinwick {

namespace {

// Keeps one focus position over the three rows, the name field and the back button. Key moves and
// presses write Position directly. Draw then wraps it, lets a moved pointer override it, derives
// every Selected and Focused flag from it and paints. The flags are rebuilt on each Draw, so
// change Position and not the flags.
bool Contains(const plat::Rect& r, int32_t x, int32_t y) { return IsInsideBox(r.left, r.top, r.right, r.bottom, x, y); }

// The half of row `row` that is in force.
int8_t InForce(const ToggleButton& row, int r) { return static_cast<int8_t>(2 * r + (row.FirstOn ? 0 : 1)); }

}  // namespace

OptionRows::OptionRows(WidgetHost& host, const std::array<plat::Rect, 7>& rects, const std::array<uint8_t, 7>& pictures)
    : Rows{ToggleButton(rects[0], rects[1], pictures[0], pictures[1]),
           ToggleButton(rects[2], rects[3], pictures[2], pictures[3]),
           ToggleButton(rects[4], rects[5], pictures[4], pictures[5])},
      BackButton(rects[6], pictures[6]),
      NameField(kOptionsNameBox, false, false),
      host_(host) {}

int OptionRows::PositionAtPointer() const {
  const int32_t x = host_.PointerX(), y = host_.PointerY();
  int found = -1;
  for (int r = 0; r < 3; ++r) {
    if (Contains(Rows[r].First, x, y)) found = 2 * r;
    if (Contains(Rows[r].Second, x, y)) found = 2 * r + 1;
  }
  if (Contains(kOptionsNameBox, x, y)) found = OptName;
  if (Contains(BackButton.Rect, x, y)) found = OptBack;
  return found;
}

void OptionRows::Draw(plat::Surface& surface) {
  if (Position > OptBack) Position = 0;
  if (Position < 0) Position = OptBack;
  // Taken after the wrap, so a wrap alone does not click: Position 8 becomes 0 and counts as
  // unchanged. Only a move made by the pointer below differs from it.
  PreviousPosition = Position;
  if (MouseMoved)
    if (const int at = PositionAtPointer(); at >= 0) Position = static_cast<int8_t>(at);
  for (ToggleButton& row : Rows) row.Selected = false;
  BackButton.Selected = false;
  NameField.Focused = false;
  if (Position == OptName) {
    NameField.Focused = true;
  } else {
    NameField.Editing = false;
    // Position is 0 to 5 in the else branch, so halving gives the row: 4 and 5 both light row 2.
    if (Position == OptBack) BackButton.Selected = true;
    else Rows[static_cast<size_t>(Position / 2)].Selected = true;
  }
  for (const ToggleButton& row : Rows) row.Draw(surface, host_);
  BackButton.Draw(surface, host_);
  NameField.Draw(surface, host_.WidgetTicks());
  if (Position != PreviousPosition) host_.PlayClick();
}

void OptionRows::FlipFocusedRow() {
  // Flipping the lowest bit swaps the halves of a row: 2 becomes 3, 5 becomes 4. The name field
  // and the back button keep their position but still run the command.
  if (Position >= 0 && Position <= OptSoundOff) Position = static_cast<int8_t>(Position ^ 1);
  if (Position >= 0 && Position <= OptBack) Hot = true;
  host_.RunCommand();
}

void OptionRows::FocusNext() {
  // Without this the next Draw would put the focus back under a resting pointer.
  MouseMoved = false;
  switch (Position) {
    case 0:
    case 1: Position = InForce(Rows[1], 1); break;
    case 2:
    case 3: Position = InForce(Rows[2], 2); break;
    case 4:
    case 5: Position = OptName; break;
    case OptName: Position = OptBack; break;
    case OptBack: Position = InForce(Rows[0], 0); break;
    default: break;
  }
  host_.PlayClick();
}

void OptionRows::FocusPrevious() {
  MouseMoved = false;
  switch (Position) {
    case 0:
    case 1: Position = OptBack; break;
    case 2:
    case 3: Position = InForce(Rows[0], 0); break;
    case 4:
    case 5: Position = InForce(Rows[1], 1); break;
    case OptName: Position = InForce(Rows[2], 2); break;
    case OptBack: Position = OptName; break;
    default: break;
  }
  // Draw compares with the Position it starts from, so it cannot click for a key move; the click
  // has to come from here.
  host_.PlayClick();
}

void OptionRows::UpdateHot() { Hot = PositionAtPointer() >= 0; }

bool OptionRows::SelectAtPointer() {
  const int at = PositionAtPointer();
  if (at < 0) return false;
  Position = static_cast<int8_t>(at);
  PreviousPosition = Position;
  return true;
}

}  // namespace brinwick
