// Picture buttons, menus, toggles and text pairs over a fake host: selection and wrapping,
// edge pixels, the pointer against the keys, the lit pictures and the clicks.
#include "widgets/buttons.h"

#include <gtest/gtest.h>

#include "widgets/fake_host.h"
#include "widgets/widget_set.h"

namespace {

using brinwick::ButtonMenu;
using brinwick::WidgetSet;
using widgets_test::FakeHost;
using widgets_test::SlotColour;

constexpr uint32_t kOrangePixel = plat::PixelFromRgb(brinwick::kHighlightColour);
constexpr uint32_t kBluePixel = plat::PixelFromRgb(brinwick::kPlainColour);

struct Widgets {
  Widgets() { set.CreateMissing(host); }
  FakeHost host;
  WidgetSet set;
  plat::Surface frame{800, 600};
};

int SelectedCount(const ButtonMenu& menu) {
  int n = 0;
  for (const auto& b : menu.Buttons()) n += b.Selected ? 1 : 0;
  return n;
}

bool HasPixel(const plat::Surface& s, const plat::Rect& r, uint32_t pixel) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.Pixel(x, y) == pixel) return true;
  return false;
}

TEST(Menus, EachMenuStartsOnItsFirstButtonWithOneClick) {
  Widgets w;
  EXPECT_EQ(w.host.clicks, 3);
  for (ButtonMenu* menu : {w.set.MainMenu.get(), w.set.ScoresMenu.get(), w.set.HelpMenu.get()}) {
    EXPECT_EQ(menu->ItemIndex, 0);
    EXPECT_TRUE(menu->Buttons()[0].Selected);
    EXPECT_EQ(SelectedCount(*menu), 1);
  }
  EXPECT_EQ(w.set.MainMenu->Count(), 6);
  EXPECT_EQ(w.set.ScoresMenu->Count(), 3);
  EXPECT_EQ(w.set.HelpMenu->Count(), 3);
  // A second creation keeps what exists.
  w.set.MainMenu->SetSelected(4);
  w.set.CreateMissing(w.host);
  EXPECT_EQ(w.set.MainMenu->ItemIndex, 4);
}

TEST(Menus, SelectionWrapsAndAlwaysClicks) {
  enum Op { Set, Next, Previous };
  // Past either end, by the main menu's own count of items.
  const int count = Widgets().set.MainMenu->Count(), last = count - 1;
  ASSERT_GE(count, 4);
  struct Case {
    int start;
    Op op;
    int index;
    int expected;
  } cases[] = {
      {2, Set, count, 0}, {2, Set, -1, last}, {last, Next, 0, 0},  {0, Previous, 0, last},
      {3, Set, 3, 3},     {1, Next, 0, 2},    {1, Previous, 0, 0},
  };
  for (const Case& c : cases) {
    Widgets w;
    ButtonMenu& menu = *w.set.MainMenu;
    menu.SetSelected(c.start);
    const int clicks = w.host.clicks;
    if (c.op == Set) menu.SetSelected(c.index);
    else if (c.op == Next) menu.SelectNext();
    else menu.SelectPrevious();
    EXPECT_EQ(menu.ItemIndex, c.expected) << c.start << " op " << c.op << " " << c.index;
    EXPECT_TRUE(menu.Buttons()[static_cast<size_t>(c.expected)].Selected);
    EXPECT_EQ(SelectedCount(menu), 1);
    EXPECT_EQ(w.host.clicks, clicks + 1);
  }
}

TEST(Menus, EdgePixelsAreOutside) {
  // "Start game" is 184, 171, 547, 209, right and bottom exclusive.
  struct Case {
    int x, y;
    bool hot;
  } cases[] = {{184, 190, false}, {185, 190, true}, {546, 190, true}, {547, 190, false},
               {300, 171, false}, {300, 172, true}, {300, 208, true}, {300, 209, false},
               {600, 100, false}, {185, 229, true}};  // the last one is on "Options"
  for (const Case& c : cases) {
    Widgets w;
    w.host.Point(c.x, c.y);
    w.set.MainMenu->UpdateHot();
    EXPECT_EQ(w.set.MainMenu->Hot, c.hot) << c.x << "," << c.y;
  }
}

TEST(Menus, ThePointerMovesTheSelectionAndLightsItOneFrameLater) {
  Widgets w;
  ButtonMenu& menu = *w.set.MainMenu;
  w.host.Point(300, 250, true);  // on "Options"
  const int clicks = w.host.clicks;
  menu.Draw(w.frame);
  EXPECT_EQ(menu.ItemIndex, 1);
  EXPECT_EQ(w.host.clicks, clicks + 1);
  // The frame in which the selection moved shows no lit picture at all.
  EXPECT_EQ(w.frame.Pixel(184, 171), 0u);
  EXPECT_EQ(w.frame.Pixel(184, 228), 0u);
  menu.Draw(w.frame);
  EXPECT_EQ(w.frame.Pixel(184, 228), SlotColour(2));
  EXPECT_EQ(w.frame.Pixel(184, 171), 0u);
  EXPECT_EQ(w.host.clicks, clicks + 1);
  EXPECT_EQ(SelectedCount(menu), 1);
}

