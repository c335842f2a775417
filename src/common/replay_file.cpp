// Replay files: the body's sections, the header, the checksum, the atomic write and the pruning.
#include "common/replay_file.h"

#include "common/player_files.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#ifndef BRINWICK_VERSION
// Stands in when the build defines no version of its own. It matters for replays without a rules
// line, which ParseHeader accepts only when their version text equals the caller's.
#define BRINWICK_VERSION "unknown"
#endif

namespace brinwick {

std::string ProgramVersion() { return BRINWICK_VERSION; }

namespace {

// The first word of every replay. StartsAsReplay and the replay library spell the same word with
// its trailing space, so the three must change together.
constexpr const char* kMagic = "brinwick-replay";
// A body larger than this once inflated is refused as damaged (hours of play are a few MB).
constexpr uint64_t kMaxRaw = 256u << 20;

// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last: 300
// becomes 0xAC 0x02. Zero still takes one byte, because the last push is outside the loop.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Small differences of either sign become small numbers, and so short varints: -1 gives 1, 16
// gives 32. The shift is done unsigned so that a large v cannot overflow.
uint32_t ZigZag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
// The low bit is the sign: 0u minus it is all ones for odd values, which flips the rest. For 3
// that is 1 with every bit flipped, or -2.
int32_t UnZigZag(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1))); }
// The signed difference of two wrapping tick counts.
int32_t TickDelta(uint32_t now, uint32_t before) { return static_cast<int32_t>(now - before); }

// Reads from at, which moves past each byte taken, even when the call then fails. The end passed
// in is the section's own, so a damaged number cannot run on into the next section. The result is
// stored only on success.
bool GetVarint(const std::string& s, size_t& at, size_t end, uint64_t* v) {
  uint64_t r = 0;
  // Ten bytes, shifts 0 to 63, are enough for 64 bits; a number that still continues after the
  // tenth is refused below.
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= end) return false;
    const uint8_t b = static_cast<uint8_t>(s[at++]);
    r |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      *v = r;
      return true;
    }
  }
  return false;
}

// For fields that are 32 bits wide: a larger value is refused instead of being cut to its low
// half.
bool GetVarint32(const std::string& s, size_t& at, size_t end, uint32_t* v) {
  uint64_t r = 0;
  if (!GetVarint(s, at, end, &r) || r > 0xFFFFFFFFu) return false;
  *v = static_cast<uint32_t>(r);
  return true;
}

// Everything the checksum covers ahead of the body. The crc32 line is missing here because Finish
// computes it over this very text.
std::string HeaderText(const ReplayHeader& h, uint64_t raw, uint64_t body) {
  std::ostringstream o;
  o << kMagic << ' ' << kReplayFormat << '\n' << "version " << h.version << '\n';
  // Rules 0 means the file had no such line, and ParseHeader refuses an explicit "rules 0", so it
  // must not be written out.
  if (h.rules != 0) o << "rules " << h.rules << '\n';
  o << "date " << h.date << '\n'
    << "seed " << h.seed << '\n'
    << "draws " << h.draws << '\n'
    << "frames " << h.frames << '\n'
    << "score " << h.score << '\n'
    << "level " << h.level << '\n'
    << "end " << h.end << '\n'
    << "raw " << raw << '\n'
    << "body " << body << '\n';
  return o.str();
}

// Feeds the two pieces through one running CRC, which gives the same result as a single pass over
// them joined. Finish and ParseHeader both use it, so header and body must be passed in the same
// order in both.
uint32_t Crc(const std::string& a, const char* b, size_t bn) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(a.data()), static_cast<uInt>(a.size()));
  crc = crc32(crc, reinterpret_cast<const Bytef*>(b), static_cast<uInt>(bn));
  return static_cast<uint32_t>(crc);
}

}  // namespace

// Ticks and events only collect here; they reach the sections when EndFrame closes the frame.
void ReplayWriter::AddTick(uint32_t tick) { frameTicks_.push_back(tick); }

void ReplayWriter::AddEvent(ReplayEvent event) { frameEvents_.push_back(static_cast<uint8_t>(event)); }

