// The high-score screen's rows: rank 1 in orange, the others in dark blue, with a shadow.
#include "shell/high_score_rows.h"

#include "graphics/text_draw.h"

namespace brinwick {

// Lays out the table as three texts per rank, for number, name and score, which DrawHighScores
// then draws in that order; positions and colours are decided here alone.
std::vector<ScoreText> HighScoreTexts(const HighScoreTable& table) {
  constexpr plat::Rgb kOrange = plat::MakeRgb(255, 153, 0);
  constexpr plat::Rgb kDarkBlue = plat::MakeRgb(0, 51, 153);
  std::vector<ScoreText> texts;
  for (int k = 0; k < kHighScoreCount; ++k) {
    // Rows stand 26 apart: rank 1 at 224, rank 10 (k = 9) at 224 + 234 = 458.
    const int y = 224 + 26 * k;
    const plat::Rgb colour = k == 0 ? kOrange : kDarkBlue;
    texts.push_back({67, y, 24, 16, std::to_string(k + 1), colour});
    texts.push_back({126, y, 24, 14, table[k].Name, colour});
    texts.push_back({430, y, 24, 16, std::to_string(table[k].Score), colour});
  }
  return texts;
}

void DrawHighScores(plat::Surface& surface, const HighScoreTable& table) {
  for (const ScoreText& t : HighScoreTexts(table))
    DrawShadowText(t.x, t.y, t.height, t.width, t.text, &surface, t.colour);
}

}  // namespace brinwick
