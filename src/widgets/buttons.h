// Picture buttons, two-choice toggles, button menus and text button pairs. A
// widget only tracks what is selected and whether the pointer was on an item at the last press
// (Hot); the main window's command handler reads that and acts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/types.h"
#include "widgets/widget_host.h"

namespace brinwick {

// One picture button: the background shows it unlit, the widget paints the lit picture over it.
class MenuButton {
 public:
  MenuButton(const plat::Rect& rect, uint8_t picture) : Rect(rect), Picture(picture) {}
  // When Selected: ScreenPics slot Picture, opaque, at the rectangle's top-left corner.
  void Draw(plat::Surface& surface, WidgetHost& host) const;

  plat::Rect Rect;  // hit area; right and bottom exclusive
  bool Selected = false;
  uint8_t Picture;  // ScreenPics slot of the lit picture
};

// A row of two choices (window / full screen, on / off).
class ToggleButton {
 public:
  ToggleButton(const plat::Rect& first, const plat::Rect& second, uint8_t pictureOn, uint8_t pictureOff)
      : First(first), Second(second), PictureOn(pictureOn), PictureOff(pictureOff) {}
  // The focus line under the row when Selected, then the mark on the choice in force.
  void Draw(plat::Surface& surface, WidgetHost& host) const;

  plat::Rect First, Second;
  bool Selected = false;  // the row has the keyboard focus
  bool FirstOn = false;   // the first choice is in force
  uint8_t PictureOn, PictureOff;
};

// A menu of picture buttons. Invariant outside Draw: exactly button ItemIndex is Selected.
class ButtonMenu {
 public:
  // Makes the buttons in order and selects button 0 (with a click). `host` must outlive it.
  ButtonMenu(WidgetHost& host, const std::vector<plat::Rect>& rects, const std::vector<uint8_t>& pictures);

  // Once per frame, after the background. The pointer (when it leads) moves the selection; in
  // the frame in which it does, no lit picture is drawn (the new button lights from the next).
  void Draw(plat::Surface& surface);
  // Wraps out-of-range indices (Count -> 0, -1 -> last), moves the selection and clicks, even
  // when the index does not change.
  void SetSelected(int index);
  void SelectNext() { SetSelected(ItemIndex + 1); }
  void SelectPrevious() { SetSelected(ItemIndex - 1); }
  // On every press: Hot := the pointer lies strictly inside some button.
  void UpdateHot();
  // On a press on this menu's screen: the button under the pointer becomes the selection
  // (silently; the command that follows clicks), so that the command runs what was pressed and
  // not what the keys picked last. False when the pointer is on no button.
  bool SelectAtPointer();

  const std::vector<MenuButton>& Buttons() const { return buttons_; }
  int8_t Count() const { return static_cast<int8_t>(buttons_.size()); }

  int8_t ItemIndex = 0;
  int8_t PreviousIndex = 0;
  bool Hot = false;

 private:
  // The last button that strictly contains the pointer, or -1.
  int ButtonAtPointer() const;

  WidgetHost& host_;
  std::vector<MenuButton> buttons_;
};

// A pair of text buttons ("Yes" / "No", "Ok" / "Cancel").
class DialogButtons {
 public:
  DialogButtons(WidgetHost& host, const std::array<plat::Rect, 2>& rects, const std::array<std::string, 2>& captions)
      : Rects(rects), Captions(captions), host_(host) {}

  // A pointer resting on a caption decides the choice in every frame; both captions are drawn,
  // the chosen one orange; a change of choice clicks.
  void Draw(plat::Surface& surface);
  // Clicks, then sets the choice.
  void SetChoice(bool first);
  // On every press: Hot := the pointer lies strictly inside either caption's rectangle.
  void UpdateHot();
  // On a press on this pair's screen: the caption under the pointer becomes the choice
  // (silently). False when the pointer is on neither.
  bool SelectAtPointer();

  bool Choice = true;  // true: the first caption
  std::array<plat::Rect, 2> Rects;
  std::array<std::string, 2> Captions;
  bool Hot = false;

 private:
  WidgetHost& host_;
};

}  // namespace brinwick
