// The scancode table: letters, digits, punctuation, function keys, the keypad, arrows and the
// editing block, modifiers.
#include "platform/sdl/keymap.h"

#include <SDL_scancode.h>

#include "platform/input_devices.h"

namespace plat::sdl {

// Works in two stages: letters, the digit row and F1 to F10 are found by their distance from the
// first key of their range, and the other keys by the switch. SDL scancodes name a key's physical
// position, so the user's keyboard layout does not change the result.
uint8_t KeyCodeFromScancode(int scancode) {
  // Indexed by distance from SDL_SCANCODE_A, so the entries must stay in alphabetical order. Being
  // a table, it does not need the kScan letter codes to be consecutive.
  static const uint8_t kLetters[26] = {kScanA, kScanB, kScanC, kScanD, kScanE, kScanF, kScanG, kScanH, kScanI,
                                       kScanJ, kScanK, kScanL, kScanM, kScanN, kScanO, kScanP, kScanQ, kScanR,
                                       kScanS, kScanT, kScanU, kScanV, kScanW, kScanX, kScanY, kScanZ};
  // The two bounds keep the index within 0 to 25; SDL_SCANCODE_C, for example, gives 2 and so
  // kScanC.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return kLetters[scancode - SDL_SCANCODE_A];
  // SDL orders the digit row 1..9, 0 like the keyboard, and so do the scan codes.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
    return static_cast<uint8_t>(kScan1 + (scancode - SDL_SCANCODE_1));
  // Relies on kScanF1 to kScanF10 being consecutive: F5 is 4 past F1 and gives kScanF1 + 4. F11
  // and F12 have their own cases below, so their codes need not follow on from F10.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
    return static_cast<uint8_t>(kScanF1 + (scancode - SDL_SCANCODE_F1));
  // Scancodes in the ranges above have returned by now, so a case added here for one of them would
  // never be reached.
  switch (scancode) {
    case SDL_SCANCODE_RETURN: return kScanEnter;
    case SDL_SCANCODE_ESCAPE: return kScanEscape;
    case SDL_SCANCODE_BACKSPACE: return kScanBackspace;
    case SDL_SCANCODE_TAB: return kScanTab;
    case SDL_SCANCODE_SPACE: return kScanSpace;
    case SDL_SCANCODE_MINUS: return kScanMinus;
    case SDL_SCANCODE_EQUALS: return kScanEquals;
    case SDL_SCANCODE_LEFTBRACKET: return kScanLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return kScanRightBracket;
    case SDL_SCANCODE_BACKSLASH: return kScanBackslash;
    // The extra key beside left Shift on ISO keyboards shares the backslash code, so this mapping
    // cannot be reversed to a single scancode.
    case SDL_SCANCODE_NONUSBACKSLASH: return kScanBackslash;
    case SDL_SCANCODE_SEMICOLON: return kScanSemicolon;
    case SDL_SCANCODE_APOSTROPHE: return kScanApostrophe;
    case SDL_SCANCODE_GRAVE: return kScanGrave;
    case SDL_SCANCODE_COMMA: return kScanComma;
    case SDL_SCANCODE_PERIOD: return kScanPeriod;
    case SDL_SCANCODE_SLASH: return kScanSlash;
    case SDL_SCANCODE_CAPSLOCK: return kScanCapsLock;
    case SDL_SCANCODE_F11: return kScanF11;
    case SDL_SCANCODE_F12: return kScanF12;
    case SDL_SCANCODE_PRINTSCREEN: return kScanSysRq;
    case SDL_SCANCODE_SCROLLLOCK: return kScanScrollLock;
    case SDL_SCANCODE_PAUSE: return kScanPause;
    case SDL_SCANCODE_INSERT: return kScanInsert;
    case SDL_SCANCODE_HOME: return kScanHome;
    case SDL_SCANCODE_PAGEUP: return kScanPageUp;
    case SDL_SCANCODE_DELETE: return kScanDelete;
    case SDL_SCANCODE_END: return kScanEnd;
    case SDL_SCANCODE_PAGEDOWN: return kScanPageDown;
    case SDL_SCANCODE_RIGHT: return kScanRight;
    case SDL_SCANCODE_LEFT: return kScanLeft;
    case SDL_SCANCODE_DOWN: return kScanDown;
    case SDL_SCANCODE_UP: return kScanUp;
    case SDL_SCANCODE_NUMLOCKCLEAR: return kScanNumLock;
    case SDL_SCANCODE_KP_DIVIDE: return kScanNumpadDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return kScanNumpadMultiply;
    case SDL_SCANCODE_KP_MINUS: return kScanNumpadMinus;
    case SDL_SCANCODE_KP_PLUS: return kScanNumpadPlus;
    case SDL_SCANCODE_KP_ENTER: return kScanNumpadEnter;
    // Keypad digits get codes apart from the digit row's, and Num Lock has no effect on which one
    // is returned.
    case SDL_SCANCODE_KP_1: return kScanNumpad1;
    case SDL_SCANCODE_KP_2: return kScanNumpad2;
    case SDL_SCANCODE_KP_3: return kScanNumpad3;
    case SDL_SCANCODE_KP_4: return kScanNumpad4;
    case SDL_SCANCODE_KP_5: return kScanNumpad5;
    case SDL_SCANCODE_KP_6: return kScanNumpad6;
    case SDL_SCANCODE_KP_7: return kScanNumpad7;
    case SDL_SCANCODE_KP_8: return kScanNumpad8;
    case SDL_SCANCODE_KP_9: return kScanNumpad9;
    case SDL_SCANCODE_KP_0: return kScanNumpad0;
    case SDL_SCANCODE_KP_PERIOD: return kScanNumpadPeriod;
    case SDL_SCANCODE_APPLICATION: return kScanMenu;
    case SDL_SCANCODE_LCTRL: return kScanLeftCtrl;
    case SDL_SCANCODE_LSHIFT: return kScanLeftShift;
    case SDL_SCANCODE_LALT: return kScanLeftAlt;
    case SDL_SCANCODE_LGUI: return kScanLeftSuper;
    case SDL_SCANCODE_RCTRL: return kScanRightCtrl;
    case SDL_SCANCODE_RSHIFT: return kScanRightShift;
    case SDL_SCANCODE_RALT: return kScanRightAlt;
    case SDL_SCANCODE_RGUI: return kScanRightSuper;
    // Keys without an entry, such as F13 or the media keys, end here, as do SDL_SCANCODE_UNKNOWN
    // and out-of-range values, so a caller has to treat 0 as no key.
    default: return 0;
  }
}

}  // namespace plat::sdl
