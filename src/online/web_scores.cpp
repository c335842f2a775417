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

// Both ends must be marked: "a|b|c|d|e|f" gives "e", while "a|b|c|d|e" gives an empty string
// because no bar closes the fifth field.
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
  // The padding is the value of this last field. The fixed parts take 36 bytes, so 11 bytes of
  // values make 47, and three zeros bring that to 50, which encodes to 80 characters.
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
  // Taken as unsigned, since a negative char would spread its sign bits over the bits still
  // waiting in acc.
  for (unsigned char byte : record) {
    acc = (acc << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      // A lone byte 0x41 starts with bits = 2 and so reaches 10: the groups are 2 and 1, written
      // "21".
      out += CodeTable[(acc >> bits) & 31];
    }
    // Keeps just the bits not yet written, at most four, so acc never holds more than 12 bits
    // after the next byte.
    acc &= (1u << bits) - 1;
  }
  return out;
}

std::string ReplayUploadUrl(const std::string& webBase, std::string_view p) {
  return webBase + "/cgi/replay?p=" + std::string(p);
}

SubmitResult SubmitScore(plat::Http& http, const std::string& webBase, std::string_view name, int32_t score,
                         std::string_view playerName, const std::string& replay) {
  SubmitResult result;
  const plat::HttpResult version = http.Get(VersionQueryUrl(webBase));
  if (!version.ok()) {
    result.failure = "version query: " + version.message;
    return result;
  }
  // The token links the record to the replay posted later. An answer without a fifth field gives
  // an empty token, and the submission still goes ahead.
  const std::string token = FifthField(version.body);
  const std::string record = BuildScoreRecord(name, score, token, playerName);
  const plat::HttpResult sent = http.Get(SubmissionUrl(webBase, EncodeScoreRecord(record)));
  if (!sent.ok()) {
    result.failure = "submission: " + sent.message;
    return result;
  }
  // Set before the replay is looked at, so that no outcome of the upload can make the caller
  // repeat a stored record.
  result.sent = true;
  if (replay.empty()) return result;
  result.replayTried = true;
  if (replay.size() > kMaxReplayUpload) {
    result.replayFailure = "the replay is larger than the server takes";
    return result;
  }
  // A success ends the loop, so a second post follows only a failed first one.
  for (int attempt = 0; attempt < 2 && !result.replaySent; ++attempt) {
    const plat::HttpResult up = http.Post(ReplayUploadUrl(webBase, token), replay, "application/octet-stream");
    result.replaySent = up.ok();
    if (!up.ok()) result.replayFailure = "replay upload: " + up.message;
  }
  // Drops the message a failed first attempt left behind when the second succeeded.
  if (result.replaySent) result.replayFailure.clear();
  return result;
}

}  // namespace brinwick
