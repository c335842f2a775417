// Replay files: one game's seed and, per game frame, what the game read (tick counts, keyboard
// snapshot, mouse state) and what the shell did to it between frames; written, read, named, pruned.
//
// Format, version 1 (a file is text lines up to an empty line, then the body):
//
//   brinwick-replay 1            magic and format version
//   version 1.0.0                the program's version
//   rules 1                      the version of the game's rules; another one is refused. A file
//                                without this line (written before it existed) is refused when
//                                its program version is another one.
//   date 2026-12-19 00:30:12     local time the game ended
//   seed 123                     the generator's seed ...
//   draws 4567                   ... and the numbers drawn from it before the game started
//   frames 8901                  game frames recorded
//   score 2345                   final score
//   level 4                      final level
//   end menu                     how the game ended: menu, name (the name entry) or quit
//   raw 12345                    bytes of the body once inflated
//   body 678                     bytes of the body as stored
//   crc32 1a2b3c4d               CRC-32 of every byte before this line and of the body
//   (empty line)
//   body: zlib stream of five sections, each a varint byte count then its bytes:
//     pace   per frame: zigzag varint of the first tick count minus the previous frame's last
//            (0 before the first frame). Apart from the rest: it is the one part that varies
//            every frame, and alone it compresses best.
//     steps  per frame: a varint count of the calls whose tick count changed within the frame,
//            each a varint call index (from the previous change) and the zigzag difference to
//            the value before it. A session asks the clock a varying number of times; calls
//            past the last change get the last value.
//     keys   per frame: varint count of the snapshot bytes that changed, each index and value.
//     mouse  per frame: zigzag varints dx, dy, dz, then a byte: bit i set when button i is not
//            0, bit 4 + i when it is neither 0 nor 0x80 (its byte follows).
//     events per frame: varint count, then the ReplayEvent codes applied before the frame.
// Varints are little-endian base-128; zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3. Tick counts are
// 32-bit and wrap, so their differences are taken modulo 2^32 as signed 32-bit numbers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input_devices.h"

namespace brinwick {

inline constexpr int kReplayFormat = 1;
// The version of the game's rules: raised whenever a change makes a game play differently from
// the same input (a rule, a table, the order of the random draws), and only then.
inline constexpr int32_t kRulesVersion = 1;
// The folder of the replays, beside Config.cfg.
inline constexpr const char* kReplayFolder = "replays";
// Replays kept besides those that made the high-score table.
inline constexpr size_t kReplaysKept = 50;

// The program's version as replays record it ("1.0.0").
std::string ProgramVersion();

// What the shell did to a game between two of its frames, in order.
enum class ReplayEvent : uint8_t {
  NextWeapon = 1,      // the weapon key or the wheel up
  PreviousWeapon = 2,  // the wheel down
  Pause = 3,           // the game was paused (key, focus loss, pad unplugged)
  Quit = 4,            // the player confirmed leaving the game
};

using KeySnapshot = std::array<uint8_t, plat::kKeyboardStateSize>;

struct ReplayHeader {
  std::string version;
  // The rules version the game was played by; read as 0 from a file without it (and then not
  // written).
  int32_t rules = kRulesVersion;
  std::string date;
  uint32_t seed = 0;
  uint64_t draws = 0;
  uint64_t frames = 0;
  int32_t score = 0;
  int32_t level = 0;
  std::string end;
};

// Builds the body frame by frame while a game runs; a few bytes per frame.
class ReplayWriter {
 public:
  // A tick count the game was given; belongs to the frame being recorded.
  void AddTick(uint32_t tick);
  // A shell action, applied before the next frame.
  void AddEvent(ReplayEvent event);
  // Ends the frame with what the game read from the devices.
  void EndFrame(const KeySnapshot& keys, const plat::MouseState& mouse);
  uint64_t Frames() const { return frames_; }
  // The whole file for this header (frames is taken from the writer).
  std::string Finish(ReplayHeader header) const;

