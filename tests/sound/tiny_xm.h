// Writes a very small extended module for the music tests: one looped square-wave instrument
// that keeps sounding, one pattern repeated over a few orders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_xm {

inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
inline void PutText(std::vector<uint8_t>& b, const std::string& s, size_t size) {
  for (size_t i = 0; i < size; ++i) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

// `orders` entries all naming pattern 0 of `rows` rows, speed 3 at 125 BPM (60 ms a row).
inline std::vector<uint8_t> TinyXm(int orders = 4, int rows = 8) {
  std::vector<uint8_t> b;
  PutText(b, "Extended Module: ", 17);
  PutText(b, "tiny", 20);
  b.push_back(0x1A);
  PutText(b, "test", 20);
  Put16(b, 0x0104);
  Put32(b, 276);  // header size from here: 20 bytes of fields and the order table
  Put16(b, static_cast<uint16_t>(orders));
  Put16(b, 0);  // restart position
  Put16(b, 2);  // channels
  Put16(b, 1);  // patterns
  Put16(b, 1);  // instruments
  Put16(b, 1);  // linear frequencies
  Put16(b, 3);  // speed
  Put16(b, 125);
  for (int i = 0; i < 256; ++i) b.push_back(0);  // every order plays pattern 0

  // Pattern 0, packed: a note on channel 0 in the first row, everything else empty.
  std::vector<uint8_t> data;
  data.insert(data.end(), {0x83, 49, 1});  // C-4, instrument 1
  data.push_back(0x80);
  for (int r = 1; r < rows; ++r) data.insert(data.end(), {0x80, 0x80});
  Put32(b, 9);
  b.push_back(0);
  Put16(b, static_cast<uint16_t>(rows));
  Put16(b, static_cast<uint16_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());

  // Instrument 1 with one sample; its header is 263 bytes from its size field on.
  const size_t start = b.size();
  Put32(b, 263);
  PutText(b, "square", 22);
  b.push_back(0);
  Put16(b, 1);
  Put32(b, 40);                                   // sample header size
  for (int i = 0; i < 96; ++i) b.push_back(0);    // every note plays sample 0
  while (b.size() < start + 263) b.push_back(0);  // no envelopes, no vibrato, no fadeout

  constexpr uint32_t kLength = 32;
  Put32(b, kLength);
  Put32(b, 0);        // loop start
  Put32(b, kLength);  // loop length
  b.push_back(64);    // volume
  b.push_back(0);     // finetune
  b.push_back(1);     // forward loop, 8-bit
  b.push_back(128);   // panning
  b.push_back(0);     // relative note
  b.push_back(0);
  PutText(b, "square", 22);
  // 8-bit samples stored as differences from the previous one.
  int8_t previous = 0;
  for (uint32_t i = 0; i < kLength; ++i) {
    const int8_t v = i < kLength / 2 ? 80 : -80;
    b.push_back(static_cast<uint8_t>(static_cast<int8_t>(v - previous)));
    previous = v;
  }
  return b;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_xm
