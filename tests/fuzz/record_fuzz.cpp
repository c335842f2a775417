// Fuzz target for the server's record decoder and checks. The first byte picks the form of the
// rest: even, an encoded record as it comes in a query; odd, a record's bytes, encoded here as
// the game encodes them. What decodes must encode back to the same text; what the checks accept
// must be exactly the seven-field record the game builds from the fields they read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/score_code.h"
#include "online/web_scores.h"
#include "record.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void CheckAccepted(const std::string& encoded, const scores::Checked& c) {
  if (c.verdict != scores::Verdict::Accept) return;
  if (encoded.size() % 8 != 0 || encoded.size() > scores::kMaxEncoded) __builtin_trap();
  if (c.entry.name.size() > scores::kMaxName || c.entry.add.size() > scores::kMaxAdd || c.token.empty())
    __builtin_trap();
  for (char ch : c.entry.name)
    if (!IsLetter(ch)) __builtin_trap();
  std::string record;
  if (!scores::DecodeRecord(encoded, &record)) __builtin_trap();
  size_t bars = 0;
  for (char ch : record) bars += ch == '|';
  if (bars != 6) __builtin_trap();
  if (brinwick::BuildScoreRecord(c.entry.name, c.entry.score, c.token, c.entry.add) != record) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    std::string record;
    if (scores::DecodeRecord(rest, &record) && brinwick::EncodeScoreRecord(record) != rest) __builtin_trap();
    CheckAccepted(rest, scores::CheckRecord(rest));
  } else {
    const std::string encoded = brinwick::EncodeScoreRecord(rest);
    std::string back;
    if (!scores::DecodeRecord(encoded, &back) || back != rest) __builtin_trap();
    CheckAccepted(encoded, scores::CheckRecord(encoded));
  }
  return 0;
}
