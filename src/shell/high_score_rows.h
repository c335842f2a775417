// The high-score screen's rows: where each rank's number, name and score stand, and their drawing.
#pragma once

#include <string>
#include <vector>

#include "common/high_scores.h"
#include "platform/display.h"

namespace brinwick {

// One text of the high-score screen.
struct ScoreText {
  int x, y, height, width;
  std::string text;
  plat::Rgb colour;
};
// The thirty texts of the table's ten rows, rank 1 first, as DrawHighScores draws them.
std::vector<ScoreText> HighScoreTexts(const HighScoreTable& table);

// Draws the ten rows of the table into `surface`; every frame of the high-score screen, after
// its background, frame picture and buttons.
void DrawHighScores(plat::Surface& surface, const HighScoreTable& table);

}  // namespace brinwick
