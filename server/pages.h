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

// The world table: rank, name, score and date of each entry, best first.
std::string WorldPage(const std::vector<Entry>& top);
// The game's home page, linking to the world table.
std::string HomePage();

}  // namespace scores
