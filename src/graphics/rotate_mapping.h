// Rotate's pixel mapping: a source offset from the pivot turned by the angle and rounded, halves
// to even, in extended precision; and the fast form in double precision that gives the same
// integers, or says when it cannot be sure. Shared by the rotated draws and their tests.
#pragma once

#include <cmath>
#include <cstdint>

namespace brinwick {

// One angle's sine and cosine: in double precision for the fast form, and in extended
// precision, worked out on the exact mapping's first use (extended precision is emulated in
// wasm, and the fast form nearly always decides alone).
//
// The double values come from the angle split into two doubles, hi + lo (lo is what the angle
// has beyond hi's precision): sin(hi + lo) = sin(hi) + lo * cos(hi) within lo^2, and lo is at
// most half an ulp of hi. Both differ from the extended sine and cosine rounded to double by a
// few units of 2^-53, whatever the angle's size; the fast form's margin allows far more.
struct Turn {
  double Sd = 0, Cd = 1;
  explicit Turn(long double angle) : angle_(angle) {
    const double hi = static_cast<double>(angle), lo = static_cast<double>(angle - static_cast<long double>(hi));
    const double s = std::sin(hi), c = std::cos(hi);
    Sd = s + lo * c;
    Cd = c - lo * s;
  }
  long double S() const {
    Extend();
    return s_;
  }
  long double C() const {
    Extend();
    return c_;
  }

 private:
  void Extend() const {
    if (extended_) return;
    s_ = std::sin(angle_);
    c_ = std::cos(angle_);
    extended_ = true;
  }
  long double angle_;
  mutable long double s_ = 0, c_ = 1;
  mutable bool extended_ = false;
};

// The exact mapping: rx = round(dx * C - dy * S), ry = round(dx * S + dy * C), every product and
// sum in extended precision, rounded halves to even (rint in the default rounding mode).
inline void ExactTurn(const Turn& t, int64_t dx, int64_t dy, int64_t& rx, int64_t& ry) {
  const long double S = t.S(), C = t.C();
  const long double ldx = static_cast<long double>(dx), ldy = static_cast<long double>(dy);
  const long double dyS = ldy * S, dyC = ldy * C;
  rx = static_cast<int64_t>(std::rint(ldx * C - dyS));
  ry = static_cast<int64_t>(std::rint(ldx * S + dyC));
}

// Offsets up to this size (|dx| + |dy|) keep the fast form's error far below kHalfMargin: with
// the sine and cosine within 8 * 2^-53 of the extended ones, the double results differ from the
// extended ones by less than 16 * 2^-53 * 2^24 = 2^-25.
constexpr int64_t kFastTurnReach = int64_t{1} << 24;
// Angles (radians) up to this size keep the split angle's lo so small that its square is
// nothing beside the margin; the rotated draws bring angles of a turn and more down below one
// turn, and a larger negative angle takes the exact mapping throughout.
constexpr long double kFastTurnAngle = 1 << 20;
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