TEST(Menus, AfterAKeyThePointerAtRestDoesNotMoveTheSelection) {
  Widgets w;
  ButtonMenu& menu = *w.set.MainMenu;
  w.host.Point(200, 360, false);  // resting on "Help", but the keyboard moved last
  menu.SelectNext();
  const int clicks = w.host.clicks;
  menu.Draw(w.frame);
  menu.Draw(w.frame);
  EXPECT_EQ(menu.ItemIndex, 1);
  EXPECT_EQ(w.host.clicks, clicks);
  EXPECT_EQ(w.frame.Pixel(184, 228), SlotColour(2));
}

TEST(Menus, APressTakesTheButtonUnderThePointerNotTheKeysSelection) {
  Widgets w;
  ButtonMenu& menu = *w.set.MainMenu;
  w.host.Point(200, 190, false);  // on "Start game"
  menu.SetSelected(4);            // the keys went to "Visit our web site"
  const int clicks = w.host.clicks;
  menu.UpdateHot();
  EXPECT_TRUE(menu.Hot);
  EXPECT_TRUE(menu.SelectAtPointer());
  EXPECT_EQ(menu.ItemIndex, 0);
  EXPECT_EQ(SelectedCount(menu), 1);
  menu.Draw(w.frame);  // no second click for the move the press made
  EXPECT_EQ(w.host.clicks, clicks);
  // A press beside every button changes nothing.
  w.host.Point(700, 50, false);
  menu.UpdateHot();
  EXPECT_FALSE(menu.Hot);
  EXPECT_FALSE(menu.SelectAtPointer());
  EXPECT_EQ(menu.ItemIndex, 0);
}

TEST(TextPairs, ThePointerOnACaptionDecidesTheChoiceEveryFrame) {
  Widgets w;
  auto& pair = *w.set.YesNoButtons;
  EXPECT_TRUE(pair.Choice);
  w.host.Point(480, 360, false);  // on "No"; the pair does not ask who moved last
  int clicks = w.host.clicks;
  pair.Draw(w.frame);
  EXPECT_FALSE(pair.Choice);
  EXPECT_EQ(w.host.clicks, clicks + 1);
  // Left while the pointer rests on "No": one click from the key, one when the frame takes it back.
  clicks = w.host.clicks;
  pair.SetChoice(true);
  EXPECT_TRUE(pair.Choice);
  pair.Draw(w.frame);
  EXPECT_FALSE(pair.Choice);
  EXPECT_EQ(w.host.clicks, clicks + 2);
  // Away from both captions the choice stays and nothing clicks.
  w.host.Point(100, 100);
  clicks = w.host.clicks;
  pair.SetChoice(true);
  pair.Draw(w.frame);
  EXPECT_TRUE(pair.Choice);
  EXPECT_EQ(w.host.clicks, clicks + 1);
}

TEST(TextPairs, TheChosenCaptionIsOrangeTheOtherBlue) {
  Widgets w;
  auto& pair = *w.set.OkCancelButtons;
  w.host.Point(0, 0);
  pair.Draw(w.frame);
  EXPECT_TRUE(HasPixel(w.frame, pair.Rects[0], kOrangePixel));
  EXPECT_FALSE(HasPixel(w.frame, pair.Rects[0], kBluePixel));
  EXPECT_TRUE(HasPixel(w.frame, pair.Rects[1], kBluePixel));
  EXPECT_FALSE(HasPixel(w.frame, pair.Rects[1], kOrangePixel));
}

TEST(TextPairs, HotAndThePressOnEitherCaption) {
  struct Case {
    int x, y;
    bool hot, choice;
  } cases[] = {{300, 360, true, true},
               {280, 360, false, false},
               {470, 350, true, false},
               {510, 350, false, false},
               {400, 360, false, false}};
  for (const Case& c : cases) {
    Widgets w;
    auto& pair = *w.set.YesNoButtons;
    pair.Choice = false;
    w.host.Point(c.x, c.y);
    pair.UpdateHot();
    EXPECT_EQ(pair.Hot, c.hot) << c.x << "," << c.y;
    EXPECT_EQ(pair.SelectAtPointer(), c.hot);
    EXPECT_EQ(pair.Choice, c.choice) << c.x << "," << c.y;
  }
}

TEST(Toggles, TheMarkSitsOnTheChoiceInForceAndTheFocusLineUnderTheRow) {
  FakeHost host;
  brinwick::ToggleButton row({165, 299, 223, 313}, {239, 299, 294, 311}, 8, 18);
  for (bool firstOn : {true, false}) {
    for (bool selected : {true, false}) {
      plat::Surface frame(800, 600);
      row.FirstOn = firstOn;
      row.Selected = selected;
      row.Draw(frame, host);
      EXPECT_EQ(frame.Pixel(165, 299) == SlotColour(8), firstOn);
      EXPECT_EQ(frame.Pixel(239, 299) == SlotColour(18), !firstOn);
      // The line runs under both choices, from just before the first to just after the second.
      const plat::Rect under{163, 311 + 2, 299, 311 + 8};
      EXPECT_EQ(HasPixel(frame, under, kBluePixel), selected) << firstOn << selected;
      EXPECT_FALSE(HasPixel(frame, {0, 0, 800, 299}, kBluePixel));
    }
  }
}

}  // namespace
