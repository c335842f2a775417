// WebScores: the fifth field of a version answer, the score record and its encoding, and the two
// requests of a submission.
#include "online/web_scores.h"

#include "common/web_address.h"
#include "online/score_code.h"
#include "platform/http.h"

namespace brinwick {

namespace {

std::string WithoutBars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '|') out += c;
  return out;
}

}  // namespace

std::string FifthField(std::string_view answer) {
  size_t start = 0;
  for (int bar = 0; bar < 4; ++bar) {
    const size_t at = answer.find('|', start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  const size_t end = answer.find('|', start);
  if (end == std::string_view::npos) return {};
  return std::string(answer.substr(start, end - start));
}

std::string BuildScoreRecord(std::string_view name, int32_t score, std::string_view p, std::string_view add) {
  std::string record = "type=0";
  record += "|name=" + WithoutBars(name);
  record += "|score=" + std::to_string(score);
  record += "|key=";
  record += ScoreKey;
  // The fifth field of an answer holds no "|" by its making.
  record += "|p=" + std::string(p);
  record += "|add=" + WithoutBars(add);
  record += "|z=";
  while (record.size() % 5 != 0) record += '0';
  return record;
}

std::string EncodeScoreRecord(std::string_view record) {
  std::string out;
  out.reserve(record.size() * 8 / 5 + 1);
  // The zero bits in front count as already taken in.
  unsigned bits = static_cast<unsigned>((5 - record.size() * 8 % 5) % 5);
  uint32_t acc = 0;
  for (unsigned char byte : record) {
    acc = (acc << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out += CodeTable[(acc >> bits) & 31];
    }
    acc &= (1u << bits) - 1;
  }
  return out;
}

SubmitResult SubmitScore(plat::Http& http, const std::string& webBase, std::string_view name, int32_t score,
                         std::string_view playerName) {
  SubmitResult result;
  const plat::HttpResult version = http.Get(VersionQueryUrl(webBase));
  if (!version.ok()) {
    result.failure = "version query: " + version.message;
    return result;
  }
  const std::string record = BuildScoreRecord(name, score, FifthField(version.body), playerName);
  const plat::HttpResult sent = http.Get(SubmissionUrl(webBase, EncodeScoreRecord(record)));
  if (!sent.ok()) {
    result.failure = "submission: " + sent.message;
    return result;
  }
  result.sent = true;
  return result;
}

}  // namespace brinwick
