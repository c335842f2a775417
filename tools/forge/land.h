// The land pieces of the playfield: their outlines, shared by the drawing and the pack check.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace forge {

struct Corner {
  int x = 0;
  int y = 0;
};

struct LandPiece {
  int record = 0;               // pack record of the picture
  int piece = 0;                // playfield piece number 0-3
  int variant = 0;              // 0 or 1
  std::vector<Corner> corners;  // outline relative to the picture's top-left corner
};

// The seven piece pictures, records 12-18 in order.
const std::vector<LandPiece>& LandPieces();
// The piece drawn by a record, or nullptr when the record is not a land piece.
const LandPiece* LandPieceForRecord(int record);

// Even-odd test of the point against the closed polygon through the corners.
bool InsideOutline(const std::vector<Corner>& corners, double x, double y);
// Whether pixel (x, y) belongs to the land: its centre lies inside the outline.
inline bool IsLandPixel(const LandPiece& piece, int x, int y) { return InsideOutline(piece.corners, x + 0.5, y + 0.5); }

// Problems of a land picture: a land pixel that is magenta, or a pixel outside the outline that
// is not magenta. Empty when the picture's opaque pixels are exactly the outline.
std::vector<std::string> CheckLandPicture(const LandPiece& piece, const Image& image);

}  // namespace forge
