// Regions: spans per row, built from rectangles and even-odd polygons.
#include "game/region.h"

#include <algorithm>
#include <cmath>

#include "game/tables.h"

namespace brinwick {

PixelRegion PixelRegion::FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  PixelRegion r;
  // An empty or inverted rectangle gives a region without rows; the row count below would
  // otherwise be negative.
  if (right <= left || bottom <= top) return r;
  r.top_ = top;
  r.rows_.assign(static_cast<size_t>(bottom - top), std::vector<Span>{{left, right}});
  return r;
}

// Scans row by row, collecting where the edges cross the row's centre line and filling between
// pairs of crossings. Fewer than three corners give an empty region.
PixelRegion PixelRegion::FromPolygon(const Corner* corners, int count) {
  PixelRegion r;
  if (count < 3) return r;
  int32_t minY = corners[0].y, maxY = corners[0].y;
  for (int i = 1; i < count; ++i) {
    minY = std::min(minY, corners[i].y);
    maxY = std::max(maxY, corners[i].y);
  }
  r.top_ = minY;
  // The row at maxY is included, but its centre lies below the lowest corner, so it stays empty.
  r.rows_.resize(static_cast<size_t>(maxY - minY + 1));
  std::vector<double> cross;
  for (int32_t y = minY; y <= maxY; ++y) {
    const double cy = y + 0.5;
    cross.clear();
    for (int i = 0, j = count - 1; i < count; j = i++) {
      const double xi = corners[i].x, yi = corners[i].y, xj = corners[j].x, yj = corners[j].y;
      // Corners have whole y values and cy ends in .5, so no corner lies on the line. Level edges
      // are skipped, which also rules out a division by zero, and the crossings come in pairs.
      if ((yi > cy) != (yj > cy)) cross.push_back(xj + (cy - yj) * (xi - xj) / (yi - yj));
    }
    std::sort(cross.begin(), cross.end());
    auto& row = r.rows_[static_cast<size_t>(y - minY)];
    // A pixel centre x + 0.5 is inside when c[2k] <= x + 0.5 < c[2k + 1].
    for (size_t k = 0; k + 1 < cross.size(); k += 2) {
      // Crossings at 2.5 and 7.5 give left 2 and right 7: pixels 2 to 6, with centres 2.5 to 6.5.
      const auto left = static_cast<int32_t>(std::ceil(cross[k] - 0.5));
      const auto right = static_cast<int32_t>(std::ceil(cross[k + 1] - 0.5));
      if (right <= left) continue;
      // Touching runs are joined, so the spans of a row stay apart as the other methods expect.
      if (!row.empty() && row.back().right >= left) row.back().right = std::max(row.back().right, right);
      else row.push_back({left, right});
    }
  }
  return r;
}

void PixelRegion::Offset(int32_t dx, int32_t dy) {
  top_ += dy;
  for (auto& row : rows_)
    for (auto& s : row) {
      s.left += dx;
      s.right += dx;
    }
}

void PixelRegion::Subtract(const PixelRegion& other) {
  std::vector<Span> out;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // Rows are matched by frame y, in 64 bits so the sum cannot overflow. Rows that other does not
    // reach stay as they are.
    const int64_t oy = static_cast<int64_t>(top_) + static_cast<int64_t>(i) - other.top_;
    if (oy < 0 || oy >= static_cast<int64_t>(other.rows_.size())) continue;
    const auto& cut = other.rows_[static_cast<size_t>(oy)];
    if (cut.empty()) continue;
    out.clear();
    // Cuts run left to right, and s.left moves past what is already handled. Span 0 to 10 with
    // cuts 3 to 5 and 8 to 12 leaves 0 to 3 and 5 to 8. The early breaks need both lists sorted.
    for (Span s : rows_[i]) {
      for (const Span& c : cut) {
        if (c.right <= s.left) continue;
        if (c.left >= s.right) break;
        if (c.left > s.left) out.push_back({s.left, c.left});
        s.left = std::max(s.left, c.right);
        if (s.left >= s.right) break;
      }
      if (s.left < s.right) out.push_back(s);
    }
    rows_[i].swap(out);
  }
}

bool PixelRegion::Contains(int32_t x, int32_t y) const {
  const int64_t i = static_cast<int64_t>(y) - top_;
  if (i < 0 || i >= static_cast<int64_t>(rows_.size())) return false;
  for (const Span& s : rows_[static_cast<size_t>(i)]) {
    // Spans are sorted, so a point left of this one lies in a gap.
    if (x < s.left) return false;
    if (x < s.right) return true;
  }
  return false;
}

bool PixelRegion::IntersectsRect(const plat::Rect& r) const {
  if (r.right <= r.left || r.bottom <= r.top) return false;
  // Clips the rectangle to the stored rows, last being exclusive; with no row in common the loop
  // does not run.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(r.top) - top_);
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(rows_.size()), static_cast<int64_t>(r.bottom) - top_);
  for (int64_t i = first; i < last; ++i)
    for (const Span& s : rows_[static_cast<size_t>(i)]) {
      if (s.left >= r.right) break;
      if (s.right > r.left) return true;
    }
  return false;
}

// A region can have rows and still be empty, for instance after everything was subtracted, so the
// spans decide.
bool PixelRegion::Empty() const {
  for (const auto& row : rows_)
    if (!row.empty()) return false;
  return true;
}

int64_t PixelRegion::Area() const {
  int64_t a = 0;
  for (const auto& row : rows_)
    for (const Span& s : row) a += s.right - s.left;
  return a;
}

}  // namespace brinwick
