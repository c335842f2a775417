// The pack's picture records: the list in assets/pack.txt and the routines that draw them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image.h"

namespace forge {

struct PackEntry {
  int record = 0;
  std::string source;  // svg:FILE or code:NAME
  int width = 0;
  int height = 0;
};

// Reads assets/pack.txt. Throws std::runtime_error on a malformed line or a missing record.
std::vector<PackEntry> ReadPackList(const std::filesystem::path& file);

// Draws one record at the size the entry gives. Game sprites (records 0-39) and screen
// pictures (records 40-69) are drawn by separate units.
Image RenderSpriteRecord(const PackEntry& entry, const std::filesystem::path& assets);
Image RenderScreenRecord(const PackEntry& entry, const std::filesystem::path& assets);

// Draws any record, choosing the unit by its number.
Image RenderRecord(const PackEntry& entry, const std::filesystem::path& assets);

// The checks every picture must pass: its size, no near-magenta fringe, for strips of hit
// frames and crates that every frame keeps clear of its cell's edges, and for land pieces
// that the opaque pixels are exactly the piece's polygon. Returns the problems found.
std::vector<std::string> CheckRecord(const PackEntry& entry, const Image& image);

// The frames of a strip (cells side by side from x = 0) whose opaque pixels come within
// `margin` pixels of their cell's edge, one problem per frame naming the sides.
std::vector<std::string> CheckFrameMargins(int cellWidth, int cellHeight, int margin, const Image& image);

}  // namespace forge
