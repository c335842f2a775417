// The server's pages: how stored bytes are written into HTML, and the table's rows.
#include <gtest/gtest.h>

#include <string>

#include "pages.h"

namespace {

TEST(HtmlText, EscapesMarkupAndShowsEveryByteAsACharacter) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::string html;
  } cases[] = {
      {"Plain", "Plain"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a&b \"c\" 'd'", "a&amp;b &quot;c&quot; &#39;d&#39;"},
      {"&amp;", "&amp;amp;"},
      // Single bytes as Latin-1: e-acute, y-diaeresis.
      {"\xe9\xff", "\xc3\xa9\xc3\xbf"},
      // Control bytes (C0, DEL, C1) and NUL become the replacement character.
      {"a\x01"
       "b\x7f"
       "c\x85"
       "d\0e"s,
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd"
       "c\xef\xbf\xbd"
       "d\xef\xbf\xbd"
       "e"},
  };
  for (const Case& c : cases) EXPECT_EQ(scores::HtmlText(c.bytes), c.html) << c.bytes;
}

TEST(WorldPage, RowsInOrderTheFirstHighlightedWithTheirDates) {
  const std::vector<scores::Entry> top = {
      {"Ann", 900, "<b>", 1'800'000'000},  // 2027-01-15 UTC
      {"Bob", -5, "", 0},
  };
  const std::string page = scores::WorldPage(top);
  EXPECT_NE(page.find("<tr class=\"first\"><td>1</td><td class=\"name\">Ann</td><td class=\"add\">&lt;b&gt;</td>"
                      "<td class=\"score\">900</td><td>2027-01-15</td></tr>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<tr><td>2</td><td class=\"name\">Bob</td><td class=\"add\"></td><td class=\"score\">-5</td>"
                      "<td>1970-01-01</td></tr>"),
            std::string::npos);
  EXPECT_LT(page.find(">Ann<"), page.find(">Bob<"));
  // The game's colours: dark blue text, orange highlight.
  EXPECT_NE(page.find("#003399"), std::string::npos);
  EXPECT_NE(page.find("#ff9900"), std::string::npos);
  EXPECT_NE(scores::WorldPage({}).find("No scores yet"), std::string::npos);
}

}  // namespace
