// Fuzz target for the version answer as the game reads it: the input up to its first zero byte
// is the answer body, the rest the player's setting. The fifth field must be what splitting the
// answer at "|" gives (empty below five "|"), and the record the game then sends must read back
// on the server to exactly the name, score, token and setting it was built from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/web_address.h"
#include "online/web_scores.h"
#include "platform/http.h"
#include "record.h"

namespace {

constexpr const char* kBase = "http://127.0.0.1:1";

// Answers the version query with the fuzzed body and the submission with 200; keeps the URLs.
class AnswerHttp : public plat::Http {
 public:
  explicit AnswerHttp(std::string body) : body_(std::move(body)) {}
  plat::HttpResult Get(const std::string& url) override {
    urls.push_back(url);
    plat::HttpResult r;
    r.status = 200;
    if (urls.size() == 1) r.body = body_;
    return r;
  }
  std::vector<std::string> urls;

 private:
  std::string body_;
};

std::string Without(std::string_view text, char drop) {
  std::string out;
  for (char c : text)
    if (c != drop) out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string answer(input.substr(0, zero));
  const std::string add(zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1));

  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t bar = answer.find('|', start);
    fields.push_back(std::string_view(answer).substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  const std::string p = brinwick::FifthField(answer);
  const std::string expected = fields.size() >= 6 ? std::string(fields[4]) : std::string();
  if (p != expected) __builtin_trap();

  const int32_t score = static_cast<int32_t>(static_cast<uint32_t>(size) * 2654435761u);
  AnswerHttp http(answer);
  const brinwick::SubmitResult sent = brinwick::SubmitScore(http, kBase, "Pilot", score, add);
  if (!sent.sent || http.urls.size() != 2 || http.urls[0] != brinwick::VersionQueryUrl(kBase)) __builtin_trap();
  const std::string prefix = brinwick::SubmissionUrl(kBase, "");
  if (http.urls[1].compare(0, prefix.size(), prefix) != 0) __builtin_trap();
  const std::string inf = http.urls[1].substr(prefix.size());

  const scores::Checked c = scores::CheckRecord(inf);
  const std::string setting = Without(add, '|');
  const bool fits = inf.size() <= scores::kMaxEncoded && setting.size() <= scores::kMaxAdd;
  if (!fits) {
    if (c.verdict == scores::Verdict::Accept) __builtin_trap();
  } else if (p.empty()) {
    if (c.verdict != scores::Verdict::Forbidden) __builtin_trap();
  } else if (c.verdict != scores::Verdict::Accept || c.entry.name != "Pilot" || c.entry.score != score ||
             c.entry.add != setting || c.token != p) {
    __builtin_trap();
  }
  return 0;
}