 private:
  std::vector<uint8_t> pace_, steps_, keys_, mouse_, events_;
  std::vector<uint32_t> frameTicks_;
  std::vector<uint8_t> frameEvents_;
  uint32_t lastTick_ = 0;
  KeySnapshot lastKeys_{};
  uint64_t frames_ = 0;
};

// One frame of a replay as read back.
struct ReplayFrame {
  uint32_t firstTick = 0;
  // (call index, value) for the calls whose value differs from the call before.
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  KeySnapshot keys{};
  plat::MouseState mouse{};
  std::vector<ReplayEvent> events;
  // The value the game's call number `call` (from 0) of this frame gets.
  uint32_t TickAt(uint32_t call) const;
};

// How a file was found.
enum class ReplayProblem { None, NotReplay, Damaged, OtherVersion };

// The header of a file alone, checked as Open checks it (checksum and lengths included) without
// inflating the body; `raw` gets the body's size once inflated. For a server that must refuse
// a file before it spends memory or time on it.
bool ReadReplayHeader(const std::string& bytes, const std::string& version, ReplayHeader* header, uint64_t* raw,
                      ReplayProblem* problem, std::string* error);

class ReplayReader {
 public:
  // Parses and checks the whole file; false with `problem` and a one-line `error` when it is not
  // a replay, is damaged (checksum, lengths, sections) or was played by other rules than
  // kRulesVersion (a file without a rules version: recorded by another version than `version`).
  bool Open(const std::string& bytes, const std::string& version, ReplayProblem* problem, std::string* error);
  const ReplayHeader& Header() const { return header_; }
  bool AtEnd() const { return frame_ >= header_.frames; }
  // The next frame's first tick count; the last one read at the end.
  uint32_t PeekFirstTick() const { return peekTick_; }
  // Decodes the next frame into `frame` (the keys carry over from the previous one); false at
  // the end or when the body runs short.
  bool Next(ReplayFrame& frame);
  uint64_t FramesRead() const { return frame_; }
  // A digest of what decides the game's course (seed, draws and the inflated body), the same for
  // two files of the same game whatever their dates or compression: 16 hex digits.
  std::string GameDigest() const;

 private:
  ReplayHeader header_;
  std::string raw_;
  size_t paceAt_ = 0, paceEnd_ = 0, ticksAt_ = 0, ticksEnd_ = 0, keysAt_ = 0, keysEnd_ = 0, mouseAt_ = 0, mouseEnd_ = 0,
         eventsAt_ = 0, eventsEnd_ = 0;
  uint64_t frame_ = 0;
  uint32_t lastTick_ = 0;
  uint32_t peekTick_ = 0;
  void Peek();
};

// The file name for a game that ended at `localTime` (seconds since the epoch) with `score`:
// YYYY-MM-DD_HH-MM-SS_SCORE.replay, with "_top" before the extension when it made the table.
std::string ReplayFileName(int64_t localTime, int32_t score, bool madeTable);

// What a name the game gives says: YYYY-MM-DD_HH-MM-SS_SCORE[_top][-N].replay, N from 2 for
// the second and later games saved in one second.
struct GameReplayName {
  std::string stamp;  // YYYY-MM-DD_HH-MM-SS
  std::string date;   // YYYY-MM-DD HH:MM:SS
  int32_t score = 0;
  bool top = false;
  int sequence = 1;
};
// False for any name the game does not give (a file of the player's own).
bool ParseGameReplayName(const std::string& name, GameReplayName* parsed);
// The replays in `folder` the game wrote: a name it gives and a replay's first line. Newest
// first: by the time in the name, then by the sequence number.
std::vector<std::filesystem::path> GameReplays(const std::filesystem::path& folder);

// Writes `bytes` into `folder` (made when missing) under `name`, whole or not at all (a
// temporary file flushed to the disk, then put in place); when a game replay of the same second
// is there already the name gets "-2", "-3" ... after the last of that second, so that the
// order of the games stays. Then removes the oldest game replays beyond kReplaysKept, keeping
// any marked "_top" among the ten best such scores; other files are never touched. The path
// written, or empty with `error` set.
std::filesystem::path SaveReplay(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
                                 std::string* error);
// The removal step of SaveReplay on its own.
void PruneReplays(const std::filesystem::path& folder);

}  // namespace brinwick
