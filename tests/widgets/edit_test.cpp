// The name field: display case as typed and as set, the ten-letter limit, the width rule,
// deleting, the caret's blink and what is drawn with and without focus.
#include "widgets/edit.h"

#include <gtest/gtest.h>

#include <string>

#include "widgets/widget_set.h"

namespace {

using brinwick::TextField;

struct Field {
  explicit Field(const plat::Rect& box = brinwick::kNameEntryBox) : edit(box, true, true) {}
  void Type(const std::string& keys, bool drawBetween = false) {
    for (char k : keys) {
      edit.AddChar(k, &frame);
      if (drawBetween) edit.Draw(frame, 0);
    }
  }
  TextField edit;
  plat::Surface frame{800, 600};
};

TEST(NameField, DisplayCase) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"JOHN", "John"},
               {"john", "John"},
               {"mCdONALD", "Mcdonald"},
               {"", ""},
               // Only A-Z are touched: other bytes (from a damaged file) stay as they are.
               {"\xC9LAN", "\xC9lan"},
               {"7UP", "7up"},
               {"A\xFF", "A\xFF"}};
  for (const Case& c : cases) EXPECT_EQ(brinwick::NameDisplayCase(c.in), c.out) << c.in;
}

TEST(NameField, TheStoredNameDoesNotDependOnFramesBetweenTheKeys) {
  Field typed, drawn;
  typed.Type("JOHN");
  drawn.Type("JOHN", true);
  EXPECT_EQ(typed.edit.Text, "John");
  EXPECT_EQ(typed.edit.CharCount, 4);
  EXPECT_EQ(drawn.edit.Text, typed.edit.Text);
  // The width rule too: ten wide letters keep the same count either way.
  Field wide, wideDrawn;
  wide.Type("WWWWWWWWWW");
  wideDrawn.Type("WWWWWWWWWW", true);
  EXPECT_EQ(wide.edit.Text, "Wwwwwwwwww");
  EXPECT_EQ(wideDrawn.edit.Text, wide.edit.Text);
}

TEST(NameField, TenLettersAtMostAndOnlyWhatFits) {
  Field narrow;
  narrow.Type("IIIIIIIIIIII");
  EXPECT_EQ(narrow.edit.CharCount, 10);
  EXPECT_EQ(narrow.edit.Text, "Iiiiiiiiii");
  // A wide letter is refused once the text with it would end within 5 pixels of the right edge.
  Field wide({100, 0, 300, 34});
  wide.Type("WWWWWWWWWW");
  const int kept = wide.edit.CharCount;
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, 10) << "the box should not hold ten W";
  const int32_t width = brinwick::NameFieldTextWidth(&wide.frame, wide.edit.Text);
  const int32_t refused = brinwick::NameFieldTextWidth(&wide.frame, wide.edit.Text + "W");
  EXPECT_LT(wide.edit.Left + width + 5, wide.edit.Right);
  EXPECT_GE(wide.edit.Left + refused + 5, wide.edit.Right);
  // A narrow letter still fits after the refused wide one.
  wide.Type("I");
  EXPECT_EQ(wide.edit.CharCount, kept + 1);
}

TEST(NameField, BackspaceAndIgnoredKeys) {
  Field f;
  f.Type("~");
  EXPECT_EQ(f.edit.Text, "");
  EXPECT_EQ(f.edit.CharCount, 0);
  f.Type("JOHN~");
  EXPECT_EQ(f.edit.Text, "Joh");
  EXPECT_EQ(f.edit.CharCount, 3);
  f.Type("000");  // digits, Space and punctuation translate to '0'
  EXPECT_EQ(f.edit.Text, "Joh");
  f.Type("~~~~");
  EXPECT_EQ(f.edit.Text, "");
  EXPECT_EQ(f.edit.CharCount, 0);
  f.Type("A");
  EXPECT_EQ(f.edit.Text, "A");
}

TEST(NameField, ANameSetFromOutsideIsInDisplayCase) {
  Field f;
  f.edit.SetText("NEMO");
  EXPECT_EQ(f.edit.Text, "Nemo");
  EXPECT_EQ(f.edit.CharCount, 4);
  f.Type("X");
  EXPECT_EQ(f.edit.Text, "Nemox");
}

bool HasPixel(const plat::Surface& s, const plat::Rect& r, uint32_t pixel) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.Pixel(x, y) == pixel) return true;
  return false;
}

TEST(NameField, FrameAndCaretFollowFocusEditingAndTheBlink) {
  constexpr uint32_t kFrame = 0x003399, kOrange = 0xFF9900;
  struct Case {
    bool focused, editing;
    uint32_t now;  // 301 ms after the last blink change turns the caret on
    bool frame, caret;
  } cases[] = {{true, true, 301, true, true},
               {true, true, 300, true, false},
               {true, false, 301, true, false},
               {false, true, 301, false, false},
               {false, false, 301, false, false}};
  for (const Case& c : cases) {
    Field f;
    f.edit.Focused = c.focused;
    f.edit.Editing = c.editing;
    f.edit.Draw(f.frame, c.now);
    const plat::Rect box{f.edit.Left - 2, f.edit.Top - 2, f.edit.Right + 2, f.edit.Top + 2};
    EXPECT_EQ(HasPixel(f.frame, box, kFrame), c.frame) << c.focused << c.editing << c.now;
    // The caret stands 5 pixels right of the (empty) text.
    const plat::Rect caret{f.edit.Left + 3, f.edit.Top + 6, f.edit.Left + 8, f.edit.Bottom - 7};
    EXPECT_EQ(HasPixel(f.frame, caret, kOrange), c.caret) << c.focused << c.editing << c.now;
  }
  // The text is drawn without focus too: orange letters on a black shadow.
  Field f;
  f.edit.Focused = false;
  f.Type("JOHN");
  f.edit.Draw(f.frame, 0);
  EXPECT_TRUE(HasPixel(f.frame, {f.edit.Left, f.edit.Top, f.edit.Right, f.edit.Bottom}, kOrange));
}

}  // namespace
