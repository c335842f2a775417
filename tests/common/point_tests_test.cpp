// The strict point tests: a point on a box's edge is outside, one pixel in is inside.
#include "common/point_tests.h"

#include <gtest/gtest.h>

namespace {

using namespace brinwick;

TEST(IsInsideBox, EdgesAreOutsideAndOnePixelInIsInside) {
  struct Case {
    int32_t px, py;
    bool inside;
  } cases[] = {
      {10, 30, false}, {11, 30, true},  // left edge
      {60, 30, false}, {59, 30, true},  // right edge
      {30, 20, false}, {30, 21, true},  // top edge
      {30, 40, false}, {30, 39, true},  // bottom edge
      {10, 20, false}, {59, 39, true}, {-5, 30, false}, {30, 1000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInsideBox(10, 20, 60, 40, c.px, c.py), c.inside) << c.px << "," << c.py;
    EXPECT_EQ(IsInsideRect({10, 20, 60, 40}, static_cast<int16_t>(c.px), static_cast<int16_t>(c.py)), c.inside);
  }
  EXPECT_FALSE(IsInsideBox(10, 20, 11, 40, 10, 30));  // no pixel lies strictly inside a 1-wide box
  EXPECT_TRUE(IsInsideRect({-100, -100, 0, 0}, -1, -1));
}

}  // namespace
