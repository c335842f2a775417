// Checks of the screen pictures (records 40-69): sizes, keying, lit buttons over their twins, help pages, water,
// panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pictures.h"

namespace {

using forge::Image;
using forge::kMagenta;

struct Box {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class ScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The build passes the source tree's assets folder; the environment may override it.
    const char* src = std::getenv("BRINWICK_SOURCE_DIR");
    assets_ = new std::filesystem::path(src ? std::filesystem::path(src) / "assets"
                                            : std::filesystem::path(SCREENS_TEST_ASSETS));
    entries_ = new std::vector<forge::PackEntry>(forge::ReadPackList(*assets_ / "pack.txt"));
    pictures_ = new std::map<int, Image>;
  }
  static void TearDownTestSuite() {
    delete pictures_;
    delete entries_;
    delete assets_;
  }
  // Each record is drawn the first time a test asks for it.
  static const Image& Pic(int record) {
    auto it = pictures_->find(record);
    if (it == pictures_->end())
      it = pictures_->emplace(record, forge::RenderRecord(entries_->at(record), *assets_)).first;
    return it->second;
  }
  static const forge::PackEntry& Entry(int record) { return entries_->at(record); }

  static std::filesystem::path* assets_;
  static std::vector<forge::PackEntry>* entries_;
  static std::map<int, Image>* pictures_;
};

std::filesystem::path* ScreensTest::assets_ = nullptr;
std::vector<forge::PackEntry>* ScreensTest::entries_ = nullptr;
std::map<int, Image>* ScreensTest::pictures_ = nullptr;

double Luma(uint32_t p) { return 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF); }

double MeanLuma(const Image& img, const Box& b) {
  double sum = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) sum += Luma(img.At(x, y));
  return sum / (b.Width() * b.Height());
}

int ChannelDiff(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s <= 16; s += 8) d += std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
  return d;
}

bool IsKeyed(int record) { return record == 48 || record == 49 || record == 57 || record == 58; }

TEST_F(ScreensTest, EveryRecordHasItsSizeAndOnlyTheMarksAreKeyed) {
  for (int r = 40; r < 70; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const Image& img = Pic(r);
    EXPECT_TRUE(forge::CheckRecord(Entry(r), img).empty());
    int keyed = 0;
    for (uint32_t p : img.pixels) keyed += p == kMagenta;
    if (IsKeyed(r)) {
      EXPECT_GT(keyed, 0);
      EXPECT_LT(keyed, static_cast<int>(img.pixels.size()));
    } else {
      // Screen pictures are drawn opaque: a magenta pixel would show as magenta.
      EXPECT_EQ(keyed, 0);
    }
  }
}

// Lit pictures and the pictures they are drawn over: the lit one at the button's frame rectangle,
// the background at its own frame origin.
struct LitCase {
  int lit;
  Box rect;
  int background;
  int originX, originY;
};

const LitCase kLitCases[] = {
    {41, {184, 171, 547, 209}, 40, 0, 0},    {42, {184, 228, 434, 274}, 40, 0, 0},
    {43, {184, 285, 529, 332}, 40, 0, 0},    {44, {184, 343, 360, 390}, 40, 0, 0},
    {45, {184, 399, 578, 439}, 40, 0, 0},    {46, {184, 457, 357, 497}, 40, 0, 0},
    {51, {364, 522, 573, 549}, 50, 18, 126}, {52, {264, 558, 573, 584}, 50, 18, 126},
    {54, {19, 558, 143, 582}, 47, 18, 123},  {54, {19, 558, 143, 582}, 50, 18, 126},
    {54, {19, 558, 143, 582}, 53, 18, 123},  {55, {18, 510, 195, 534}, 53, 18, 123},
    {56, {446, 510, 567, 533}, 53, 18, 123},
};

