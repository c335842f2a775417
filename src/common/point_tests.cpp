// Shared routines: point-in-rectangle tests with strict comparisons on all four edges.
#include "common/point_tests.h"

namespace brinwick {

bool IsInsideBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t px, int32_t py) {
  return left < px && px < right && top < py && py < bottom;
}

bool IsInsideRect(const plat::Rect& rect, int16_t px, int16_t py) {
  return IsInsideBox(rect.left, rect.top, rect.right, rect.bottom, px, py);
}

}  // namespace brinwick
