// The key translation of the name fields: a key code to the character a name field takes.
#pragma once

#include <cstdint>

namespace brinwick {

// The first and last key codes that reach a name field (Enter, inside the range, does not).
constexpr uint8_t kFirstCharacterKey = 0x0E;
constexpr uint8_t kLastCharacterKey = 0x32;

// The 26 letter keys give their capital letter, Backspace gives '~' (delete the last letter),
// every other code '0' (ignored by the fields): digits, Space and punctuation cannot be typed.
char ScanCodeToChar(uint8_t code);

}  // namespace brinwick
