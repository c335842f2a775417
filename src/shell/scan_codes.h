// The key translation of the name fields: a key code to the character a name field takes.
#pragma once

#include <cstdint>

#include "platform/input_devices.h"

namespace brinwick {

// The first and last key codes that reach a name field (Enter, inside the range, does not).
constexpr uint8_t kFirstCharacterKey = 0x0E;
constexpr uint8_t kLastCharacterKey = 0x32;

// Whether a name field takes the key's character.
constexpr bool IsCharacterKey(uint8_t code) {
  return code >= kFirstCharacterKey && code <= kLastCharacterKey && code != plat::kScanEnter;
}

// The 26 letter keys give their capital letter, Backspace gives '~' (delete the last letter),
// every other code '0' (ignored by the fields): digits, Space and punctuation cannot be typed.
char ScanCodeToChar(uint8_t code);

}  // namespace brinwick
