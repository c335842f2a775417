// Fuzz target for the score service's handling of a request: the first byte picks the method,
// the second what the store answers, the rest is the request target (path and raw query). Every
// answer must be one of the service's statuses; an entry goes to the store only for a record
// the checks accept, and "stored" is answered only when the store stored it; a token is
// answered only when the store took it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/score_code.h"
#include "online/web_scores.h"
#include "record.h"
#include "service.h"
#include "store.h"

namespace {

class ScriptedStore : public scores::Store {
 public:
  ScriptedStore(bool takeTokens, Stored outcome) : takeTokens_(takeTokens), outcome_(outcome) {}
  bool AddToken(const std::string& token, int64_t) override {
    tokens.push_back(token);
    return takeTokens_;
  }
  Stored StoreEntry(const std::string& token, int64_t, const scores::Entry& e) override {
    ++stores;
    lastToken = token;
    last = e;
    return outcome_;
  }
  std::optional<std::vector<scores::Entry>> Top(int) override {
    return std::vector<scores::Entry>{{"Ace", 5, "<i>&\"'", 0}, {"", -1, "", 1}};
  }
  int64_t EntryCount() override { return 2; }

  std::vector<std::string> tokens;
  int stores = 0;
  std::string lastToken;
  scores::Entry last;

 private:
  bool takeTokens_;
  Stored outcome_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const char* const kMethods[] = {"GET", "HEAD", "POST", "DELETE"};
  const std::string method = kMethods[data[0] % 4];
  const bool takeTokens = (data[1] & 4) == 0;
  const auto outcome = static_cast<scores::Store::Stored>(data[1] % 3);
  const std::string target(reinterpret_cast<const char*>(data + 2), size - 2);

  ScriptedStore store(takeTokens, outcome);
  scores::Service service(store, scores::ServiceOptions{30}, [] { return int64_t{1800000000}; });
  const scores::Response r = service.Handle({method, target, "10.0.0.1"});

  switch (r.status) {
    case 200:
    case 400:
    case 403:
    case 404:
    case 405:
    case 503: break;
    default: __builtin_trap();
  }
  // POST is taken for the replay upload alone, which this service without a prover answers 404.
  const bool upload = method == "POST" && target.substr(0, target.find('?')) == "/cgi/replay";
  if (method != "GET" && method != "HEAD" && r.status != (upload ? 404 : 405)) __builtin_trap();
  if (store.tokens.size() > 1 || store.stores > 1 || (store.tokens.size() + store.stores) > 1) __builtin_trap();
  if (r.body.find("<i>") != std::string::npos) __builtin_trap();

  if (!store.tokens.empty()) {
    const std::string& token = store.tokens[0];
    if (token.size() != 20 || token.find_first_not_of(brinwick::CodeTable) != std::string::npos) __builtin_trap();
    if (takeTokens) {
      std::string body = r.body;
      if (!body.empty() && body.back() == '\n') body.pop_back();
      if (r.status != 200 || brinwick::FifthField(body) != token) __builtin_trap();
    } else if (r.status != 503) {
      __builtin_trap();
    }
  }
  if (store.stores == 1) {
    // The entry came from a record the checks accept, sent in the target as the game encodes it.
    const std::string inf = brinwick::EncodeScoreRecord(
        brinwick::BuildScoreRecord(store.last.name, store.last.score, store.lastToken, store.last.add));
    if (target.find("inf=" + inf) == std::string::npos) __builtin_trap();
    const scores::Checked c = scores::CheckRecord(inf);
    if (c.verdict != scores::Verdict::Accept || c.token != store.lastToken) __builtin_trap();
    const int expected[] = {200, 403, 503};
    if (r.status != expected[static_cast<int>(outcome)]) __builtin_trap();
    if ((r.status == 200) != (r.body == "stored\n")) __builtin_trap();
  } else if (r.body == "stored\n") {
    __builtin_trap();
  }
  return 0;
}
