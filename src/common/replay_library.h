// The replays folder as the player sees it: a replay file read with its size checked before its
// body, and the saved games listed newest first with what their headers say.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/replay_file.h"

namespace brinwick {

// The largest replay file read; hours of play take a few hundred kilobytes.
inline constexpr size_t kMaxReplayFile = 64u << 20;
// The header ends within this many bytes.
inline constexpr size_t kMaxReplayHeader = 4096;

// Reads the replay at `path` into `bytes`: only a regular file, its header first, and the body
// only when the header's body size makes up the file's size exactly and the whole stays within
// kMaxReplayFile. A device, a pipe, a folder, a huge or a truncated file is refused at once,
// with `problem` (NotReplay or Damaged) and a one-line `error`.
bool ReadReplayFile(const std::filesystem::path& path, std::string* bytes, ReplayProblem* problem, std::string* error);

// One saved game of the list.
struct SavedReplay {
  std::filesystem::path path;
  // From the header when the reader takes the file; the date from the name otherwise.
  ReplayHeader header;
  bool madeTable = false;  // "_top" in the name: it made the high-score table
  bool playable = false;
  uint64_t lengthMs = 0;  // the play time it covers
  std::string problem;    // the reader's message when it is not playable
};

// The replays in `folder` as the game names them, newest first (the order they were written in,
// several in one second included); each one opened by the reader for `version`.
std::vector<SavedReplay> ListSavedReplays(const std::filesystem::path& folder, const std::string& version);

// A length of play in milliseconds as "M:SS".
std::string ReplayLength(uint64_t milliseconds);

// The play time a replay covers, in milliseconds: the last recorded tick count minus the first.
uint64_t ReplayMilliseconds(ReplayReader reader);

}  // namespace brinwick
