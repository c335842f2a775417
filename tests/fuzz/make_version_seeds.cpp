// Writes the version-answer fuzz target's starting corpus: the server's answer, answers with
// four, five and more "|", and one with a player's setting after the zero byte.
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using namespace std::string_literals;
  const std::vector<std::string> seeds = {
      "Brinwick|1.0|scores|0|0123456789abcdefghjk|ok\n",
      "a|b|c|d|e",
      "a|b|c|d|e|",
      "||||",
      "|||||",
      "a|b|c|d|\xff\x01 token|f|g|h",
      "Brinwick|1.0|scores|0|tok|ok\0CAPTAIN|score=5"s,
      "x|y|z|w|p|q\0"s + std::string(300, 'a'),
  };
  int n = 0;
  for (const auto& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(s.data(), static_cast<std::streamsize>(s.size()));
  return 0;
}