// Appends one frame to each of the five sections. ReplayReader::Next reads the fields back in the
// same order, so a change here needs the same change there.
void ReplayWriter::EndFrame(const KeySnapshot& keys, const plat::MouseState& mouse) {
  // Ticks: the first against the previous frame's last, then only the calls that changed.
  const uint32_t first = frameTicks_.empty() ? lastTick_ : frameTicks_.front();
  // A frame that asked for no tick has first equal to lastTick_ and stores 0. With a last tick of
  // 84 and ticks 100, 100, 116, 116 the difference is 16, stored as 32.
  PutVarint(pace_, ZigZag(TickDelta(first, lastTick_)));
  std::vector<std::pair<uint32_t, int32_t>> changes;
  uint32_t previous = first, lastIndex = 0;
  for (uint32_t i = 1; i < frameTicks_.size(); ++i) {
    // A repeated value is left out, and the next gap grows to count it. In the same example only
    // call 2 is stored, with gap 2 and difference 16.
    if (frameTicks_[i] == previous) continue;
    changes.emplace_back(i - lastIndex, TickDelta(frameTicks_[i], previous));
    previous = frameTicks_[i];
    lastIndex = i;
  }
  // The count has to come before the pairs, which is why the changes are gathered in a list first.
  PutVarint(steps_, changes.size());
  for (const auto& [gap, delta] : changes) {
    PutVarint(steps_, gap);
    PutVarint(steps_, ZigZag(delta));
  }
  // The next frame is measured from this frame's last value, not its first; Next keeps the same
  // rule.
  lastTick_ = previous;
  frameTicks_.clear();

  // Counted in a pass of its own because the count is written ahead of the index and value pairs.
  uint32_t changed = 0;
  for (size_t i = 0; i < keys.size(); ++i) changed += keys[i] != lastKeys_[i];
  PutVarint(keys_, changed);
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != lastKeys_[i]) {
      // The index takes a single byte, so this layout serves a snapshot of at most 256 entries.
      keys_.push_back(static_cast<uint8_t>(i));
      keys_.push_back(keys[i]);
    }
  lastKeys_ = keys;

  PutVarint(mouse_, ZigZag(mouse.dx));
  PutVarint(mouse_, ZigZag(mouse.dy));
  PutVarint(mouse_, ZigZag(mouse.dz));
  // Button 0 at 0x80 and button 1 at 0x01 give 0x01, 0x02 and 0x20, so the mask is 0x23 and one
  // extra byte, 0x01, follows. The usual pressed value 0x80 costs nothing beyond the mask.
  uint8_t mask = 0;
  for (int b = 0; b < 4; ++b) {
    if (mouse.buttons[b] != 0) mask |= static_cast<uint8_t>(1u << b);
    if (mouse.buttons[b] != 0 && mouse.buttons[b] != 0x80) mask |= static_cast<uint8_t>(0x10u << b);
  }
  mouse_.push_back(mask);
  // The extra bytes go in rising button order, the order in which Next looks for them.
  for (int b = 0; b < 4; ++b)
    if (mask & (0x10u << b)) mouse_.push_back(mouse.buttons[b]);

  // These are the events added since the previous EndFrame, so they belong to the frame being
  // closed and are to be applied before it.
  PutVarint(events_, frameEvents_.size());
  events_.insert(events_.end(), frameEvents_.begin(), frameEvents_.end());
  frameEvents_.clear();
  ++frames_;
}

// Leaves the writer unchanged, so recording can go on afterwards. Ticks and events added after the
// last EndFrame are not in the result.
std::string ReplayWriter::Finish(ReplayHeader header) const {
  header.frames = frames_;
  std::vector<uint8_t> raw;
  // The order of this list is the file format: Open assigns the section bounds in the same order.
  for (const std::vector<uint8_t>* section : {&pace_, &steps_, &keys_, &mouse_, &events_}) {
    PutVarint(raw, section->size());
    raw.insert(raw.end(), section->begin(), section->end());
  }
  // The worst case size is reserved first; compress2 then sets packedSize to the bytes really
  // used, and the string is cut to that.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  const std::string head = HeaderText(header, raw.size(), packed.size());
  char crcLine[32];
  // The second newline makes the empty line that ends the header. The body starts right after it.
  std::snprintf(crcLine, sizeof crcLine, "crc32 %08x\n\n", Crc(head, packed.data(), packed.size()));
  return head + crcLine + packed;
}