TEST_F(ScreensTest, LitButtonsFitTheirRectanglesAndSitOverTheirUnlitTwins) {
  for (const LitCase& c : kLitCases) {
    SCOPED_TRACE("lit record " + std::to_string(c.lit) + " over record " + std::to_string(c.background));
    const Image& lit = Pic(c.lit);
    const Image& bg = Pic(c.background);
    ASSERT_EQ(lit.width, c.rect.Width());
    ASSERT_EQ(lit.height, c.rect.Height());
    int ringDiff = 0, inside = 0, insideDiff = 0;
    for (int y = 0; y < lit.height; ++y)
      for (int x = 0; x < lit.width; ++x) {
        const int bx = c.rect.left + x - c.originX, by = c.rect.top + y - c.originY;
        ASSERT_TRUE(bx >= 0 && by >= 0 && bx < bg.width && by < bg.height);
        const bool differs = ChannelDiff(lit.At(x, y), bg.At(bx, by)) > 6;
        if (x == 0 || y == 0 || x == lit.width - 1 || y == lit.height - 1) {
          ringDiff += differs;
        } else {
          ++inside;
          insideDiff += differs;
        }
      }
    // The edge continues the picture around it; the inside has the lit look.
    EXPECT_EQ(ringDiff, 0);
    EXPECT_GT(insideDiff, inside / 3);
  }
}

struct MarkCase {
  int record;
  Box choice;
};

// In pairs: the two choices of one row.
const MarkCase kMarkCases[] = {{48, {165, 299, 223, 313}}, {58, {239, 299, 294, 311}}, {48, {173, 369, 231, 382}},
                               {58, {248, 369, 303, 381}}, {49, {201, 227, 337, 245}}, {57, {352, 229, 562, 242}}};

TEST_F(ScreensTest, MarksStartAtTheirChoicesAndStandOutOfThePanel) {
  const Image& panel = Pic(47);
  for (const MarkCase& c : kMarkCases) {
    SCOPED_TRACE("mark " + std::to_string(c.record) + " at " + std::to_string(c.choice.left));
    const Image& mark = Pic(c.record);
    // Drawn keyed from the choice's top-left: it must not reach below the focus line under the row.
    EXPECT_GE(mark.width, c.choice.Width() * 2 / 5);
    EXPECT_LE(mark.width, c.choice.Width());
    EXPECT_LE(c.choice.top + mark.height, c.choice.bottom + 2);
    int opaque = 0, changed = 0;
    for (int y = 0; y < mark.height; ++y)
      for (int x = 0; x < mark.width; ++x) {
        if (mark.At(x, y) == kMagenta) continue;
        ++opaque;
        changed += ChannelDiff(mark.At(x, y), panel.At(c.choice.left + x - 18, c.choice.top + y - 123)) > 60;
      }
    EXPECT_GT(opaque, mark.width * mark.height / 4);
    EXPECT_GT(changed, opaque / 2);
  }
}

// The two choices of a row light up as pills of one height on the same rows of the frame,
// whichever of the two is chosen.
TEST_F(ScreensTest, ThePillsOfARowShareTheirRows) {
  auto rows = [&](const MarkCase& c) {
    const Image& mark = Pic(c.record);
    int top = -1, bottom = -1;
    for (int y = 0; y < mark.height; ++y)
      for (int x = 0; x < mark.width; ++x)
        if (mark.At(x, y) != kMagenta) {
          if (top < 0) top = y;
          bottom = y;
        }
    return std::pair<int, int>{c.choice.top + top, c.choice.top + bottom};
  };
  for (size_t i = 0; i + 1 < std::size(kMarkCases); i += 2) {
    const MarkCase& a = kMarkCases[i];
    const MarkCase& b = kMarkCases[i + 1];
    SCOPED_TRACE("marks " + std::to_string(a.record) + " and " + std::to_string(b.record));
    EXPECT_EQ(rows(a), rows(b));
  }
}

// The menu's title ends above y 123, where the options, scores and help panels begin: none of
// its navy outline and shadow lies in the rows a panel would cut.
TEST_F(ScreensTest, TheTitleEndsAboveThePanels) {
  const Image& menu = Pic(40);
  int navy = 0;
  for (int y = 123; y < 126; ++y)
    for (int x = 180; x < 620; ++x) {
      const uint32_t p = menu.At(x, y);
      navy += Luma(p) < 60 && static_cast<int>(p & 0xFF) > static_cast<int>((p >> 16) & 0xFF) + 30;
    }
  EXPECT_EQ(navy, 0);
}

