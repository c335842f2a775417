// Reading the pack list, checking pictures and writing the pack file.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "land.h"
#include "pictures.h"

namespace forge {

// Reads and validates the list of records, sends each record to the unit that draws it and checks
// the picture that comes back. An entry from ReadPackList goes to RenderRecord, and then entry and
// image go to CheckRecord, which adds the margin check for the strips in kFramedRecords and the
// outline check for land records. Picture problems are returned as text, so a caller can gather
// them over many records, while a bad list throws at once.
std::vector<PackEntry> ReadPackList(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  std::vector<PackEntry> entries;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    PackEntry e;
    if (!(ls >> e.record >> e.source >> e.width >> e.height) || e.width <= 0 || e.height <= 0)
      throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": malformed line");
    // The number must equal the count of entries read so far, which rules out gaps, duplicates and
    // swaps and makes an entry's index its record number.
    if (e.record != static_cast<int>(entries.size()))
      throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) +
                               ": records must be listed in order from 0");
    entries.push_back(e);
  }
  if (entries.size() != 70) throw std::runtime_error(file.string() + ": expected 70 records");
  return entries;
}

namespace {

// Strips of frames whose pictures must keep clear of their cells' edges: the game shows each
// frame alone, so anything on a cell's edge is seen cut off flat.
struct FramedRecord {
  // All sizes are in pixels; margin is the width of the band that must stay magenta along each
  // side of a cell.
  int record, cellWidth, cellHeight, margin;
};
constexpr FramedRecord kFramedRecords[] = {
    {25, 64, 64, 2}, {26, 64, 64, 2}, {27, 64, 64, 2}, {28, 64, 64, 2},
    {29, 64, 64, 2}, {30, 64, 64, 2}, {32, 40, 38, 1},
};

}  // namespace

std::vector<std::string> CheckFrameMargins(int cellWidth, int cellHeight, int margin, const Image& image) {
  std::vector<std::string> problems;
  for (int f = 0; f * cellWidth < image.width; ++f) {
    std::string sides;
    for (int y = 0; y < std::min(cellHeight, image.height); ++y)
      for (int x = 0; x < cellWidth && f * cellWidth + x < image.width; ++x) {
        if (image.At(f * cellWidth + x, y) == kMagenta) continue;
        // Names a side once per frame, however many pixels touch it.
        auto mark = [&](bool near, const char* side) {
          if (near && sides.find(side) == std::string::npos) sides += sides.empty() ? side : std::string(", ") + side;
        };
        // With a 64-pixel cell and a margin of 2, rows 0, 1, 62 and 63 must be clear, and the same
        // columns. A pixel in a corner marks two sides.
        mark(y < margin, "top");
        mark(y >= cellHeight - margin, "bottom");
        mark(x < margin, "left");
        mark(x >= cellWidth - margin, "right");
      }
    if (!sides.empty())
      problems.push_back("frame " + std::to_string(f) + " reaches within " + std::to_string(margin) +
                         " px of its cell's " + sides + " edge");
  }
  return problems;
}

Image RenderRecord(const PackEntry& entry, const std::filesystem::path& assets) {
  return entry.record < 40 ? RenderSpriteRecord(entry, assets) : RenderScreenRecord(entry, assets);
}

std::vector<std::string> CheckRecord(const PackEntry& entry, const Image& image) {
  std::vector<std::string> problems;
  const std::string name = "record " + std::to_string(entry.record) + " (" + entry.source + ")";
  // A wrong size ends the checks, because the margin and outline checks depend on pixel positions
  // and would only add misleading problems.
  if (image.width != entry.width || image.height != entry.height) {
    problems.push_back(name + ": size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                       ", expected " + std::to_string(entry.width) + "x" + std::to_string(entry.height));
    return problems;
  }
  int fringe = 0;
  for (uint32_t p : image.pixels)
    if (IsNearMagenta(p)) ++fringe;
  if (fringe) problems.push_back(name + ": " + std::to_string(fringe) + " near-magenta pixels");
  for (const auto& framed : kFramedRecords)
    if (framed.record == entry.record)
      for (const auto& p : CheckFrameMargins(framed.cellWidth, framed.cellHeight, framed.margin, image))
        problems.push_back(name + ": " + p);
  if (const LandPiece* piece = LandPieceForRecord(entry.record))
    for (const auto& p : CheckLandPicture(*piece, image)) problems.push_back(name + ": " + p);
  return problems;
}

}  // namespace forge
