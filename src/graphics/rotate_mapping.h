// Rotate's pixel mapping: a source offset from the pivot turned by the angle and rounded, halves
// to even, in extended precision; and the fast form in double precision that gives the same
// integers, or says when it cannot be sure. Shared by the rotated draws and their tests.
#pragma once

#include <cmath>
#include <cstdint>

namespace brinwick {

// One angle's sine and cosine in extended precision, and the same rounded to double.
struct Turn {
  long double S = 0, C = 1;
  double Sd = 0, Cd = 1;
  explicit Turn(long double angle)
      : S(std::sin(angle)), C(std::cos(angle)), Sd(static_cast<double>(S)), Cd(static_cast<double>(C)) {}
};

// The exact mapping: rx = round(dx * C - dy * S), ry = round(dx * S + dy * C), every product and
// sum in extended precision, rounded halves to even (rint in the default rounding mode).
inline void ExactTurn(const Turn& t, int64_t dx, int64_t dy, int64_t& rx, int64_t& ry) {
  const long double ldx = static_cast<long double>(dx), ldy = static_cast<long double>(dy);
  const long double dyS = ldy * t.S, dyC = ldy * t.C;
  rx = static_cast<int64_t>(std::rint(ldx * t.C - dyS));
  ry = static_cast<int64_t>(std::rint(ldx * t.S + dyC));
}

// Offsets up to this size (|dx| + |dy|) keep the fast form's error far below kHalfMargin: the
// double results differ from the extended ones by less than 4 * 2^-53 * 2^24 = 2^-27.
constexpr int64_t kFastTurnReach = int64_t{1} << 24;
// A fast result whose fraction lies within this of one half goes to the exact mapping.
constexpr double kHalfMargin = 1.0 / (1 << 20);

// Rounds to the nearest integer, halves to even, for |v| < 2^51: adding and taking away 1.5 * 2^52
// in double precision leaves exactly the rounded value.
inline double RoundHalfEvenSmall(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

// The fast form for offsets within kFastTurnReach, with dySd = dy * Sd and dyCd = dy * Cd: true
// and the same (rx, ry) as ExactTurn, or false when either value lies within kHalfMargin of a
// half, where only the exact mapping can tell which way it rounds.
inline bool FastTurn(const Turn& t, double dx, double dySd, double dyCd, int64_t& rx, int64_t& ry) {
  const double vx = dx * t.Cd - dySd, vy = dx * t.Sd + dyCd;
  const double qx = RoundHalfEvenSmall(vx), qy = RoundHalfEvenSmall(vy);
  if (!(std::fabs(vx - qx) < 0.5 - kHalfMargin && std::fabs(vy - qy) < 0.5 - kHalfMargin)) return false;
  rx = static_cast<int64_t>(qx);
  ry = static_cast<int64_t>(qy);
  return true;
}

}  // namespace brinwick