TEST_F(ScreensTest, HelpPagesAreOpaqueCropsOfTheHelpPanelWithTheirOwnContent) {
  const Image& panel = Pic(53);
  const int ox = 20 - 18, oy = 185 - 123;
  const int pages[] = {64, 65, 66, 68, 69, 67};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("help page record " + std::to_string(pages[i]));
    const Image& page = Pic(pages[i]);
    ASSERT_LE(page.width, 760);
    ASSERT_LE(page.height, 320);
    ASSERT_LE(ox + page.width, panel.width);
    ASSERT_LE(oy + page.height, panel.height);
    int ringDiff = 0, contentDiff = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const bool differs = ChannelDiff(page.At(x, y), panel.At(ox + x, oy + y)) > 6;
        if (x < 2 || y < 2 || x >= page.width - 2 || y >= page.height - 2) ringDiff += differs;
        else contentDiff += differs;
      }
    EXPECT_EQ(ringDiff, 0);
    EXPECT_GT(contentDiff, page.width * page.height / 20);
    for (int j = 0; j < i; ++j) EXPECT_NE(page.pixels, Pic(pages[j]).pixels);
  }
}

// Mean colour step across the seam against the mean step between neighbours inside the tile.
double SeamRatio(const Image& img, bool acrossColumns) {
  double seam = 0, inner = 0;
  int seamN = 0, innerN = 0;
  const int n = acrossColumns ? img.width : img.height, m = acrossColumns ? img.height : img.width;
  auto px = [&](int i, int j) { return acrossColumns ? img.At(i, j) : img.At(j, i); };
  for (int j = 0; j < m; ++j) {
    seam += ChannelDiff(px(n - 1, j), px(0, j));
    ++seamN;
    for (int i = 0; i + 1 < n; ++i) {
      inner += ChannelDiff(px(i, j), px(i + 1, j));
      ++innerN;
    }
  }
  return (seam / seamN) / (inner / innerN);
}

TEST_F(ScreensTest, WaterTileContinuesAcrossBothEdges) {
  const Image& water = Pic(62);
  ASSERT_EQ(water.width, 200);
  ASSERT_EQ(water.height, 88);
  EXPECT_LT(SeamRatio(water, true), 1.5);
  EXPECT_LT(SeamRatio(water, false), 1.5);
  // Water with waves, not a flat fill (a flat fill would pass the seam check trivially).
  double mean = MeanLuma(water, {0, 0, 200, 88}), var = 0;
  for (uint32_t p : water.pixels) var += (Luma(p) - mean) * (Luma(p) - mean);
  EXPECT_GT(std::sqrt(var / static_cast<double>(water.pixels.size())), 3.0);
}

// Standard deviation of a list of values.
double Spread(const std::vector<double>& v) {
  double mean = 0, var = 0;
  for (double x : v) mean += x;
  mean /= static_cast<double>(v.size());
  for (double x : v) var += (x - mean) * (x - mean);
  return std::sqrt(var / static_cast<double>(v.size()));
}

// The sea is the ground everything else is seen on: clearly darker than the grey hulls, calm
// (little spread, a few faint highlights, nothing near white) and without bands that would show
// the tile's repeat across the frame (its row and column means stay level).
TEST_F(ScreensTest, WaterIsDarkerThanTheHullsAndCalm) {
  const Image& water = Pic(62);
  std::vector<double> luma, rows(water.height, 0), cols(water.width, 0);
  for (int y = 0; y < water.height; ++y)
    for (int x = 0; x < water.width; ++x) {
      const double l = Luma(water.At(x, y));
      luma.push_back(l);
      rows[y] += l / water.width;
      cols[x] += l / water.height;
    }
  double mean = 0, brightest = 0;
  for (double l : luma) mean += l, brightest = std::max(brightest, l);
  mean /= static_cast<double>(luma.size());
  double hulls = 0;
  int hullPixels = 0;
  for (int record = 0; record <= 3; ++record)
    for (uint32_t p : Pic(record).pixels)
      if (p != kMagenta) hulls += Luma(p), ++hullPixels;
  hulls /= hullPixels;
  EXPECT_LT(mean, hulls * 0.8) << "the sea is as bright as the ships";
  EXPECT_GT(mean, 50) << "the sea is too dark for the units' dark outlines";
  EXPECT_LT(Spread(luma), 10.0);
  int highlights = 0;
  for (double l : luma) highlights += l > mean + 20;
  EXPECT_LT(highlights, static_cast<int>(luma.size()) / 60) << "highlights are not sparse";
  EXPECT_LT(brightest, mean + 45) << "a highlight stands out hard";
  EXPECT_LT(Spread(rows), 3.0) << "bands across the tile";
  EXPECT_LT(Spread(cols), 3.0) << "bands down the tile";
  // The texts the game writes over the sea: the dark blue "Pause" and the yellow banners differ
  // from every pixel of it by far more than its own spread.
  const uint32_t pauseBlue = 0x003399, bannerYellow = 0xF3F300;
  int closest = 765;
  for (uint32_t p : water.pixels)
    closest = std::min({closest, ChannelDiff(p, pauseBlue), ChannelDiff(p, bannerYellow)});
  EXPECT_GT(closest, 80);
}

