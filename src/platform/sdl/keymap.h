// SDL scancodes to the key codes the program reads (scan codes).
#pragma once

#include <cstdint>

namespace plat::sdl {

// The scan code of an SDL scancode; 0 for keys the program has no code for.
uint8_t KeyCodeFromScancode(int scancode);

}  // namespace plat::sdl
