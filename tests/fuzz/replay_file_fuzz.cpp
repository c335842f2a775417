// Fuzz target for the replay reader: an input is read as a whole file, and again as the inflated
// body of a file whose header and checksum are right (the first four bytes its frame count), so
// that the frame decoder sees any sections at all. Nothing may crash or read out of bounds, and
// no more frames come back than the header promises; the header read alone agrees with the
// whole reader.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/replay_file.h"

namespace {

void ReadAll(const std::string& file) {
  brinwick::ReplayReader r;
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  // The header alone, as a server checks it before taking a file: it takes every file the whole
  // reader takes, with the same numbers, and refuses whatever the whole reader refuses for its
  // header.
  brinwick::ReplayHeader header;
  uint64_t raw = 0;
  brinwick::ReplayProblem headerProblem = brinwick::ReplayProblem::None;
  std::string headerError;
  const bool headerRead = brinwick::ReadReplayHeader(file, "1.0.0", &header, &raw, &headerProblem, &headerError);
  if (!r.Open(file, "1.0.0", &problem, &error)) {
    if (problem == brinwick::ReplayProblem::None || error.empty()) __builtin_trap();
    if (problem != brinwick::ReplayProblem::Damaged && headerRead) __builtin_trap();
    return;
  }
  if (!headerRead || header.score != r.Header().score || header.frames != r.Header().frames ||
      header.rules != r.Header().rules || r.GameDigest().size() != 16)
    __builtin_trap();
  brinwick::ReplayFrame f;
  uint64_t n = 0;
  while (r.Next(f)) {
    ++n;
    if (n > r.Header().frames) __builtin_trap();
    volatile uint32_t t = f.TickAt(0) + f.TickAt(7) + f.TickAt(0xFFFFFFFFu) + r.PeekFirstTick();
    (void)t;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAll(std::string(reinterpret_cast<const char*>(data), size));
  if (size < 4) return 0;
  const uint32_t frames = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) & 0xFFFF;
  const uint8_t* raw = data + 4;
  const size_t rawSize = size - 4;
  uLongf packedSize = compressBound(static_cast<uLong>(rawSize));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw, static_cast<uLong>(rawSize), 1) != Z_OK)
    return 0;
  packed.resize(packedSize);
  const std::string head = "brinwick-replay 1\nversion 1.0.0\ndate x\nseed 1\ndraws 0\nframes " +
                           std::to_string(frames) + "\nscore 0\nlevel 1\nend quit\nraw " + std::to_string(rawSize) +
                           "\nbody " + std::to_string(packed.size()) + "\n";
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
  crc = crc32(crc, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uInt>(packed.size()));
  char line[32];
  std::snprintf(line, sizeof line, "crc32 %08lx\n\n", crc);
  ReadAll(head + line + packed);
  return 0;
}
