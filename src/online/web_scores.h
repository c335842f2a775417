// WebScores: the version query, the score record, its encoding and the submission of an entered
// high score.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {
class Http;
}

namespace brinwick {

// The text between the fourth and the fifth "|" of a version answer; empty when the answer
// holds fewer than five "|".
std::string FifthField(std::string_view answer);

// The record before encoding: "type=0|name=N|score=S|key=K|p=P|add=A|z=" and as many "0" as
// make its length a multiple of 5. Every "|" is dropped from the name and from `add` first, so
// that neither can add a field of its own.
std::string BuildScoreRecord(std::string_view name, int32_t score, std::string_view p, std::string_view add);

// The record's bytes as five-bit groups, most significant bit first, each written as one
// character of CodeTable; zero bits go in front when the bit count is not a multiple of 5.
// n bytes of a padded record give 8n/5 characters.
std::string EncodeScoreRecord(std::string_view record);

struct SubmitResult {
  // True when both requests were answered with a 2xx status.
  bool sent = false;
  // What went wrong, for the log; empty when sent.
  std::string failure;
  // The replay's upload after a stored record: tried, taken (a 2xx answer), and what went wrong
  // for the log. It never changes `sent`.
  bool replayTried = false;
  bool replaySent = false;
  std::string replayFailure;
};

// The most bytes of a replay the server takes.
inline constexpr size_t kMaxReplayUpload = 256 * 1024;

// The upload of the replay of the game whose record the token `p` stored.
std::string ReplayUploadUrl(const std::string& webBase, std::string_view p);

// The version query, then the submission of the encoded record, on `webBase` (see
// common/web_address.h). Blocks for both requests, each within the client's time limits. Any
// failure of either request (no connection, time limit, a status that is not 2xx) is a failure
// of the whole: the caller offers a retry, which repeats both requests.
// Once the record is stored, a `replay` that is not empty (the game's replay file, at most
// kMaxReplayUpload bytes; a larger one is not sent) is posted to ReplayUploadUrl with the same
// token, and posted once more when that fails; how that went is told apart from `sent`.
SubmitResult SubmitScore(plat::Http& http, const std::string& webBase, std::string_view name, int32_t score,
                         std::string_view playerName, const std::string& replay = std::string());

}  // namespace brinwick
