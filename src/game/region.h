// Regions of frame pixels as sorted spans per row: rectangles, even-odd polygons, offset,
// difference, and the point and rectangle tests the playfield answers with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace brinwick {

struct Corner;

class PixelRegion {
 public:
  // One run of pixels of a row: left <= x < right.
  struct Span {
    int32_t left, right;
  };

  PixelRegion() = default;
  // The pixels with left <= x < right and top <= y < bottom.
  static PixelRegion FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The pixels whose centre lies inside the closed polygon through the corners, by the even-odd
  // rule (the rule the land pictures are drawn to).
  static PixelRegion FromPolygon(const Corner* corners, int count);

  void Offset(int32_t dx, int32_t dy);
  // The pixels of this region that are not in `other`.
  void Subtract(const PixelRegion& other);

  bool Contains(int32_t x, int32_t y) const;
  // Whether any pixel of the rectangle (right and bottom exclusive) belongs to the region.
  bool IntersectsRect(const plat::Rect& r) const;
  bool Empty() const;
  // Number of pixels (tests and diagnostics).
  int64_t Area() const;

 private:
  int32_t top_ = 0;
  std::vector<std::vector<Span>> rows_;  // rows_[i] is row top_ + i, spans sorted and apart
};

}  // namespace brinwick
