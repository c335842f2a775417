// Shadowed text that stays readable over any background: on a plate, or ringed by an outline,
// both kept inside the text's own box so that nothing around the text changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display.h"
#include "platform/types.h"

namespace brinwick {

// The box a shadowed text covers: its cell from (x, y), as wide as the text's extent and as high
// as the font's cell, each one pixel more for the shadow (right and bottom exclusive). Empty when
// the text is empty or the surface gives no device context.
plat::Rect ShadowTextBox(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text,
                         plat::Surface* surface);

// Fills the text's box with a plate of `plate` (corners rounded 5 x 5, a one-pixel edge of `edge`),
// then draws the shadowed text over it: for dark text over dark or busy ground.
void DrawPlatedText(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text, plat::Surface* surface,
                    plat::Rgb colour, plat::Rgb plate, plat::Rgb edge);

// Rings every letter with `outline`, kOutlineRadius pixels wide, then draws the shadowed text
// over it: for light text over light ground. The ring is cut at the text's box; the pixels
// outside the box are left exactly as they were.
inline constexpr int32_t kOutlineRadius = 2;
void DrawOutlinedText(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text,
                      plat::Surface* surface, plat::Rgb colour, plat::Rgb outline);

// Strikes every "0" of a shadowed text already drawn at (x, y) with a short slash across its
// middle, in `colour` over a slash of the shadow colour one pixel down and right, so that the
// face's round zero reads as a digit and not as the letter o. Each zero is found by the pixels of
// `colour` in its cell; only the inside of its ring is touched.
void DrawZeroSlashes(int32_t x, int32_t y, int32_t height, int32_t width, std::string_view text, plat::Surface* surface,
                     plat::Rgb colour);

// The colours the game's screens use with them: a dark navy ring round the yellow banners, and a
// pale plate edged in the dialog blue under "Pause".
constexpr plat::Rgb kBannerOutline = plat::MakeRgb(14, 18, 38);
constexpr plat::Rgb kLabelPlate = plat::MakeRgb(240, 234, 214);
constexpr plat::Rgb kLabelPlateEdge = plat::MakeRgb(0, 51, 153);

}  // namespace brinwick
