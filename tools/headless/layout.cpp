// The runner's --layout, printed from the screen table and the menus' layout tables.
#include "layout.h"

#include <array>

#include "shell/screen_table.h"
#include "widgets/menu_layout.h"

namespace brinwick::runner {

namespace {

// Prints one JSON object piece by piece straight to the stream. PrintLayout writes the outer
// braces and the screen numbers, calls PrintMenu for each menu table, and both use PrintRect for
// rectangles. Names go out unescaped, so the tables must not hold quotes or backslashes in them.
void PrintRect(std::ostream& out, const LayoutRect& r) {
  out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "]";
}

template <size_t N>
void PrintMenu(std::ostream& out, const char* name, const std::array<LayoutItem, N>& items, bool last = false) {
  out << "    \"" << name << "\": [";
  // The separator goes before every item but the first, so an empty array would still print as [].
  for (size_t i = 0; i < N; ++i) {
    out << (i ? ", " : "") << "{\"name\": \"" << items[i].name << "\", \"rect\": ";
    PrintRect(out, items[i].rect);
    out << "}";
  }
  out << "]" << (last ? "" : ",") << "\n";
}

}  // namespace

void PrintLayout(std::ostream& out) {
  out << "{\n  \"screens\": {";
  for (size_t i = 0; i < kScreens.size(); ++i)
    out << (i ? ", " : "") << "\"" << kScreens[i].name << "\": " << kScreens[i].screen;
  out << "},\n  \"menus\": {\n";
  PrintMenu(out, "main", kMainMenuItems);
  PrintMenu(out, "scores", kScoresMenuItems);
  PrintMenu(out, "help", kHelpMenuItems);
  PrintMenu(out, "options", kOptionsItems);
  PrintMenu(out, "yes_no", kYesNoItems);
  // JSON allows no comma after the final member, so `last` must stay with whichever menu is
  // printed last.
  PrintMenu(out, "ok_cancel", kOkCancelItems, true);
  out << "  },\n  \"fields\": {\"options_name\": ";
  PrintRect(out, kOptionsNameField);
  out << ", \"name_entry\": ";
  PrintRect(out, kNameEntryField);
  out << "}\n}\n";
}

}  // namespace brinwick::runner
