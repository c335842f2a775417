// OptionRows: the options screen's group of three two-choice rows (display, music,
// sound), the player-name field and the back button, with one focus position over them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display.h"
#include "platform/types.h"
#include "widgets/buttons.h"
#include "widgets/edit.h"
#include "widgets/menu_layout.h"
#include "widgets/widget_host.h"

namespace brinwick {

// Focus positions: the two halves of each row, the name field, the back button.
constexpr int8_t OptWindowed = 0, OptFullScreen = 1, OptMusicOn = 2, OptMusicOff = 3, OptSoundOn = 4, OptSoundOff = 5,
                 OptName = 6, OptBack = 7;

// The options name field's box.
constexpr plat::Rect kOptionsNameBox{kOptionsNameField.left, kOptionsNameField.top, kOptionsNameField.right,
                                     kOptionsNameField.bottom};

class OptionRows {
 public:
  // rects and pictures: row 0 first and second, row 1 first and second, row 2 first and
  // second, the back button. Opens on the back button. `host` must outlive the group.
  OptionRows(WidgetHost& host, const std::array<plat::Rect, 7>& rects, const std::array<uint8_t, 7>& pictures);

  // Once per frame on the options screen, after the background and the panel. Leaving the name
  // field in any way ends its editing; coming back only focuses it.
  void Draw(plat::Surface& surface);
  // Enter or Space: a row switches to its other half, then Hot and the command handler.
  void FlipFocusedRow();
  // Down and Up: the focus moves by rows, landing on a row's choice in force; the pointer no
  // longer moves the focus until it moves again.
  void FocusNext();
  void FocusPrevious();
  // On every press: Hot := the pointer is on a choice, the name field or the back button.
  void UpdateHot();
  // On a press on the options screen: the item under the pointer takes the focus (silently),
  // so the command acts on what was pressed. False when the pointer is on no item.
  bool SelectAtPointer();

  std::array<ToggleButton, 3> Rows;
  MenuButton BackButton;
  TextField NameField;
  int8_t Position = OptBack;
  int8_t PreviousPosition = OptBack;
  bool Hot = false;
  bool MouseMoved = false;

 private:
  // The focus position the pointer is on (later items win), or -1.
  int PositionAtPointer() const;

  WidgetHost& host_;
};

}  // namespace brinwick