// Walks the changes, which Next builds with rising call indexes, and keeps the last one not past
// the call. With firstTick 100 and one change (2, 116), calls 0 and 1 get 100 and later ones get
// 116.
uint32_t ReplayFrame::TickAt(uint32_t call) const {
  uint32_t value = firstTick;
  for (const auto& [index, v] : changes) {
    if (index > call) break;
    value = v;
  }
  return value;
}

namespace {

// The header of `bytes` into `header`, checked; `raw` and `bodyAt` are the inflated size and
// where the stored body begins.
bool ParseHeader(const std::string& bytes, const std::string& version, ReplayHeader& header_, uint64_t* rawOut,
                 size_t* bodyAtOut, ReplayProblem* problem, std::string* error) {
  auto fail = [&](ReplayProblem p, const std::string& what) {
    *problem = p;
    *error = what;
    return false;
  };
  // The space belongs to the test, so a first line that merely begins with the same letters is not
  // taken for a replay.
  const std::string magicLine = std::string(kMagic) + " ";
  if (bytes.compare(0, magicLine.size(), magicLine) != 0) return fail(ReplayProblem::NotReplay, "not a replay file");
  // The first empty line ends the header. The limit on its position keeps a damaged file from
  // having a large part of its body parsed as header lines.
  const size_t headEnd = bytes.find("\n\n");
  if (headEnd == std::string::npos || headEnd > 4096) return fail(ReplayProblem::Damaged, "the header has no end");
  std::map<std::string, std::string> fields;
  std::istringstream lines(bytes.substr(0, headEnd + 1));
  std::string line, first;
  std::getline(lines, first);
  // Tested before the fields, since another format may name them differently.
  if (first != magicLine + std::to_string(kReplayFormat))
    return fail(ReplayProblem::OtherVersion, "replay format '" + first.substr(magicLine.size()) +
                                                 "', this program reads format " + std::to_string(kReplayFormat));
  size_t crcAt = std::string::npos;
  // The variable at follows the offset of each line within bytes: one past the first line's
  // newline, then each line's length plus one. The checksum needs the exact offset of the crc32
  // line.
  for (size_t at = first.size() + 1; std::getline(lines, line); at += line.size() + 1) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) return fail(ReplayProblem::Damaged, "header line without a value: " + line);
    // A key given twice keeps its last value, and an unknown key is stored but not looked at.
    fields[line.substr(0, space)] = line.substr(space + 1);
    if (line.compare(0, 6, "crc32 ") == 0) crcAt = at;
  }
  const char* required[] = {"version", "date", "seed", "draws", "frames", "score",
                            "level",   "end",  "raw",  "body",  "crc32"};
  // The rules line is not in the list because older files lack it.
  for (const char* key : required)
    if (!fields.count(key)) return fail(ReplayProblem::Damaged, std::string("the header has no ") + key);
  header_ = ReplayHeader{};
  // A fresh ReplayHeader starts with the current rules version, which would make a file without
  // the line look as if it had named these rules. The header is filled before the last checks, so
  // callers may use it only after true.
  header_.rules = 0;
  header_.version = fields["version"];
  header_.date = fields["date"];
  header_.end = fields["end"];
  uint64_t raw = 0, body = 0, seed = 0;
  long long score = 0, level = 0, rules = 0;
  unsigned long crc = 0;
  try {
    size_t used = 0;
    // The library's number readers stop at the first character they cannot use. Comparing used
    // with the length refuses "12x", where only 2 of 3 characters were read.
    auto whole = [&](const std::string& s) {
      if (used != s.size()) throw std::invalid_argument(s);
    };
    seed = std::stoull(fields["seed"], &used), whole(fields["seed"]);
    header_.draws = std::stoull(fields["draws"], &used), whole(fields["draws"]);
    header_.frames = std::stoull(fields["frames"], &used), whole(fields["frames"]);
    score = std::stoll(fields["score"], &used), whole(fields["score"]);
    level = std::stoll(fields["level"], &used), whole(fields["level"]);
    raw = std::stoull(fields["raw"], &used), whole(fields["raw"]);
    body = std::stoull(fields["body"], &used), whole(fields["body"]);
    crc = std::stoul(fields["crc32"], &used, 16), whole(fields["crc32"]);
    if (fields.count("rules")) rules = std::stoll(fields["rules"], &used), whole(fields["rules"]);
  } catch (const std::exception&) {
    return fail(ReplayProblem::Damaged, "a header number cannot be read");
  }
  // The values are tested while still in wide types, before the casts below narrow them. The raw
  // limit also bounds the buffer that Open allocates.
  if (seed > 0xFFFFFFFFu || score < INT32_MIN || score > INT32_MAX || raw > kMaxRaw || rules < 0 || rules > INT32_MAX ||
      (fields.count("rules") && rules == 0))
    return fail(ReplayProblem::Damaged, "a header number is out of range");
  header_.seed = static_cast<uint32_t>(seed);
  header_.score = static_cast<int32_t>(score);
  header_.level = static_cast<int32_t>(level);
  header_.rules = static_cast<int32_t>(rules);
  const size_t bodyAt = headEnd + 2;
  // An exact match is needed: a file cut short and one with bytes added are both refused.
  if (bytes.size() - bodyAt != body)
    return fail(ReplayProblem::Damaged, "the body holds " + std::to_string(bytes.size() - bodyAt) +
                                            " bytes, the header says " + std::to_string(body));
  // The checksum as written: eight lower-case digits, so that no byte of its line can change.
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08x", Crc(bytes.substr(0, crcAt), bytes.data() + bodyAt, body));
  // Compared as text, so upper-case digits or missing leading zeros fail although the number would
  // be equal.
  if (fields["crc32"] != expected || crc > 0xFFFFFFFFu)
    return fail(ReplayProblem::Damaged, "the checksum does not match: the file is damaged");
  // The rules decide whether this program plays the game as it was played; a file from before
  // they were numbered can only say which program recorded it.
  if (header_.rules != 0 && header_.rules != kRulesVersion)
    return fail(ReplayProblem::OtherVersion, "played by rules " + std::to_string(header_.rules) +
                                                 ", this program plays by rules " + std::to_string(kRulesVersion));
  if (header_.rules == 0 && header_.version != version)
    return fail(ReplayProblem::OtherVersion, "recorded by version " + header_.version + ", this is version " + version);
  *rawOut = raw;
  *bodyAtOut = bodyAt;
  return true;
}

}  // namespace

