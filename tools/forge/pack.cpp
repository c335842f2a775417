// Reading the pack list, checking pictures and writing the pack file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "land.h"
#include "pictures.h"

namespace forge {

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
    if (e.record != static_cast<int>(entries.size()))
      throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": records must be listed in order from 0");
    entries.push_back(e);
  }
  if (entries.size() != 70) throw std::runtime_error(file.string() + ": expected 70 records");
  return entries;
}

Image RenderRecord(const PackEntry& entry, const std::filesystem::path& assets) {
  return entry.record < 40 ? RenderSpriteRecord(entry, assets) : RenderScreenRecord(entry, assets);
}

std::vector<std::string> CheckRecord(const PackEntry& entry, const Image& image) {
  std::vector<std::string> problems;
  const std::string name = "record " + std::to_string(entry.record) + " (" + entry.source + ")";
  if (image.width != entry.width || image.height != entry.height) {
    problems.push_back(name + ": size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                       ", expected " + std::to_string(entry.width) + "x" + std::to_string(entry.height));
    return problems;
  }
  int fringe = 0;
  for (uint32_t p : image.pixels)
    if (IsNearMagenta(p)) ++fringe;
  if (fringe) problems.push_back(name + ": " + std::to_string(fringe) + " near-magenta pixels");
  if (const LandPiece* piece = LandPieceForRecord(entry.record))
    for (const auto& p : CheckLandPicture(*piece, image)) problems.push_back(name + ": " + p);
  return problems;
}

}  // namespace forge
