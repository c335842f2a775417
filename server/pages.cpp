// The world high-score page and the home page.
#include "pages.h"

#include <ctime>

namespace scores {

namespace {

// The game's colours: dark blue for text and frames, orange for the highlighted line, on the
// pale water of the menus.
constexpr const char* kStyle = R"(
body { margin: 0; background: #c9dcf0; color: #003399; font-family: "Comfortaa", "DejaVu Sans", sans-serif; }
main { max-width: 720px; margin: 32px auto; background: #eef4fb; border: 3px solid #003399;
       border-radius: 16px; padding: 20px 28px; box-shadow: 4px 4px 0 #00226680; }
h1 { color: #ff9900; text-shadow: 1px 1px 0 #003399; margin: 0 0 12px; font-size: 34px; }
table { width: 100%; border-collapse: collapse; font-size: 18px; }
th { text-align: left; border-bottom: 2px solid #003399; padding: 4px 8px; }
td { padding: 3px 8px; border-bottom: 1px solid #00339933; }
td.score, th.score { text-align: right; }
tr.first td { color: #ff9900; font-weight: bold; }
a { color: #003399; font-weight: bold; }
a:hover { color: #ff9900; }
p.empty { font-style: italic; }
td.proven { color: #007a33; font-weight: bold; }
)";

// Everything up to and including the opening main element, which kTail closes again. The title is
// inserted as it stands, so it must already be valid HTML text; the callers here pass literals.
std::string Head(const char* title) {
  return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>") + title +
         "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n";
}

constexpr const char* kTail = "</main>\n</body>\n</html>\n";

// The day in UTC, so the page does not depend on the server's time zone. gmtime_r fills the local
// tm, which lets pages be made on several threads at once.
std::string Date(int64_t when) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace

std::string HtmlText(std::string_view bytes) {
  std::string out;
  // Taken as unsigned, since a plain char may be signed and bytes from 0x80 up would then compare
  // as negative below.
  for (unsigned char b : bytes) {
    switch (b) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters of both ranges, 0x00-0x1F (tab and line end among them) and
        // 0x7F-0x9F. The three bytes added are U+FFFD in UTF-8.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
          out += "\xEF\xBF\xBD";
        } else if (b < 0x80) {
          out += static_cast<char>(b);
        } else {
          // Latin-1 byte values equal their code points, so 0xA0-0xFF become two UTF-8 bytes: 0xE9
          // gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
          out += static_cast<char>(0xC0 | (b >> 6));
          out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
  }
  return out;
}

// Draws the rows in the order given and does not sort, so `top` must come best first. The heading
// for the replay column and its cells depend on the same view.replays flag and have to stay in
// step.
std::string WorldPage(const std::vector<Entry>& top, const WorldPageView& view) {
  std::string html = Head("Brinwick - world high scores");
  html += "<h1>World high scores</h1>\n";
  if (view.replays)
    html += view.provenOnly ? "<p class=\"filter\">Scores proven by their replays. "
                              "<a href=\"/cgi/version.pl?prg=Brinwick&amp;show&amp;type=0&amp;proven=0\">Every "
                              "score</a></p>\n"
                            : "<p class=\"filter\">Every score. <a "
                              "href=\"/cgi/version.pl?prg=Brinwick&amp;show&amp;type=0&amp;proven=1\">Only the "
                              "scores proven by their replays</a></p>\n";
  if (top.empty()) {
    html += "<p class=\"empty\">No scores yet. Be the first!</p>\n";
  } else {
    html +=
        "<table>\n<thead><tr><th>Rank</th><th>Name</th><th>Player</th><th class=\"score\">Score</th>"
        "<th>Date</th>";
    if (view.replays) html += "<th>Proven</th>";
    html += "</tr></thead>\n<tbody>\n";
    // The rank is the position in the list, so two entries with equal scores get different ranks,
    // and the first row alone is highlighted.
    for (size_t i = 0; i < top.size(); ++i) {
      const Entry& e = top[i];
      html += i == 0 ? "<tr class=\"first\">" : "<tr>";
      // Name and `add` come from the player and pass through HtmlText; the other cells are numbers
      // and a date formatted here.
      html += "<td>" + std::to_string(i + 1) + "</td><td class=\"name\">" + HtmlText(e.name) +
              "</td><td class=\"add\">" + HtmlText(e.add) + "</td><td class=\"score\">" + std::to_string(e.score) +
              "</td><td>" + Date(e.when) + "</td>";
      // Proof value 2 gets the mark and a link made from the entry's id. Other values get an empty
      // cell, which keeps the row at the six columns of the heading.
      if (view.replays)
        html += e.proof == 2 ? "<td class=\"proven\">&#10003; <a href=\"/replay/" + std::to_string(e.id) +
                                   ".replay\">replay</a></td>"
                             : "<td class=\"unproven\"></td>";
      html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
  }
  html += "<p><a href=\"/\">Brinwick</a></p>\n";
  return html + kTail;
}

// Takes no input, so the page is the same on every call.
std::string HomePage() {
  std::string html = Head("Brinwick");
  html +=
      "<h1>Brinwick</h1>\n"
      "<p>A gunship in the harbour, three guns, and everything that floats, crawls or flies against it.</p>\n"
      "<p><a href=\"/cgi/version.pl?prg=Brinwick&amp;show&amp;type=0\">World high scores</a></p>\n";
  return html + kTail;
}

}  // namespace scores
