// The program's SDL window, found by its title, for the suites that drive the real backend.
#pragma once

#include <SDL.h>

#include <string>

namespace shell_test {

// The SDL window titled `title`, or null.
inline SDL_Window* WindowTitled(const std::string& title) {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && title == SDL_GetWindowTitle(w)) return w;
  }
  return nullptr;
}

}  // namespace shell_test
