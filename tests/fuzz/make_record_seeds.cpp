// Writes the record fuzz target's starting corpus: records the game builds (good ones, a long
// setting, a negative score, an empty token), each encoded and as plain bytes, and records
// with a field too many, a wrong key and overlong padding, and encoded texts of lengths the
// encoder never writes.
#include <fstream>
#include <string>
#include <vector>

#include "online/web_scores.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using brinwick::BuildScoreRecord;
  const std::vector<std::string> records = {
      BuildScoreRecord("Ace", 1500, "t", ""),
      BuildScoreRecord("CAPTAIN", -2147483647 - 1, "0123456789abcdefghjk", "quote ' and <b>"),
      BuildScoreRecord("", 0, "x", std::string(255, 'z')),
      BuildScoreRecord("Abcdefghij", 2147483647, "", "p"),
      "type=0|name=A|score=1|key=7|p=t|add=|x=|z=00",
      "type=0|name=A|score=1|key=8|p=t|add=|z=0",
      "type=0|name=A|score=01|key=7|p=t|add=|z=00000",
  };
  int n = 0;
  auto write = [&](char form, const std::string& body) {
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << form << body;
  };
  for (const std::string& r : records) {
    write('\0', brinwick::EncodeScoreRecord(r));
    write('\1', r);
  }
  // Lengths the encoder never writes: a whole character of zero bits in front.
  write('\0', "0");
  write('\0', "000");
  return 0;
}
