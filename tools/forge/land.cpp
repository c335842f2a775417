// The land pieces' outlines and the check that a picture's opaque pixels are exactly one of them.
#include "land.h"

namespace forge {

// Holds the land polygons as a table and tests pictures against them pixel by pixel.
// CheckLandPicture asks IsLandPixel about each pixel, which runs InsideOutline on the pixel's
// centre, and compares the answer with whether the pixel is exact magenta. The table is built on
// the first call and lives until the program ends, so pointers from LandPieceForRecord stay valid.
const std::vector<LandPiece>& LandPieces() {
  static const std::vector<LandPiece> pieces = {
      {12, 0, 1, {{0, 0}, {800, 0}, {800, 141}, {752, 161}, {588, 220}, {522, 220}, {271, 147}, {97, 157}, {0, 148}}},
      {13, 1, 0, {{0, 0}, {191, 83}, {205, 102}, {187, 125}, {95, 150}, {0, 168}}},
      {14, 1, 1, {{0, 0}, {25, 16}, {58, 68}, {68, 126}, {66, 141}, {61, 146}, {49, 148}, {29, 146}, {0, 105}}},
      {15,
       2,
       0,
       {{28, 4}, {50, 3}, {109, 21}, {155, 57}, {167, 72}, {167, 85}, {146, 95}, {122, 95}, {29, 71}, {20, 14}}},
      {16,
       2,
       1,
       {{0, 35}, {17, 20}, {89, 0}, {104, 0}, {186, 48}, {197, 63}, {188, 77}, {122, 103}, {94, 102}, {0, 42}}},
      {17, 3, 0, {{0, 45}, {9, 25}, {65, 2}, {95, 0}, {207, 44}, {207, 145}, {127, 156}, {99, 156}, {46, 136}}},
      {18, 3, 1, {{38, 35}, {106, 4}, {106, 112}, {89, 129}, {32, 150}, {8, 151}, {0, 142}, {0, 130}}},
  };
  return pieces;
}

const LandPiece* LandPieceForRecord(int record) {
  for (const auto& p : LandPieces())
    if (p.record == record) return &p;
  return nullptr;
}

bool InsideOutline(const std::vector<Corner>& corners, double x, double y) {
  bool inside = false;
  const size_t n = corners.size();
  // j trails i by one and starts at the last corner, so the closing edge is tested too.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = corners[i].x, yi = corners[i].y, xj = corners[j].x, yj = corners[j].y;
    // Half-open in y: where the outline crosses the ray at a corner, only one of the two edges
    // counts. Horizontal edges are skipped, which also keeps yi - yj from being zero below.
    if ((yi > y) != (yj > y)) {
      const double cross = xj + (y - yj) * (xi - xj) / (yi - yj);
      if (x < cross) inside = !inside;
    }
  }
  return inside;
}

std::vector<std::string> CheckLandPicture(const LandPiece& piece, const Image& image) {
  std::vector<std::string> problems;
  int holes = 0, spill = 0;
  std::string first;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const bool land = IsLandPixel(piece, x, y);
      const bool clear = image.At(x, y) == kMagenta;
      // A pixel is right when it is opaque land or magenta outside the land.
      if (land == !clear) continue;
      (land ? holes : spill)++;
      if (first.empty()) first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  if (holes) problems.push_back(std::to_string(holes) + " land pixels are transparent" + first);
  if (spill)
    problems.push_back(std::to_string(spill) + " pixels outside the outline are not transparent" +
                       (holes ? "" : first));
  return problems;
}

}  // namespace forge
