// The options group over a fake host: the focus walk by keys, the pointer's focus, the flip of
// a row, the name field's editing mode and what a press takes.
#include "widgets/options_group.h"

#include <gtest/gtest.h>

#include "widgets/fake_host.h"
#include "widgets/widget_set.h"

namespace {

using brinwick::OptionRows;
using widgets_test::FakeHost;
using widgets_test::SlotColour;

// Drives the options group over a fake host and checks where the focus ends up. Positions 0 to 5
// are the halves of the display, music and sound rows, 6 is the name field and 7 the back button.
// Tests set positions and flags directly, then step, flip, press or draw; the widgets' own focus
// flags are read after a Draw. The host is declared before the set built with it, so it is
// destroyed later.
struct Group {
  Group() { set.CreateMissing(host); }
  OptionRows& g() { return *set.OptionsGroup; }
  // FirstOn puts a row's even position in force when true and its odd one when false, so music off
  // means position 3.
  void SetRows(bool windowed, bool music, bool sound) {
    g().Rows[0].FirstOn = windowed;
    g().Rows[1].FirstOn = music;
    g().Rows[2].FirstOn = sound;
  }
  FakeHost host;
  brinwick::WidgetSet set;
  plat::Surface frame{800, 600};
};

TEST(OptionsGroup, TheFirstVisitOpensOnTheBackButton) {
  Group w;
  EXPECT_EQ(w.g().Position, brinwick::OptBack);
  w.host.Point(700, 100);
  w.g().Draw(w.frame);
  EXPECT_TRUE(w.g().BackButton.Selected);
  // Every slot is one flat colour, so a single pixel tells which picture was drawn: slot 14 is
  // 0x101010 * 15 + 0x100 = 0xF0F1F0.
  EXPECT_EQ(w.frame.Pixel(19, 558), SlotColour(14));
  // One down arrow lands on the display choice in force, with a click.
  for (bool windowed : {true, false}) {
    Group v;
    v.SetRows(windowed, true, true);
    const int clicks = v.host.clicks;
    v.g().FocusNext();
    EXPECT_EQ(v.g().Position, windowed ? 0 : 1);
    EXPECT_EQ(v.host.clicks, clicks + 1);
  }
}

TEST(OptionsGroup, UpAndDownWalkTheRowsOntoTheirChoiceInForce) {
  struct Case {
    int from;
    bool down;
    bool windowed, music, sound;
    int to;
  } cases[] = {
      {7, true, true, true, true, 0},   {7, true, false, true, true, 1},  {0, true, true, false, true, 3},
      {1, true, true, true, true, 2},   {2, true, true, true, false, 5},  {3, true, true, true, true, 4},
      {4, true, true, true, true, 6},   {5, true, true, true, true, 6},   {6, true, true, true, true, 7},
      {0, false, true, true, true, 7},  {1, false, true, true, true, 7},  {2, false, false, true, true, 1},
      {3, false, true, true, true, 0},  {4, false, true, false, true, 3}, {5, false, true, true, true, 2},
      {6, false, true, true, false, 5}, {6, false, true, true, true, 4},  {7, false, true, true, true, 6},
  };
  // Entering a row lands on the half in force from either direction, but leaving it does not
  // depend on the half focused: down from 0 with music off gives 3, and up from 0 or 1 gives 7.
  for (const Case& c : cases) {
    Group w;
    w.SetRows(c.windowed, c.music, c.sound);
    w.g().Position = static_cast<int8_t>(c.from);
    // Raised first to show that a key step clears it; otherwise a resting pointer could take the
    // focus back at the next Draw.
    w.g().MouseMoved = true;
    if (c.down) w.g().FocusNext();
    else w.g().FocusPrevious();
    EXPECT_EQ(w.g().Position, c.to) << c.from << (c.down ? " down" : " up");
    EXPECT_FALSE(w.g().MouseMoved);
  }
}

TEST(OptionsGroup, FlipSwitchesARowToItsOtherHalfAndRunsTheCommand) {
  // Row positions swap within their pair; 6 and 7 have no other half and stay, yet still run the
  // command once.
  const int flipped[] = {1, 0, 3, 2, 5, 4, 6, 7};
  for (int from = 0; from < 8; ++from) {
    Group w;
    w.g().Position = static_cast<int8_t>(from);
    w.g().FlipFocusedRow();
    EXPECT_EQ(w.g().Position, flipped[from]);
    EXPECT_TRUE(w.g().Hot);
    EXPECT_EQ(w.host.commands, 1);
  }
}

TEST(OptionsGroup, ThePointerFocusesOnlyAfterItMoved) {
  Group w;
  w.g().Position = 0;
  w.host.Point(260, 305);  // the music row's "off"
  w.g().MouseMoved = false;
  w.g().Draw(w.frame);
  EXPECT_EQ(w.g().Position, 0);
  const int clicks = w.host.clicks;
  w.g().MouseMoved = true;
  w.g().Draw(w.frame);
  EXPECT_EQ(w.g().Position, brinwick::OptMusicOff);
  EXPECT_TRUE(w.g().Rows[1].Selected);
  EXPECT_FALSE(w.g().Rows[0].Selected);
  EXPECT_EQ(w.host.clicks, clicks + 1);
  EXPECT_EQ(w.host.commands, 0);  // focusing switches nothing
  // The pointer on the name field and on the back button.
  w.host.Point(400, 440);
  // MouseMoved is not raised again for these draws, so the pointer has to keep the focus from the
  // one time above.
  w.g().Draw(w.frame);
  EXPECT_EQ(w.g().Position, brinwick::OptName);
  EXPECT_TRUE(w.g().NameField.Focused);
  w.host.Point(50, 570);
  w.g().Draw(w.frame);
  EXPECT_EQ(w.g().Position, brinwick::OptBack);
}

TEST(OptionsGroup, LeavingTheNameFieldEndsEditingComingBackOnlyFocuses) {
  Group w;
  w.g().Position = brinwick::OptName;
  w.g().NameField.Editing = true;
  w.g().Draw(w.frame);
  EXPECT_TRUE(w.g().NameField.Editing);
  EXPECT_TRUE(w.g().NameField.Focused);
  w.g().FocusNext();
  w.g().Draw(w.frame);
  EXPECT_FALSE(w.g().NameField.Editing);
  EXPECT_FALSE(w.g().NameField.Focused);
  w.g().FocusPrevious();
  w.g().Draw(w.frame);
  EXPECT_TRUE(w.g().NameField.Focused);
  EXPECT_FALSE(w.g().NameField.Editing);
}

TEST(OptionsGroup, APressTakesTheItemUnderThePointer) {
  struct Case {
    int x, y;
    bool hot;
    int position;  // after the press; 0 where nothing was hit (it stays)
  } cases[] = {{250, 236, true, 0},  {400, 235, true, 1},  {200, 305, true, 2}, {260, 305, true, 3},
               {200, 375, true, 4},  {270, 375, true, 5},  {400, 440, true, 6}, {60, 570, true, 7},
               {201, 236, false, 0}, {700, 300, false, 0}, {230, 305, false, 0}};
  for (const Case& c : cases) {
    Group w;
    w.g().Position = 0;  // the keys left the focus on the display row
    // With pointerLeads false the focus waits for the press. The first hit expects position 0 too,
    // so only Hot and the return value tell it from a miss. The miss at x 230 lies between the
    // music row's halves.
    w.host.Point(c.x, c.y, false);
    w.g().UpdateHot();
    EXPECT_EQ(w.g().Hot, c.hot) << c.x << "," << c.y;
    EXPECT_EQ(w.g().SelectAtPointer(), c.hot);
    EXPECT_EQ(w.g().Position, c.position) << c.x << "," << c.y;
  }
}

TEST(OptionsGroup, PositionsOutOfRangeWrapWhenDrawn) {
  for (auto [from, to] : {std::pair{8, 0}, std::pair{-1, 7}}) {
    Group w;
    w.g().Position = static_cast<int8_t>(from);
    w.g().Draw(w.frame);
    EXPECT_EQ(w.g().Position, to);
  }
}

}  // namespace
