// The runner's --layout: the screens and the menus' items as JSON, for the scripts that play
// the game by pointer and need to know where to press and which screen they are on.
#pragma once

#include <ostream>

namespace brinwick::runner {

// {"screens": {NAME: NUMBER, ...}, "menus": {MENU: [{"name": ..., "rect": [l, t, r, b]}, ...]},
//  "fields": {FIELD: [l, t, r, b]}}; rectangles in frame pixels, right and bottom exclusive.
void PrintLayout(std::ostream& out);

}  // namespace brinwick::runner
