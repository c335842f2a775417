// The high-score table: ten entries, rank 1 first, and the placing of a new score in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brinwick {

constexpr int kHighScoreCount = 10;

struct HighScoreEntry {
  std::string Name;  // single-byte characters
  int32_t Score = 0;
  bool operator==(const HighScoreEntry&) const = default;
};

// Rank 1 first, in descending order of Score; among equal scores the older entry stands higher.
using HighScoreTable = std::array<HighScoreEntry, kHighScoreCount>;

// A final score enters the table only when it beats rank 10 outright.
bool QualifiesForHighScore(const HighScoreTable& table, int32_t score);

// Bubbles the table into descending order of Score with the strict comparison: entries with
// equal scores keep their order. A table in order is left as it is.
void SortHighScores(HighScoreTable& table);

// Overwrites rank 10 with the new entry and bubbles the table back into order. The comparison is
// strict, so the new entry ends below every older entry with the same score. The old rank 10 is
// lost. The file is not written here (see the Options unit).
void PlaceHighScore(HighScoreTable& table, const std::string& name, int32_t score);

}  // namespace brinwick
