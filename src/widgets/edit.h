// TextField: the one-line name field with its blinking caret. It keeps at most 10 letters, only
// what fits in its box, and always holds the name in its display case (capital first letter,
// the rest lower case).
#pragma once

#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/types.h"
#include "widgets/widget_host.h"

namespace brinwick {

// The most letters a name field takes.
constexpr int kNameFieldLimit = 10;

// `text` in the display case: A-Z lowered (nothing else is touched, so bytes of any value are
// safe), then a first ASCII letter raised.
std::string NameDisplayCase(const std::string& text);

class TextField {
 public:
  TextField(const plat::Rect& box, bool focused, bool editing)
      : Focused(focused), Editing(editing), Left(box.left), Top(box.top), Right(box.right), Bottom(box.bottom) {}

  // One translated key: 'A'-'Z' appends (at most 10 letters, and only while the text with it
  // ends more than 5 pixels left of the box's right edge, measured in the field font on
  // `measure`), '~' deletes the last letter, '0' and anything else does nothing. The text is in
  // its display case when this returns.
  void AddChar(char ch, plat::Surface* measure);
  // Text and count from outside (the stored player name): kept in the display case.
  void SetText(const std::string& text);
  // Frame (when focused), caret (when focused, editing and in its on phase, blinking every
  // 300 ms of `now`), and the text in orange with a black shadow.
  void Draw(plat::Surface& surface, uint32_t now);

  bool Focused = false;
  bool Editing = false;
  std::string Text;
  uint8_t CharCount = 0;
  int32_t Left, Top, Right, Bottom;
  uint32_t Now = 0;
  uint32_t LastBlink = 0;
  bool CaretOn = false;
};

// Width in pixels of `text` in the name fields' font, measured on `surface`'s device context
// (0 when it gives none).
int32_t NameFieldTextWidth(plat::Surface* surface, const std::string& text);

}  // namespace brinwick
