// Shared routines: the point-in-rectangle tests the widgets use for the pointer.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace brinwick {

// True when left < px < right and top < py < bottom: a point on an edge is outside.
bool IsInsideBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t px, int32_t py);

// The same test on a rectangle record with a point of two signed 16-bit coordinates.
bool IsInsideRect(const plat::Rect& rect, int16_t px, int16_t py);

}  // namespace brinwick
