// The names the runner gives the screens beside their numbers (the values of ScreenState), in
// its help, in `expect screen` lines and in their failure messages: the screen table's own.
#pragma once

#include <cstdint>
#include <string>

#include "shell/screen_table.h"

namespace brinwick::runner {

// The name of screen `screen`; empty for a value that is no screen.
inline std::string ScreenName(int32_t screen) { return FindScreen(screen).name; }

// The number of a screen given by name or by number; false when it is neither.
inline bool ScreenFromName(const std::string& text, int32_t* screen) {
  for (const ScreenRow& row : kScreens) {
    if (text == row.name || text == std::to_string(row.screen)) {
      *screen = row.screen;
      return true;
    }
  }
  return false;
}

}  // namespace brinwick::runner
