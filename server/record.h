// The checks of a submitted score record: the encoded text, its seven fields and their values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

// The code table's characters back to bytes; false when a character is not of the table, the
// bits in front of the whole bytes are not zero or the length is not one the encoder makes
// (8n/5 characters rounded up for n bytes), so that whatever decodes encodes back to itself.
bool DecodeRecord(std::string_view encoded, std::string* record);

struct Entry {
  std::string name;
  int32_t score = 0;
  // The player's setting, any bytes but "|", at most 255 of them.
  std::string add;
  // Seconds since 1970 (UTC) when stored.
  int64_t when = 0;
  // The store's number for it, and how far its replay proved it (ReplayProof in store.h).
  int64_t id = 0;
  int proof = 0;
};

enum class Verdict {
  Accept,     // well formed, with the key; the token is still to be checked
  Malformed,  // 400
  Forbidden,  // 403: the wrong key
};

struct Checked {
  Verdict verdict = Verdict::Malformed;
  // Why it was refused, for the answer and the log.
  std::string reason;
  Entry entry;
  std::string token;
};

// Longest encoded record taken, in characters.
constexpr size_t kMaxEncoded = 1024;
constexpr size_t kMaxName = 10;
constexpr size_t kMaxAdd = 255;

// Every check but the token's: characters of the table, a length that is a multiple of 8 and
// at most kMaxEncoded, exactly the seven fields in order, a name of 0-10 letters, a score of
// 32 bits, the key, `add` of at most kMaxAdd bytes and the shortest padding.
Checked CheckRecord(std::string_view encoded);

}  // namespace scores
