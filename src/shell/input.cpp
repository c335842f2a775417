// TForm1's input: the keyboard poll with its key table, the mouse and wheel messages, the
// Alt keys of the window's key messages, and the game pad's layout and unplugging.
#include "platform/gdi.h"
#include "shell/main_form.h"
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

bool IsCharacterKey(uint8_t code) {
  return code >= kFirstCharacterKey && code <= kLastCharacterKey && code != plat::DIK_RETURN;
}

bool IsPlaying(const ProgramState& state) { return state.CurrentGame && state.CurrentGame->Phase == PhasePlaying; }

}  // namespace

char ScanCodeToChar(uint8_t code) {
  static constexpr char kRowQ[] = "QWERTYUIOP";  // 0x10 - 0x19
  static constexpr char kRowA[] = "ASDFGHJKL";   // 0x1E - 0x26
  static constexpr char kRowZ[] = "ZXCVBNM";     // 0x2C - 0x32
  if (code == plat::DIK_BACK) return '~';
  if (code >= plat::DIK_Q && code <= plat::DIK_P) return kRowQ[code - plat::DIK_Q];
  if (code >= plat::DIK_A && code <= plat::DIK_L) return kRowA[code - plat::DIK_A];
  if (code >= plat::DIK_Z && code <= plat::DIK_M) return kRowZ[code - plat::DIK_Z];
  return '0';
}

void TForm1::PollKeyboard() {
  NoticeScreenChange();
  if (!FActive) {
    // Losing the focus pauses a running game on the first idle turn that finds it.
    if (state_.ScreenState == ScreenGame && IsPlaying(state_)) {
      NoteGameEvent(ReplayEvent::Pause);
      TakeSnapshot();
      state_.ScreenState = ScreenPause;
    }
    return;
  }
  if (!FKeyboard) return;
  plat::DeviceObjectData events[kKeyBatch];
  uint32_t count = kKeyBatch;
  if (plat::Failed(FKeyboard->GetDeviceData(sizeof(plat::DeviceObjectData), events, &count, 0))) {
    // The events of this turn are lost.
    for (int i = 0; i < kReacquireTries && FKeyboard->Acquire() == plat::DIERR_INPUTLOST; ++i) {
    }
    return;
  }
  if (count == 0) return;
  MouseUsed = false;  // the keyboard steers the widget groups now
  for (uint32_t i = 0; i < count && i < kKeyBatch; ++i) {
    if (!(events[i].dwData & plat::kKeyDown)) continue;
    if (HandleKey(static_cast<uint8_t>(events[i].dwOfs))) return;
  }
}

void TForm1::MenuKey(TDDBtnCollection& menu, uint8_t code, int32_t escapeTo) {
  switch (code) {
    case plat::DIK_UP:
    case plat::DIK_LEFT: menu.SelectPrevious(); break;
    case plat::DIK_DOWN:
    case plat::DIK_RIGHT: menu.SelectNext(); break;
    case plat::DIK_RETURN:
    case plat::DIK_SPACE:
      menu.Hot = true;
      RunCommand();
      break;
    case plat::DIK_ESCAPE:
      // On the main menu a close request, which brings up the exit dialog.
      if (escapeTo == ScreenExitConfirm) platform_.app.Close();
      else state_.ScreenState = escapeTo;
      break;
    default: break;
  }
}

void TForm1::DialogKey(TDDTextBtnCollection& pair, uint8_t code, bool yesNo) {
  const int32_t screen = state_.ScreenState;
  switch (code) {
    case plat::DIK_LEFT: pair.SetChoice(true); return;
    case plat::DIK_RIGHT: pair.SetChoice(false); return;
    case plat::DIK_RETURN:
    case plat::DIK_SPACE:
      pair.Hot = true;
      RunCommand();
      return;
    default: break;
  }
  if (yesNo && code == plat::DIK_Y) {
    // Y presses whichever choice is selected, as Enter does.
    pair.Hot = true;
    RunCommand();
  } else if (code == plat::DIK_ESCAPE || (yesNo && code == plat::DIK_N)) {
    state_.ScreenState = FindScreen(screen).escapeTo;
    // Back to the game (from the quit question): its pointer is hidden again.
    if (state_.ScreenState == ScreenGame) ShowCursor(false);
  } else if (screen == ScreenNameEntry && IsCharacterKey(code) && state_.Widgets.NameField) {
    state_.Widgets.NameField->AddChar(ScanCodeToChar(code), FFrame.get());
  }
}

