// The checks of a submitted score record.
#include "record.h"

#include <charconv>
#include <vector>

#include "online/score_code.h"

namespace scores {

namespace {

// A refusal carries no entry or token, just the verdict and the reason.
Checked Refuse(Verdict v, std::string reason) {
  Checked c;
  c.verdict = v;
  c.reason = std::move(reason);
  return c;
}

// ASCII letters by range, unlike isalpha, whose answer depends on the locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Each character carries five bits, highest first, and a byte is given out as soon as eight are
// held. Two characters are 10 bits: 2 in front that must be zero, then one byte. An empty text
// decodes to an empty record. On failure *record may hold the bytes decoded so far.
bool DecodeRecord(std::string_view encoded, std::string* record) {
  record->clear();
  const size_t bitCount = encoded.size() * 5;
  // The encoder puts (bitCount % 8) zero bits in front, fewer than one character's five; they
  // must be zero. A length with five or more is one the encoder never makes.
  unsigned skip = bitCount % 8;
  if (skip >= 5) return false;
  uint32_t acc = 0;
  unsigned bits = 0;
  for (char c : encoded) {
    const size_t v = brinwick::CodeTable.find(c);
    if (v == std::string_view::npos) return false;
    // At most 7 bits are left over from the character before, so acc holds 12 at most and cannot
    // overflow.
    acc = (acc << 5) | static_cast<uint32_t>(v);
    bits += 5;
    // Happens at the first character, since skip is below five. With skip 2, three bits remain and
    // the two above them must be zero.
    if (skip > 0 && bits >= skip) {
      bits -= skip;
      if ((acc >> bits) != 0) return false;
      acc &= (1u << bits) - 1;
      skip = 0;
    }
    if (skip == 0 && bits >= 8) {
      bits -= 8;
      *record += static_cast<char>((acc >> bits) & 0xFF);
      acc &= (1u << bits) - 1;
    }
  }
  return skip == 0 && bits == 0;
}

// The form is checked first and the key last, so a badly formed record is Malformed whatever its
// key. The token is only required to be present and is handed back for the caller to check.
Checked CheckRecord(std::string_view encoded) {
  if (encoded.empty()) return Refuse(Verdict::Malformed, "empty record");
  if (encoded.size() > kMaxEncoded) return Refuse(Verdict::Malformed, "record too long");
  if (encoded.size() % 8 != 0) return Refuse(Verdict::Malformed, "record length not a multiple of 8");
  std::string record;
  if (!DecodeRecord(encoded, &record)) return Refuse(Verdict::Malformed, "character outside the code table");

  std::vector<std::string_view> fields;
  std::string_view rest = record;
  for (;;) {
    const size_t bar = rest.find('|');
    // At the last field `bar` is npos and substr takes all that is left. The fields are views into
    // `record`; what is kept is copied at the end.
    fields.push_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  static constexpr std::string_view kNames[] = {"type=", "name=", "score=", "key=", "p=", "add=", "z="};
  // A "|" inside a value makes an eighth field, so no value can contain one.
  if (fields.size() != 7) return Refuse(Verdict::Malformed, "not seven fields");
  for (size_t i = 0; i < 7; ++i) {
    if (fields[i].substr(0, kNames[i].size()) != kNames[i]) return Refuse(Verdict::Malformed, "fields out of order");
    fields[i].remove_prefix(kNames[i].size());
  }
  const std::string_view type = fields[0], name = fields[1], score = fields[2], key = fields[3], p = fields[4],
                         add = fields[5], z = fields[6];
  if (type != "0") return Refuse(Verdict::Malformed, "unknown type");
  if (name.size() > kMaxName) return Refuse(Verdict::Malformed, "name too long");
  for (char c : name)
    if (!IsLetter(c)) return Refuse(Verdict::Malformed, "name not made of letters");

  Checked ok;
  // Decimal digits with an optional minus, in 32 bits; no plus, no blanks, no leading zeros.
  const bool canonical = !score.empty() && score != "-" && score != "-0" && !(score.size() > 1 && score[0] == '0') &&
                         !(score.size() > 2 && score.substr(0, 2) == "-0");
  // from_chars reports a value outside 32 bits as an error and stops at the first character that
  // is not a digit, so "12a" fails the comparison of `end` below.
  const auto [end, err] = std::from_chars(score.data(), score.data() + score.size(), ok.entry.score);
  if (!canonical || err != std::errc() || end != score.data() + score.size())
    return Refuse(Verdict::Malformed, "score not a 32-bit number");
  if (add.size() > kMaxAdd) return Refuse(Verdict::Malformed, "add too long");
  // The encoded length is a multiple of 8, so the record is a multiple of 5 bytes and 0 to 4 zeros
  // suffice: 52 bytes without padding take 3 to reach 55.
  if (z.size() >= 5 || z.find_first_not_of('0') != std::string_view::npos)
    return Refuse(Verdict::Malformed, "padding not the shortest run of zeros");
  if (p.empty()) return Refuse(Verdict::Forbidden, "no token");
  if (key.size() != 1 || key[0] != brinwick::ScoreKey) return Refuse(Verdict::Forbidden, "wrong key");

  ok.verdict = Verdict::Accept;
  ok.entry.name = std::string(name);
  ok.entry.add = std::string(add);
  ok.token = std::string(p);
  return ok;
}

}  // namespace scores
