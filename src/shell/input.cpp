// MainWindow's input: the keyboard poll with its key table, the mouse and wheel messages, the
// Alt keys of the window's key messages, and the game pad's layout and unplugging.
#include "platform/drawing.h"
#include "shell/main_window.h"
#include "shell/scan_codes.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

// Events taken from the keyboard's buffer per idle turn (the buffer holds as many).
constexpr uint32_t kKeyBatch = 8;
// Acquires tried after a failed read while the system answers that input is lost; the next
// idle turn tries again, so a device that stays lost never stops the frames.
constexpr int kReacquireTries = 3;
// The pause before and after an Alt key's display switch, in milliseconds.
constexpr uint32_t kAltPauseMs = 150;

bool IsPlaying(const ProgramState& state) { return state.CurrentGame && state.CurrentGame->Phase == PhasePlaying; }

}  // namespace

char ScanCodeToChar(uint8_t code) {
  static constexpr char kRowQ[] = "QWERTYUIOP";  // 0x10 - 0x19
  static constexpr char kRowA[] = "ASDFGHJKL";   // 0x1E - 0x26
  static constexpr char kRowZ[] = "ZXCVBNM";     // 0x2C - 0x32
  if (code == plat::kScanBackspace) return '~';
  if (code >= plat::kScanQ && code <= plat::kScanP) return kRowQ[code - plat::kScanQ];
  if (code >= plat::kScanA && code <= plat::kScanL) return kRowA[code - plat::kScanA];
  if (code >= plat::kScanZ && code <= plat::kScanM) return kRowZ[code - plat::kScanZ];
  return '0';
}

void MainWindow::PollKeyboard() {
  NoticeScreenChange();
  if (!WindowActive) {
    // Losing the focus pauses a running game on the first idle turn that finds it.
    if (state_.ScreenState == ScreenGame && IsPlaying(state_)) {
      NoteGameEvent(ReplayEvent::Pause);
      TakeSnapshot();
      state_.ScreenState = ScreenPause;
    }
    return;
  }
  if (!KeyboardDevice) return;
  plat::InputEvent events[kKeyBatch];
  uint32_t count = kKeyBatch;
  if (plat::Failed(KeyboardDevice->GetDeviceData(sizeof(plat::InputEvent), events, &count, 0))) {
    // The events of this turn are lost.
    for (int i = 0; i < kReacquireTries && KeyboardDevice->Acquire() == plat::kInputLost; ++i) {
    }
    return;
  }
  if (count == 0) return;
  MouseUsed = false;  // the keyboard steers the widget groups now
  for (uint32_t i = 0; i < count && i < kKeyBatch; ++i) {
    if (!(events[i].value & plat::kPressed)) continue;
    if (HandleKey(static_cast<uint8_t>(events[i].code))) return;
  }
}

void MainWindow::MenuKey(ButtonMenu& menu, uint8_t code, int32_t escapeTo) {
  switch (code) {
    case plat::kScanUp:
    case plat::kScanLeft: menu.SelectPrevious(); break;
    case plat::kScanDown:
    case plat::kScanRight: menu.SelectNext(); break;
    case plat::kScanEnter:
    case plat::kScanSpace:
      menu.Hot = true;
      RunCommand();
      break;
    case plat::kScanEscape: FollowEscape(escapeTo); break;
    default: break;
  }
}

void MainWindow::FollowEscape(int32_t escapeTo) {
  // On the main menu a close request, which brings up the exit dialog.
  if (escapeTo == ScreenExitConfirm) platform_.app.Close();
  else if (escapeTo != kNoEscape) state_.ScreenState = escapeTo;
}

void MainWindow::DialogKey(DialogButtons& pair, uint8_t code, bool yesNo) {
  const int32_t screen = state_.ScreenState;
  switch (code) {
    case plat::kScanLeft: pair.SetChoice(true); return;
    case plat::kScanRight: pair.SetChoice(false); return;
    case plat::kScanEnter:
    case plat::kScanSpace:
      pair.Hot = true;
      RunCommand();
      return;
    default: break;
  }
  if (yesNo && code == plat::kScanY) {
    // Y presses whichever choice is selected, as Enter does.
    pair.Hot = true;
    RunCommand();
  } else if (code == plat::kScanEscape || (yesNo && code == plat::kScanN)) {
    state_.ScreenState = FindScreen(screen).escapeTo;
    // Back to the game (from the quit question): its pointer is hidden again.
    if (state_.ScreenState == ScreenGame) ShowCursor(false);
  }
}

