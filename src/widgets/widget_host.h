// What the widgets need of the running program: the pointer, the click, the screen pictures,
// the clock, a surface to measure text on and the command handler. The main window implements
// it; a widget test implements a small fake.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace brinwick {

class WidgetHost {
 public:
  virtual ~WidgetHost() = default;

  // The last pointer position in frame pixels.
  virtual int32_t PointerX() const = 0;
  virtual int32_t PointerY() const = 0;
  // True when the pointer, not the keyboard, moved last (menus then follow the pointer).
  virtual bool PointerLeads() const = 0;
  // The click MenuClick (effect 0), at its stored volume and pan.
  virtual void PlayClick() = 0;
  // ScreenPics slot `slot`; null when the slot is empty. Looked up on every draw, never kept:
  // a display rebuild replaces every picture.
  virtual plat::Surface* ScreenPicture(int slot) = 0;
  // The system's millisecond tick count, 32-bit, wraps.
  virtual uint32_t WidgetTicks() = 0;
  // The surface a name field borrows to measure its text (the frame surface); may be null.
  virtual plat::Surface* MeasuringSurface() = 0;
  // The main window's command handler; the options group runs it when a key flips a row.
  virtual void RunCommand() = 0;
};

// The two text colours of every menu and dialog (canvas values 0x00BBGGRR).
constexpr uint32_t kHighlightColour = 0x0099FF;  // orange MakeRgb(255, 153, 0)
constexpr uint32_t kPlainColour = 0x993300;      // dark blue MakeRgb(0, 51, 153)

}  // namespace brinwick