TEST(SeamMetric, ASeamedTileFails) {
  // A horizontal ramp jumps from bright back to dark at its edge.
  Image ramp(200, 88, 0);
  for (int y = 0; y < 88; ++y)
    for (int x = 0; x < 200; ++x) ramp.At(x, y) = static_cast<uint32_t>(x) * 0x010101u;
  EXPECT_GT(SeamRatio(ramp, true), 10.0);
}

TEST_F(ScreensTest, TextPlacesHaveTheBackgroundTheirTextNeeds) {
  struct Place {
    int record;
    Box box;  // in the picture's own coordinates
    bool dark;
    const char* what;
  };
  const Place places[] = {
      {63, {72, 12, 118, 50}, true, "level number (white)"},
      {63, {180, 33, 310, 55}, true, "score (white)"},
      {63, {574, 21, 606, 35}, true, "ammunition (white, up to three digits)"},
      {63, {446, 36, 560, 51}, true, "energy bar well"},
      {63, {620, 10, 647, 53}, false, "weapon well 0 (dark blue frame)"},
      {63, {760, 10, 787, 53}, false, "weapon well 4"},
      {50, {67 - 18, 224 - 126, 560 - 18, 482 - 126}, false, "high-score rows (dark blue)"},
      {47, {284 - 18 + 4, 420 - 123 + 4, 562 - 18 - 4, 455 - 123 - 4}, false, "name field"},
      {59, {10, 40, 370, 190}, false, "dialog texts (dark blue)"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    const double luma = MeanLuma(Pic(p.record), p.box);
    if (p.dark) EXPECT_LT(luma, 90);
    else EXPECT_GT(luma, 175);
  }
}

// The ammunition box holds three digits (the game right-aligns the number to x 605) and stands
// apart from the energy well on its left and the weapon tray (from x 613) on its right: along a
// row through it, the dark run round x 590 is at least 38 px wide with wood on both sides.
TEST_F(ScreensTest, TheAmmunitionBoxIsWideAndClearOfItsNeighbours) {
  const Image& panel = Pic(63);
  const int y = 30;
  auto dark = [&](int x) { return Luma(panel.At(x, y)) < 70; };
  ASSERT_TRUE(dark(590));
  int left = 590, right = 590;
  while (left > 0 && dark(left - 1)) --left;
  while (right < panel.width - 1 && dark(right + 1)) ++right;
  EXPECT_GE(right - left + 1, 38) << "box from " << left << " to " << right;
  EXPECT_LE(right, 613 - 4) << "the box runs into the weapon tray";
  EXPECT_GE(left, 566) << "the box runs into the energy well";
}

// The top panel's four readout labels (cream letters over the wood) stand on one line: their
// letters take the same rows.
TEST_F(ScreensTest, TopPanelLabelsShareOneLine) {
  const Image& panel = Pic(63);
  struct Label {
    const char* text;
    int left, right;  // columns the label lies in
  };
  const Label labels[] = {{"SCORE", 200, 305}, {"SHIPS", 345, 405}, {"ENERGY", 465, 545}, {"AMMO", 575, 612}};
  auto cream = [](uint32_t p) { return ((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 210 && (p & 0xFF) > 170; };
  int firstTop = -1, firstBottom = -1;
  for (const auto& l : labels) {
    int top = -1, bottom = -1;
    for (int y = 0; y < 30; ++y)
      for (int x = l.left; x < l.right; ++x)
        if (cream(panel.At(x, y))) {
          if (top < 0) top = y;
          bottom = y;
        }
    ASSERT_GE(top, 0) << l.text << " not found";
    EXPECT_GE(top, 3) << l.text << " crowds the panel's top edge";
    if (firstTop < 0) firstTop = top, firstBottom = bottom;
    EXPECT_EQ(top, firstTop) << l.text;
    EXPECT_EQ(bottom, firstBottom) << l.text;
  }
}

}  // namespace
