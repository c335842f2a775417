// The high-score screen's rows: their places, sizes and colours, and what they paint.
#include <gtest/gtest.h>

#include <string>

#include "platform/display.h"
#include "shell/high_score_rows.h"

namespace {

using namespace brinwick;

// Scores fall by 100 a rank, from 1000 down; the names are all alike, so only rank and score tell
// the rows apart.
HighScoreTable DefaultTable() {
  HighScoreTable t;
  for (int i = 0; i < kHighScoreCount; ++i) t[i] = HighScoreEntry{"Anonymous", 1000 - 100 * i};
  return t;
}

TEST(HighScoreRows, TableRowsRankOneOrangeTheRestDarkBlue) {
  HighScoreTable t = DefaultTable();
  // With 3, the first entry scores below all the others (the last has 100) yet must stay rank 1.
  t[0].Score = 3;  // colours follow the rank, not the score
  const auto texts = HighScoreTexts(t);
  // Stops here on a wrong count, since the loop indexes up to texts[3 * 9 + 2], the 30th.
  ASSERT_EQ(texts.size(), 30u);
  for (int k = 0; k < 10; ++k) {
    const plat::Rgb colour = k == 0 ? plat::MakeRgb(255, 153, 0) : plat::MakeRgb(0, 51, 153);
    const ScoreText& rank = texts[3 * k];
    const ScoreText& name = texts[3 * k + 1];
    const ScoreText& score = texts[3 * k + 2];
    EXPECT_EQ(rank.text, std::to_string(k + 1));
    EXPECT_EQ(name.text, t[k].Name);
    EXPECT_EQ(score.text, std::to_string(t[k].Score));
    for (const ScoreText* s : {&rank, &name, &score}) {
      EXPECT_EQ(s->y, 224 + 26 * k);
      EXPECT_EQ(s->height, 24);
      EXPECT_EQ(s->colour, colour);
    }
    EXPECT_EQ(rank.x, 67);
    EXPECT_EQ(rank.width, 16);
    EXPECT_EQ(name.x, 126);
    EXPECT_EQ(name.width, 14);
    EXPECT_EQ(score.x, 430);
    EXPECT_EQ(score.width, 16);
  }
}

// Counts the pixels of exactly `colour` in rows [top, bottom).
int CountColour(plat::Surface& s, plat::Rgb colour, int top, int bottom) {
  plat::LockedRect r;
  // -1 fails both kinds of check made on the count, "equals 0" and "more than 50".
  if (plat::Failed(s.Lock(nullptr, &r, plat::kLockWait))) return -1;
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    // The pitch is in bytes, so the row offset is added before the cast to 32-bit pixels.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(r.bits) + y * r.pitch);
    for (int x = 0; x < r.width; ++x) n += row[x] == plat::PixelFromRgb(colour);
  }
  s.Unlock(nullptr);
  return n;
}

TEST(HighScoreRows, DrawnTableHasRankOneInOrangeAndTheOthersInDarkBlue) {
  plat::Surface frame(800, 600);
  DrawHighScores(frame, DefaultTable());
  const plat::Rgb orange = plat::MakeRgb(255, 153, 0), blue = plat::MakeRgb(0, 51, 153);
  EXPECT_GT(CountColour(frame, orange, 224, 250), 50);
  // Rank 2 starts at 224 + 26 = 250, the exclusive end of this band.
  EXPECT_EQ(CountColour(frame, blue, 0, 250), 0);
  EXPECT_EQ(CountColour(frame, orange, 250, 600), 0);
  // One band per rank, so a single missing row fails; rank 10 covers 458 to 483.
  for (int k = 1; k < 10; ++k) EXPECT_GT(CountColour(frame, blue, 224 + 26 * k, 250 + 26 * k), 50) << "rank " << k + 1;
  EXPECT_EQ(CountColour(frame, blue, 224 + 26 * 10 + 2, 600), 0);
}

}  // namespace
