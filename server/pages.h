// The server's two web pages, in the game's colours; every stored text goes out escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record.h"

namespace scores {

// Text of single bytes (as the game stores it) as HTML: each byte read as Latin-1, control
// characters shown as U+FFFD, and & < > " ' escaped.
std::string HtmlText(std::string_view bytes);

// What the world page shows of the replays.
struct WorldPageView {
  // A column that marks the entries proven by their replays, with a link to each replay, and
  // a link between all entries and the proven ones.
  bool replays = false;
  // The entries shown are the proven ones only.
  bool provenOnly = false;
};

// The world table: rank, name, score and date of each entry, best first.
std::string WorldPage(const std::vector<Entry>& top, const WorldPageView& view = WorldPageView{});
// The game's home page, linking to the world table.
std::string HomePage();

}  // namespace scores
