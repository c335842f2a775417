// Writes the score-service fuzz target's starting corpus: the game's three requests (with a
// good record), the home page, another program, a key given twice, and another method.
#include <fstream>
#include <string>
#include <vector>

#include "online/web_scores.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string inf =
      brinwick::EncodeScoreRecord(brinwick::BuildScoreRecord("Ace", 1500, "0123456789abcdefghjk", "CAPTAIN"));
  const std::vector<std::string> seeds = {
      std::string("\0\0", 2) + "/cgi/version.pl?version&prg=Brinwick",
      std::string("\0\4", 2) + "/cgi/version.pl?version&prg=Brinwick",
      std::string("\0\0", 2) + "/cgi/version.pl?hs&prg=Brinwick&inf=" + inf,
      std::string("\1\1", 2) + "/cgi/version.pl?hs&prg=Brinwick&inf=" + inf,
      std::string("\0\2", 2) + "/cgi/version.pl?prg=Brinwick&inf=" + inf + "&hs",
      std::string("\0\0", 2) + "/cgi/version.pl?prg=Brinwick&show&type=0",
      std::string("\0\0", 2) + "/",
      std::string("\0\0", 2) + "/cgi/version.pl?version&prg=Other",
      std::string("\0\0", 2) + "/cgi/version.pl?hs&hs&prg=Brinwick&inf=",
      std::string("\2\0", 2) + "/cgi/version.pl?version&prg=Brinwick",
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(s.data(), static_cast<std::streamsize>(s.size()));
  return 0;
}