// Shares ParseHeader with Open, so both accept the same headers. It still needs the whole file in
// bytes, because the length and the checksum cover the body.
bool ReadReplayHeader(const std::string& bytes, const std::string& version, ReplayHeader* header, uint64_t* raw,
                      ReplayProblem* problem, std::string* error) {
  size_t bodyAt = 0;
  return ParseHeader(bytes, version, *header, raw, &bodyAt, problem, error);
}

// Checks the header, inflates the body, finds the five sections and then reads the first tick
// ahead, so PeekFirstTick is valid before the first Next. After false the reader may hold parts of
// the refused file.
bool ReplayReader::Open(const std::string& bytes, const std::string& version, ReplayProblem* problem,
                        std::string* error) {
  auto fail = [&](ReplayProblem p, const std::string& what) {
    *problem = p;
    *error = what;
    return false;
  };
  uint64_t raw = 0;
  size_t bodyAt = 0;
  if (!ParseHeader(bytes, version, header_, &raw, &bodyAt, problem, error)) return false;
  const uint64_t body = bytes.size() - bodyAt;
  raw_.assign(raw, '\0');
  uLongf rawSize = static_cast<uLongf>(raw);
  // rawSize goes in as the room in the buffer and comes back as the bytes written. A body that
  // inflates to more makes the call fail; one that inflates to less is caught by the comparison.
  if (uncompress(reinterpret_cast<Bytef*>(raw_.data()), &rawSize, reinterpret_cast<const Bytef*>(bytes.data() + bodyAt),
                 static_cast<uLong>(body)) != Z_OK ||
      rawSize != raw)
    return fail(ReplayProblem::Damaged, "the body cannot be inflated");
  size_t at = 0;
  size_t* bounds[5][2] = {{&paceAt_, &paceEnd_},
                          {&ticksAt_, &ticksEnd_},
                          {&keysAt_, &keysEnd_},
                          {&mouseAt_, &mouseEnd_},
                          {&eventsAt_, &eventsEnd_}};
  for (auto& b : bounds) {
    uint64_t n = 0;
    // Comparing with the bytes left, instead of adding n to at, cannot overflow however large n
    // is.
    if (!GetVarint(raw_, at, raw_.size(), &n) || n > raw_.size() - at)
      return fail(ReplayProblem::Damaged, "a section runs short");
    *b[0] = at;
    at += n;
    *b[1] = at;
  }
  // Starts the count and the tick base afresh, so one reader can open several files in turn.
  frame_ = 0;
  lastTick_ = 0;
  Peek();
  return true;
}

