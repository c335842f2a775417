// One screen of the program as a unit: how it draws, what its keys, pointer presses and
// commands do, and what it does when it comes up. A screen keeps no state of its own: what it
// changes lives in the window and the program state. Each is found by its row in kScreens
// (screen_table.h), which adds its widget group, where Escape leads and whether it stands over
// the frozen snapshot; the units themselves live in src/shell/screens/.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace brinwick {

class MainWindow;

// Dialog texts are dark blue unless they say otherwise; the connection failure is red.
constexpr plat::Rgb kDialogColour = 0x993300;
constexpr plat::Rgb kFailureColour = 0x0000FF;

// What a screen made of a key press.
enum class KeyTaken : uint8_t {
  No,        // the screen's widget group has it; with no group, Escape leads where the row says
  Yes,       // the screen acted on it (or ignores it)
  EndBatch,  // the screen acted on it, and the keys read with it are dropped
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Draws the screen into the window's frame surface, which exists.
  virtual void Draw(MainWindow& window) const = 0;
  // A key press while the screen is up.
  virtual KeyTaken Key(MainWindow&, uint8_t /*code*/) const { return KeyTaken::No; }
  // A pointer press, before the widget groups see it; true when the screen took it.
  virtual bool Press(MainWindow&) const { return false; }
  // The pointer moved to (x, y) in frame pixels.
  virtual void PointerMoved(MainWindow&, int32_t /*x*/, int32_t /*y*/) const {}
  // The command handler: what the pressed selection of the screen's widget group does.
  virtual void Command(MainWindow&) const {}
  // The screen came up (seen by the first frame or key poll after the change).
  virtual void Entered(MainWindow&) const {}
};

// A screen of two text buttons: a pressed choice is answered, then clicks.
class DialogScreen : public Screen {
 public:
  void Command(MainWindow& window) const override;

 protected:
  // What the pressed choice does (true: the first button, Yes or Ok).
  virtual void Answer(MainWindow& window, bool choice) const = 0;
};

// A screen with the "Replays (R)" link: R or a press on the link opens the replay list.
class ReplayLinkScreen : public Screen {
 public:
  KeyTaken Key(MainWindow& window, uint8_t code) const override;
  bool Press(MainWindow& window) const override;
};

}  // namespace brinwick
