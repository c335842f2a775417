// Text and shape drawing on surfaces: the shadowed text of every screen, round frames and boxes.
// Each call borrows the surface's device context for its own duration and draws nothing when
// the surface gives none (missing or lost surface).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display.h"
#include "platform/types.h"

namespace brinwick {

// The face every text of the program asks for, and the fixed colour of the text shadow.
inline constexpr const char* kTextFace = "Cranberry Cyr";
constexpr plat::Rgb kShadowColour = plat::MakeRgb(52, 109, 175);

// Draws `text` with the top-left corner of its cell at (x, y) in a font of cell height `height`
// and average character width `width` (weight 800, antialiased), first in the shadow colour at
// (x + 1, y + 1), then in `colour` at (x, y). One line, single-byte characters.
void DrawShadowText(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text, plat::Surface* surface,
                    plat::Rgb colour);

// The same text drawn with its right edge (shadow included) at `right` instead, for numbers
// that must stay inside a box whatever their number of digits. Returns the left x used.
int32_t DrawShadowTextRight(int32_t right, int32_t y, int32_t height, int32_t width, std::string_view text,
                            plat::Surface* surface, plat::Rgb colour);

// Outline of (x, y) to (x + width, y + height), right and bottom exclusive, with corners rounded
// by 5 x 5 ellipses, in a one-pixel pen of `colour`; the inside is left alone.
void DrawRoundFrame(int32_t x, int32_t y, int32_t width, int32_t height, plat::Rgb colour, plat::Surface* surface);

// The same rectangle filled edge to edge with `colour`.
void FillBox(int32_t x, int32_t y, int32_t width, int32_t height, plat::Rgb colour, plat::Surface* surface);

}  // namespace brinwick