// Mixes the inflated body, not the stored one, so the compression level has no influence. Changing
// the width of seed or draws, or the order of the three mix calls, changes the digests.
std::string ReplayReader::GameDigest() const {
  // FNV-1a, 64 bits.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  mix(&header_.seed, sizeof header_.seed);
  mix(&header_.draws, sizeof header_.draws);
  mix(raw_.data(), raw_.size());
  char out[20];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// Works on a copy of paceAt_, so Next still reads the same varint afterwards. Past the last frame
// nothing can be read and the last tick stays.
void ReplayReader::Peek() {
  size_t at = paceAt_;
  uint32_t z = 0;
  peekTick_ = GetVarint32(raw_, at, paceEnd_, &z) ? lastTick_ + static_cast<uint32_t>(UnZigZag(z)) : lastTick_;
}

// Reads one frame from each section. Pass the same ReplayFrame every time: only changed keys are
// stored, so a new one would lose the keys still held. After a false in mid-frame some positions
// have already moved, so reading cannot resume there.
bool ReplayReader::Next(ReplayFrame& f) {
  if (AtEnd()) return false;
  uint32_t z = 0, count = 0;
  if (!GetVarint32(raw_, paceAt_, paceEnd_, &z) || !GetVarint32(raw_, ticksAt_, ticksEnd_, &count)) return false;
  f.firstTick = lastTick_ + static_cast<uint32_t>(UnZigZag(z));
  f.changes.clear();
  uint32_t index = 0, value = f.firstTick;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t gap = 0, d = 0;
    if (!GetVarint32(raw_, ticksAt_, ticksEnd_, &gap) || !GetVarint32(raw_, ticksAt_, ticksEnd_, &d)) return false;
    index += gap;
    // Unsigned addition wraps, which undoes TickDelta for steps back as well: 116 plus the
    // unsigned form of -16 is 100.
    value += static_cast<uint32_t>(UnZigZag(d));
    f.changes.emplace_back(index, value);
  }
  // Must be the last value of the frame, as in EndFrame, or every later frame would be shifted.
  lastTick_ = value;

  if (!GetVarint32(raw_, keysAt_, keysEnd_, &count) || count > f.keys.size()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (keysAt_ + 2 > keysEnd_) return false;
    f.keys[static_cast<uint8_t>(raw_[keysAt_])] = static_cast<uint8_t>(raw_[keysAt_ + 1]);
    keysAt_ += 2;
  }

  uint32_t x = 0, y = 0, w = 0;
  // The last test makes sure that the mask byte read below exists.
  if (!GetVarint32(raw_, mouseAt_, mouseEnd_, &x) || !GetVarint32(raw_, mouseAt_, mouseEnd_, &y) ||
      !GetVarint32(raw_, mouseAt_, mouseEnd_, &w) || mouseAt_ >= mouseEnd_)
    return false;
  // Unlike the keys, the mouse state is written whole for each frame, so nothing may carry over.
  f.mouse = plat::MouseState{};
  f.mouse.dx = UnZigZag(x);
  f.mouse.dy = UnZigZag(y);
  f.mouse.dz = UnZigZag(w);
  const uint8_t mask = static_cast<uint8_t>(raw_[mouseAt_++]);
  for (int b = 0; b < 4; ++b) {
    if (!(mask & (1u << b))) continue;
    if (mask & (0x10u << b)) {
      if (mouseAt_ >= mouseEnd_) return false;
      f.mouse.buttons[b] = static_cast<uint8_t>(raw_[mouseAt_++]);
    } else {
      f.mouse.buttons[b] = 0x80;
    }
  }

  // Each event takes one byte, so checking the count against the bytes left covers the whole loop.
  if (!GetVarint32(raw_, eventsAt_, eventsEnd_, &count) || count > eventsEnd_ - eventsAt_) return false;
  f.events.clear();
  for (uint32_t i = 0; i < count; ++i) f.events.push_back(static_cast<ReplayEvent>(raw_[eventsAt_++]));
  ++frame_;
  // Comes after lastTick_ has its new value, since the next first tick is counted from it.
  Peek();
  return true;
}