void TForm1::OptionsKey(TDDOptBtnCollection& group, uint8_t code) {
  switch (code) {
    case plat::DIK_UP: group.FocusPrevious(); break;
    case plat::DIK_DOWN: group.FocusNext(); break;
    case plat::DIK_LEFT:
    case plat::DIK_RIGHT:
      if (group.Position >= 0 && group.Position <= OptSoundOff) {
        group.Hot = true;
        group.Position = static_cast<int8_t>((group.Position / 2) * 2 + (code == plat::DIK_RIGHT ? 1 : 0));
        RunCommand();
      }
      break;
    case plat::DIK_RETURN:
    case plat::DIK_SPACE: group.FlipFocusedRow(); break;
    case plat::DIK_ESCAPE:
      group.Hot = true;
      group.Position = OptBack;
      RunCommand();
      break;
    default:
      if (IsCharacterKey(code) && group.NameField.Editing) group.NameField.AddChar(ScanCodeToChar(code), FFrame.get());
      break;
  }
}

bool TForm1::HandleKey(uint8_t code) {
  const ScreenRow& row = FindScreen(state_.ScreenState);
  // Only the intro and three keys of the game screen end the batch.
  switch (row.screen) {
    case ScreenIntro: state_.ScreenState = row.escapeTo; return true;
    case ScreenGame: {
      // The weapon and pause keys are settings.ini's; Escape is always Escape.
      GameKey key = GameKey::Left;
      const bool bound = code != plat::DIK_ESCAPE && state_.Player.KeyFor(code, &key);
      if (PlayingReplay()) {
        // A replay plays itself: only its speed, pausing and leaving it.
        if (ReplaySpeedKey(code)) return true;
        if (bound && key == GameKey::Pause) {
          TakeSnapshot();
          state_.ScreenState = ScreenPause;
        } else if (code == plat::DIK_ESCAPE) {
          EndPlayback(true);
        }
        return true;
      }
      if (bound && key == GameKey::Pause) {
        NoteGameEvent(ReplayEvent::Pause);
        TakeSnapshot();
        state_.ScreenState = ScreenPause;
        return true;
      }
      if (bound && key == GameKey::NextWeapon) {
        if (IsPlaying(state_)) {
          NoteGameEvent(ReplayEvent::NextWeapon);
          state_.CurrentGame->NextWeapon();
        }
        return true;
      }
      if (code == plat::DIK_ESCAPE && IsPlaying(state_)) {
        state_.ScreenState = row.escapeTo;
        ShowCursor(true);
        TakeSnapshot();
        return true;
      }
      return false;
    }
    case ScreenPause: {
      // A paused replay steps one game frame on Right (or the full stop) and keeps its speed keys.
      if (PlayingReplay() && (code == plat::DIK_RIGHT || code == plat::DIK_PERIOD)) {
        replayStepPending_ = true;
        return false;
      }
      if (PlayingReplay() && ReplaySpeedKey(code)) return false;
      GameKey key = GameKey::Left;
      if (code == plat::DIK_ESCAPE || (state_.Player.KeyFor(code, &key) && key == GameKey::Pause))
        state_.ScreenState = row.escapeTo;
      return false;
    }
    case ScreenReplays: ReplayListKey(code); return false;
    case ScreenReplayEnd:
      if (code == plat::DIK_RETURN || code == plat::DIK_SPACE || code == plat::DIK_ESCAPE) OpenReplayList();
      return false;
    case ScreenMenu:
    case ScreenHighScores:
      // R opens the replays, beside the link the pointer can press.
      if (code == plat::DIK_R) {
        OpenReplayList();
        PlayClick();
        return false;
      }
      break;
    default: break;
  }
  // The waiting screen and the intro's second phase have no group and ignore the keyboard.
  WithGroup(state_.Widgets, row.group,
            Overloaded{[&](TDDBtnCollection& menu) { MenuKey(menu, code, row.escapeTo); },
                       [&](TDDOptBtnCollection& group) { OptionsKey(group, code); },
                       [&](TDDTextBtnCollection& pair) { DialogKey(pair, code, row.group == WidgetGroup::YesNo); }});
  return false;
}

