// How a colour looks to a player without red or green cones, and the contrast of two colours:
// the checks that keep the game's bars and texts readable for colour-blind players.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace forge::vision {

enum class Sight { Normal, Protanopia, Deuteranopia };

// Linear-light red, green and blue in 0..1.
using Linear = std::array<double, 3>;

inline double ToLinear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A 0xRRGGBB pixel in linear light, as seen with `sight`: the full-severity dichromat matrices of
// Machado, Oliveira and Fernandes (2009), applied in linear RGB and clipped to the gamut.
inline Linear Seen(uint32_t rgb, Sight sight) {
  const Linear c{ToLinear((rgb >> 16) & 0xFF), ToLinear((rgb >> 8) & 0xFF), ToLinear(rgb & 0xFF)};
  static constexpr double kProtan[3][3] = {
      {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
  static constexpr double kDeutan[3][3] = {
      {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
  if (sight == Sight::Normal) return c;
  const auto& m = sight == Sight::Protanopia ? kProtan : kDeutan;
  Linear out{};
  for (int i = 0; i < 3; ++i)
    out[static_cast<size_t>(i)] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
  return out;
}

// Relative luminance (0 black, 1 white) of a linear colour.
inline double Luminance(const Linear& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }
inline double Luminance(uint32_t rgb, Sight sight = Sight::Normal) { return Luminance(Seen(rgb, sight)); }

// The contrast ratio of two luminances, 1 (none) to 21 (black on white).
inline double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
inline double Contrast(uint32_t a, uint32_t b, Sight sight = Sight::Normal) {
  return Contrast(Luminance(a, sight), Luminance(b, sight));
}

}  // namespace forge::vision
