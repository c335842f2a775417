// The replays folder: bounded reading of one replay and the list of the saved games.
#include "common/replay_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/player_files.h"

namespace brinwick {

namespace {

constexpr const char* kMagicLine = "brinwick-replay ";

// The number after "\nKEY " in the header text, or false.
bool HeaderNumber(const std::string& head, const std::string& key, uint64_t* value) {
  // The newline in front ties the key to the start of a line, so the same word inside a value is
  // not matched.
  const std::string tag = "\n" + key + " ";
  const size_t at = head.find(tag);
  if (at == std::string::npos) return false;
  const size_t from = at + tag.size();
  const size_t end = head.find('\n', from);
  const std::string digits = head.substr(from, end - from);
  // Nineteen digits always fit in 64 bits, so the conversion cannot overflow. Signs and spaces are
  // refused too.
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::strtoull(digits.c_str(), nullptr, 10);
  return true;
}

}  // namespace

// Reads in two steps: a short prefix that tells how long the file must be, then the whole file
// once its real size agrees. A huge or foreign file is thus refused before memory is spent on it.
bool ReadReplayFile(const std::filesystem::path& path, std::string* bytes, ReplayProblem* problem, std::string* error) {
  auto fail = [&](ReplayProblem p, const std::string& what) {
    bytes->clear();
    *problem = p;
    *error = what;
    return false;
  };
  std::string head;
  uint64_t size = 0;
  // Two bytes more than the largest header, so that its closing empty line is still within the
  // prefix.
  if (!ReadRegularPrefix(path, kMaxReplayHeader + 2, &head, &size, error))
    return fail(ReplayProblem::NotReplay, *error);
  if (head.compare(0, std::string(kMagicLine).size(), kMagicLine) != 0)
    return fail(ReplayProblem::NotReplay, "not a replay file");
  const size_t headEnd = head.find("\n\n");
  if (headEnd == std::string::npos || headEnd > kMaxReplayHeader)
    return fail(ReplayProblem::Damaged, "the header has no end");
  uint64_t body = 0;
  if (!HeaderNumber(head.substr(0, headEnd + 1), "body", &body))
    return fail(ReplayProblem::Damaged, "the header gives no body size");
  // The body is capped before the sum, because a number near the 64-bit limit would wrap round to
  // a small total.
  const uint64_t announced = headEnd + 2 + std::min<uint64_t>(body, kMaxReplayFile);
  if (body > kMaxReplayFile || announced > kMaxReplayFile)
    return fail(ReplayProblem::Damaged,
                "the header announces " + std::to_string(body) + " bytes of body, more than a replay holds");
  if (size != announced)
    return fail(ReplayProblem::Damaged,
                "the file holds " + std::to_string(size) + " bytes, the header says " + std::to_string(announced));
  if (!ReadRegularFile(path, static_cast<size_t>(announced), bytes, error)) return fail(ReplayProblem::Damaged, *error);
  // The file is opened by name twice, and its length may differ the second time.
  if (bytes->size() != announced) return fail(ReplayProblem::Damaged, "the file changed while it was read");
  return true;
}

// Opens and decodes each replay in full, so the cost grows with the number and length of the
// games. One that cannot be played stays in the list with its error, and with the date and score
// from its name.
std::vector<SavedReplay> ListSavedReplays(const std::filesystem::path& folder, const std::string& version) {
  std::vector<SavedReplay> out;
  for (const std::filesystem::path& path : GameReplays(folder)) {
    SavedReplay r;
    r.path = path;
    GameReplayName name;
    // The result can be ignored: GameReplays returns only paths whose names have already passed
    // this parser.
    ParseGameReplayName(path.filename().string(), &name);
    r.madeTable = name.top;
    std::string bytes, error;
    ReplayProblem problem = ReplayProblem::None;
    ReplayReader reader;
    if (ReadReplayFile(path, &bytes, &problem, &error) && reader.Open(bytes, version, &problem, &error)) {
      r.header = reader.Header();
      r.playable = true;
      r.lengthMs = ReplayMilliseconds(reader);
    } else {
      r.problem = error;
      r.header.date = name.date;
      r.header.score = name.score;
    }
    out.push_back(std::move(r));
  }
  return out;
}

// 125000 ms gives "2:05". Part seconds are dropped and minutes run past 59, so 3725000 ms gives
// "62:05".
std::string ReplayLength(uint64_t milliseconds) {
  const uint64_t seconds = milliseconds / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

// Takes the reader by value, so the caller's own position does not move. It measures from where
// that reader stands, so pass one just opened to get the whole game.
uint64_t ReplayMilliseconds(ReplayReader reader) {
  ReplayFrame frame;
  if (!reader.Next(frame)) return 0;
  const uint32_t first = frame.firstTick;
  uint32_t last = first;
  uint64_t total = 0;
  // Tick counts wrap: the length is the sum of the steps between frames.
  for (bool more = true; more; more = reader.Next(frame)) {
    const uint32_t end = frame.changes.empty() ? frame.firstTick : frame.changes.back().second;
    // The unsigned difference stays right across the wrap: from 0xFFFFFFF0 to 0x10 is 32. The
    // total is 64 bits wide and does not wrap with the ticks.
    total += static_cast<uint32_t>(end - last);
    last = end;
  }
  return total;
}

}  // namespace brinwick