// A score of 2345 that made the table ends in "_2345_top.replay". ParseGameReplayName must accept
// what is built here, or the game's own files would be neither listed nor pruned. SaveReplay adds
// any sequence number.
std::string ReplayFileName(int64_t localTime, int32_t score, bool madeTable) {
  const std::time_t t = static_cast<std::time_t>(localTime);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
  return std::string(stamp) + "_" + std::to_string(score) + (madeTable ? "_top" : "") + ".replay";
}

// Takes the stamp from the front and the extension from the back, then strips the middle from its
// right end: "2345_top-2" gives sequence 2, then the top mark, then score 2345.
bool ParseGameReplayName(const std::string& name, GameReplayName* parsed) {
  // YYYY-MM-DD_HH-MM-SS: digits everywhere but at the separators.
  static constexpr char kShape[] = "dddd-dd-dd_dd-dd-dd";
  constexpr size_t kStamp = sizeof kShape - 1;
  const std::string ext = ".replay";
  if (name.size() < kStamp + 2 + ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    return false;
  for (size_t i = 0; i < kStamp; ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kShape[i] == 'd' ? !digit : name[i] != kShape[i]) return false;
  }
  if (name[kStamp] != '_') return false;
  std::string rest = name.substr(kStamp + 1, name.size() - ext.size() - kStamp - 1);
  GameReplayName r;
  r.stamp = name.substr(0, kStamp);
  r.date =
      r.stamp.substr(0, 10) + " " + r.stamp.substr(11, 2) + ":" + r.stamp.substr(14, 2) + ":" + r.stamp.substr(17, 2);
  // At most ten digits, so the conversions below cannot overflow or throw.
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  const size_t dash = rest.rfind('-');
  // A dash in first place is the minus of a negative score: "-5" has no sequence, while "-5-2" is
  // score -5 with sequence 2.
  if (dash != std::string::npos && dash > 0) {
    const std::string n = rest.substr(dash + 1);
    // The first game of a second carries no number, so "-1" is not a name the game gives.
    if (!digits(n) || std::stoll(n) < 2 || std::stoll(n) > 1000000) return false;
    r.sequence = static_cast<int>(std::stoll(n));
    rest.resize(dash);
  }
  if (rest.size() > 4 && rest.compare(rest.size() - 4, 4, "_top") == 0) {
    r.top = true;
    rest.resize(rest.size() - 4);
  }
  const bool negative = !rest.empty() && rest[0] == '-';
  const std::string magnitude = negative ? rest.substr(1) : rest;
  if (!digits(magnitude)) return false;
  const long long score = std::stoll(magnitude) * (negative ? -1 : 1);
  if (score < INT32_MIN || score > INT32_MAX) return false;
  r.score = static_cast<int32_t>(score);
  // The name the game would give these parts, so that "007" or "-0" is no name of its own.
  std::string again = r.stamp + "_" + std::to_string(r.score) + (r.top ? "_top" : "") +
                      (r.sequence > 1 ? "-" + std::to_string(r.sequence) : "") + ext;
  if (again != name) return false;
  *parsed = r;
  return true;
}

