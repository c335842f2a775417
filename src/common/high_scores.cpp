// The high-score table: qualifying and placing a new score.
#include "common/high_scores.h"

#include <utility>

namespace brinwick {

// Relies on a sorted table, where the last entry is the lowest. Equalling it is not enough.
bool QualifiesForHighScore(const HighScoreTable& table, int32_t score) {
  return score > table[kHighScoreCount - 1].Score;
}

void SortHighScores(HighScoreTable& table) {
  for (int i = 0; i < kHighScoreCount; ++i)
    for (int j = kHighScoreCount - 1; j > i; --j)
      if (table[j - 1].Score < table[j].Score) std::swap(table[j - 1], table[j]);
}

// Does not compare first: ask QualifiesForHighScore before, or a lower score replaces rank 10.
void PlaceHighScore(HighScoreTable& table, const std::string& name, int32_t score) {
  table[kHighScoreCount - 1] = HighScoreEntry{name, score};
  SortHighScores(table);
}

}  // namespace brinwick