void MainWindow::OptionsKey(OptionRows& group, uint8_t code) {
  switch (code) {
    case plat::kScanUp: group.FocusPrevious(); break;
    case plat::kScanDown: group.FocusNext(); break;
    case plat::kScanLeft:
    case plat::kScanRight:
      if (group.Position >= 0 && group.Position <= OptSoundOff) {
        group.Hot = true;
        group.Position = static_cast<int8_t>((group.Position / 2) * 2 + (code == plat::kScanRight ? 1 : 0));
        RunCommand();
      }
      break;
    case plat::kScanEnter:
    case plat::kScanSpace: group.FlipFocusedRow(); break;
    case plat::kScanEscape:
      group.Hot = true;
      group.Position = OptBack;
      RunCommand();
      break;
    default:
      if (IsCharacterKey(code) && group.NameField.Editing)
        group.NameField.AddChar(ScanCodeToChar(code), FrameSurface.get());
      break;
  }
}

bool MainWindow::HandleKey(uint8_t code) {
  const ScreenRow& row = FindScreen(state_.ScreenState);
  switch (row.unit().Key(*this, code)) {
    case KeyTaken::EndBatch: return true;
    case KeyTaken::Yes: return false;
    case KeyTaken::No: break;
  }
  // A screen without a group follows its row's Escape and ignores every other key.
  if (row.group == WidgetGroup::None) {
    if (code == plat::kScanEscape) FollowEscape(row.escapeTo);
    return false;
  }
  WithGroup(state_.Widgets, row.group,
            Overloaded{[&](ButtonMenu& menu) { MenuKey(menu, code, row.escapeTo); },
                       [&](OptionRows& group) { OptionsKey(group, code); },
                       [&](DialogButtons& pair) { DialogKey(pair, code, row.group == WidgetGroup::YesNo); }});
  return false;
}

void MainWindow::ChoosePadLayout() {
  const bool play = state_.ScreenState == ScreenGame || state_.ScreenState == ScreenPause;
  platform_.input.SetPadLayout(play ? plat::PadLayout::Game : plat::PadLayout::Menus);
}

void MainWindow::OnPadRemoved() {
  if (state_.ScreenState == ScreenGame && IsPlaying(state_)) {
    NoteGameEvent(ReplayEvent::Pause);
    TakeSnapshot();
    state_.ScreenState = ScreenPause;
  }
}

void MainWindow::OnMouseMove(plat::ShiftState, int32_t x, int32_t y) {
  MouseUsed = true;  // the widget groups follow the pointer now
  if (!WindowActive) return;
  if (state_.Widgets.OptionsGroup) state_.Widgets.OptionsGroup->MouseMoved = true;
  state_.MouseX = x;
  state_.MouseY = y;
  FindScreen(state_.ScreenState).unit().PointerMoved(*this, x, y);
}

// The pointer's position, for the next press, but no move: the item chosen stays.
void MainWindow::OnMousePlaced(int32_t x, int32_t y) {
  if (!WindowActive) return;
  state_.MouseX = x;
  state_.MouseY = y;
}

void MainWindow::OnMouseDown(plat::MouseButton, plat::ShiftState, int32_t, int32_t) {
  NoticeScreenChange();
  // The screen takes the press first (the game reads the buttons itself, the replay screens and
  // the link to them act on it), then the widget groups.
  if (FindScreen(state_.ScreenState).unit().Press(*this)) return;
  WidgetSet& w = state_.Widgets;
  // Every group tests the position of the last move, not of the press.
  for (WidgetGroup group : kWidgetGroups) WithGroup(w, group, [](auto& g) { g.UpdateHot(); });
  // The press takes what lies under the pointer, whatever the keys selected since it moved.
  WithGroup(w, FindScreen(state_.ScreenState).group, [](auto& g) { g.SelectAtPointer(); });
  RunCommand();
}

void MainWindow::OnWheelUp(plat::ShiftState, plat::Point, bool&) {
  if (state_.ScreenState != ScreenGame || !IsPlaying(state_) || PlayingReplay()) return;
  if (state_.CurrentGame->Weapon != 4) {
    NoteGameEvent(ReplayEvent::NextWeapon);
    ++wheelWeaponChanges_;
    state_.CurrentGame->NextWeapon();
  }
}

void MainWindow::OnWheelDown(plat::ShiftState, plat::Point, bool&) {
  if (state_.ScreenState != ScreenGame || !IsPlaying(state_) || PlayingReplay()) return;
  NoteGameEvent(ReplayEvent::PreviousWeapon);
  ++wheelWeaponChanges_;
  state_.CurrentGame->PreviousWeapon();
}

void MainWindow::OnKeyDown(uint8_t key, plat::ShiftState shift) {
  // A held key repeats; one press is one switch.
  if (!(shift & plat::kHeldAlt) || (shift & plat::kRepeated)) return;
  if (KeyboardDevice) KeyboardDevice->Unacquire();
  platform_.system.Sleep(kAltPauseMs);
  if (key == plat::kScanEnter || key == plat::kScanNumpadEnter) SetWindowed(!DisplayToggle());
  platform_.system.Sleep(kAltPauseMs);
  if (KeyboardDevice) KeyboardDevice->Acquire();
}

}  // namespace brinwick