namespace {

struct Entry {
  std::filesystem::path path;
  GameReplayName name;
};

// Whether the file starts as every replay does (one the game wrote); a few bytes are read.
bool StartsAsReplay(const std::filesystem::path& path) {
  const std::string magic = "brinwick-replay ";
  std::string head, error;
  uint64_t size = 0;
  return ReadRegularPrefix(path, magic.size(), &head, &size, &error) && head == magic;
}

std::vector<Entry> ListReplays(const std::filesystem::path& folder) {
  std::vector<Entry> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    Entry r{it->path(), {}};
    // The name is tested first, so a file with another kind of name is not even opened.
    if (!ParseGameReplayName(r.path.filename().string(), &r.name) || !StartsAsReplay(r.path)) continue;
    out.push_back(std::move(r));
  }
  // The stamp has a fixed width with the largest unit first, so comparing text compares times. The
  // sequence orders games of the same second.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.name.stamp != b.name.stamp) return a.name.stamp > b.name.stamp;
    return a.name.sequence > b.name.sequence;
  });
  return out;
}

// The sequence number the next game of `stamp` gets: one past the highest of that second.
int NextSequence(const std::filesystem::path& folder, const std::string& stamp) {
  // Goes by names alone, so a file with a game's name holds its number whatever it contains. One
  // game without a suffix counts as 1 and the next gets 2; with none the result is 1.
  int highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    GameReplayName n;
    if (ParseGameReplayName(it->path().filename().string(), &n) && n.stamp == stamp)
      highest = std::max(highest, n.sequence);
  }
  return highest + 1;
}

}  // namespace

std::vector<std::filesystem::path> GameReplays(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (Entry& e : ListReplays(folder)) out.push_back(std::move(e.path));
  return out;
}

// Keeps the newest kReplaysKept files and, among the older ones, those in the top ten. A top
// replay that is also recent uses one of the ten places.
void PruneReplays(const std::filesystem::path& folder) {
  std::vector<Entry> all = ListReplays(folder);
  std::vector<const Entry*> tops;
  for (const Entry& e : all)
    if (e.name.top) tops.push_back(&e);
  // The sort is stable and the list is newest first, so among equal scores the newer replay wins
  // the last place.
  std::stable_sort(tops.begin(), tops.end(),
                   [](const Entry* a, const Entry* b) { return a->name.score > b->name.score; });
  if (tops.size() > 10) tops.resize(10);
  for (size_t i = 0; i < all.size(); ++i) {
    if (i < kReplaysKept) continue;
    // Compares addresses: tops points into all, which therefore must not be changed while the loop
    // runs.
    if (std::find(tops.begin(), tops.end(), &all[i]) != tops.end()) continue;
    std::error_code ec;
    std::filesystem::remove(all[i].path, ec);
  }
}

std::filesystem::path SaveReplay(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
                                 std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder.string() + ": " + ec.message();
    return {};
  }
  GameReplayName parsed;
  const bool gameName = ParseGameReplayName(name, &parsed);
  // Another copy of the game can take the name between the search and the write, so each attempt
  // looks for a free name again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path target = folder / name;
    if (gameName) {
      const int n = NextSequence(folder, parsed.stamp);
      // With 1 there is no game of that second yet, and the name stays as given.
      if (n > 1) {
        const std::string stem = std::filesystem::path(name).stem().string();
        target = folder / (stem + "-" + std::to_string(n) + ".replay");
      }
    } else {
      // Other names have no sequence to continue, so the first free number from 2 is taken.
      const std::string stem = std::filesystem::path(name).stem().string();
      for (int n = 2; std::filesystem::exists(target, ec); ++n)
        target = folder / (stem + "-" + std::to_string(n) + ".replay");
    }
    bool taken = false;
    // Never over a file already there: another copy of the game may have taken the name.
    if (WriteFileWhole(target, bytes, false, error, &taken)) {
      PruneReplays(folder);
      return target;
    }
    // A failure for another reason than a taken name would only repeat itself, so it ends the
    // attempts.
    if (!taken) return {};
  }
  return {};
}

}  // namespace brinwick