void TForm1::ChoosePadLayout() {
  const bool play = state_.ScreenState == ScreenGame || state_.ScreenState == ScreenPause;
  platform_.input.SetPadLayout(play ? plat::PadLayout::Game : plat::PadLayout::Menus);
}

void TForm1::FormGamepadRemoved() {
  if (state_.ScreenState == ScreenGame && IsPlaying(state_)) {
    NoteGameEvent(ReplayEvent::Pause);
    TakeSnapshot();
    state_.ScreenState = ScreenPause;
  }
}

void TForm1::FormMouseMove(plat::ShiftState, int32_t x, int32_t y) {
  MouseUsed = true;  // the widget groups follow the pointer now
  if (!FActive) return;
  if (state_.Widgets.OptionsGroup) state_.Widgets.OptionsGroup->MouseMoved = true;
  state_.MouseX = x;
  state_.MouseY = y;
  if (state_.ScreenState == ScreenReplays) ReplayListPointer(x, y, false);
}

// The pointer's position, for the next press, but no move: the item chosen stays.
void TForm1::FormMousePlaced(int32_t x, int32_t y) {
  if (!FActive) return;
  state_.MouseX = x;
  state_.MouseY = y;
}

void TForm1::FormMouseDown(plat::MouseButton, plat::ShiftState, int32_t, int32_t) {
  // The game reads the mouse buttons itself.
  if (state_.ScreenState == ScreenGame) return;
  NoticeScreenChange();
  // The replay screens and the link to them take the press before the widget groups.
  switch (state_.ScreenState) {
    case ScreenReplays: ReplayListPointer(state_.MouseX, state_.MouseY, true); return;
    case ScreenReplayEnd:
      OpenReplayList();
      PlayClick();
      return;
    case ScreenMenu:
    case ScreenHighScores:
      if (ReplayLinkAt(state_.MouseX, state_.MouseY)) {
        OpenReplayList();
        PlayClick();
        return;
      }
      break;
    default: break;
  }
  WidgetSet& w = state_.Widgets;
  // Every group tests the position of the last move, not of the press.
  for (WidgetGroup group : kWidgetGroups) WithGroup(w, group, [](auto& g) { g.UpdateHot(); });
  // The press takes what lies under the pointer, whatever the keys selected since it moved.
  WithGroup(w, FindScreen(state_.ScreenState).group, [](auto& g) { g.SelectAtPointer(); });
  RunCommand();
}

void TForm1::FormMouseWheelUp(plat::ShiftState, plat::Point, bool&) {
  if (state_.ScreenState != ScreenGame || !IsPlaying(state_) || PlayingReplay()) return;
  if (state_.CurrentGame->Weapon != 4) {
    NoteGameEvent(ReplayEvent::NextWeapon);
    state_.CurrentGame->NextWeapon();
  }
}

void TForm1::FormMouseWheelDown(plat::ShiftState, plat::Point, bool&) {
  if (state_.ScreenState != ScreenGame || !IsPlaying(state_) || PlayingReplay()) return;
  NoteGameEvent(ReplayEvent::PreviousWeapon);
  state_.CurrentGame->PreviousWeapon();
}

void TForm1::FormKeyDown(uint16_t& key, plat::ShiftState shift) {
  // A held key repeats; one press is one switch.
  if (!(shift & plat::ssAlt) || (shift & plat::ssRepeat)) return;
  if (FKeyboard) FKeyboard->Unacquire();
  platform_.system.Sleep(kAltPauseMs);
  if (key == plat::VK_RETURN) SetWindowed(!DisplayToggle());
  platform_.system.Sleep(kAltPauseMs);
  if (FKeyboard) FKeyboard->Acquire();
}

}  // namespace brinwick
