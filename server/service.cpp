// The score service: the version query with its token, the submission and the pages.
#include "service.h"

#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include "online/score_code.h"
#include "pages.h"

namespace scores {

namespace {

constexpr const char* kScript = "/cgi/version.pl";

Response Text(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body) + "\n";
  return r;
}

Response Html(std::string body) {
  Response r;
  r.contentType = "text/html; charset=utf-8";
  r.body = std::move(body);
  return r;
}

// The query's items in order: "key" or "key=value", not decoded (the game sends neither
// escapes nor spaces).
struct Query {
  std::map<std::string, std::string> items;
  bool duplicate = false;
  bool Has(const std::string& key) const { return items.count(key) != 0; }
  std::string Get(const std::string& key) const {
    auto it = items.find(key);
    return it == items.end() ? std::string() : it->second;
  }
};

Query ParseQuery(const std::string& query) {
  Query q;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(start, end - start);
    if (!item.empty()) {
      const size_t eq = item.find('=');
      const std::string key = item.substr(0, eq);
      const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
      if (!q.items.emplace(key, value).second) q.duplicate = true;
    }
    start = end + 1;
  }
  return q;
}

// Whether `query` asks for the world page (and nothing else that Handle would refuse).
bool AsksWorldPage(const Query& q) {
  return q.Get("prg") == brinwick::ProgramId && !q.duplicate && q.Has("show") && !q.Has("version") && !q.Has("hs") &&
         (!q.Has("type") || q.Get("type") == "0");
}

// Whether a world-page query asks for the proven entries only (`fallback` without a `proven`
// key).
bool ProvenOnly(const Query& q, bool fallback) { return q.Has("proven") ? q.Get("proven") != "0" : fallback; }

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The world page, or 304 when the client holds these very bytes.
Response PageAnswer(const Page& page, const Request& request) {
  Response r;
  r.contentType = "text/html; charset=utf-8";
  // Current as long as no score comes in: a client asks again each time, and gets 304 while
  // its copy is the page.
  r.headers = {{"ETag", page.etag}, {"Cache-Control", "no-cache"}};
  if (!request.ifNoneMatch.empty() && MatchesEntityTag(request.ifNoneMatch, page.etag)) {
    r.status = 304;
    return r;
  }
  r.body = page.body;
  return r;
}

}  // namespace

std::string NewToken() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard<std::mutex> lock(mutex);
  std::string token;
  for (int i = 0; i < 20; ++i) token += brinwick::CodeTable[device() % 32];
  return token;
}

Service::Service(Store& store, ServiceOptions options, Clock clock)
    : store_(store), options_(options), clock_(std::move(clock)) {}

bool Service::NeedsDatabase(const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  return path == kScript || path == "/cgi/replay" || path == "/scores.json" || path.rfind("/replay/", 0) == 0;
}

Response Service::Handle(const Request& request) {
  const size_t mark = request.target.find('?');
  const std::string path = request.target.substr(0, mark);
  const std::string query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
  if (Response r; HandleReplays(request, path, query, &r)) return r;
  if (request.method != "GET" && request.method != "HEAD") return Text(405, "only GET is served");
  if (path == "/") return Html(HomePage());
  if (path != kScript) return Text(404, "not found");

  const Query q = ParseQuery(query);
  if (q.Get("prg") != brinwick::ProgramId) return Text(404, "unknown program");
  if (q.duplicate) return Text(400, "a query key given twice");
  const int asks = q.Has("version") + q.Has("hs") + q.Has("show");
  if (asks != 1) return Text(400, "ask for one of version, hs, show");
  if (q.Has("version")) return Version(request.client);
  if (q.Has("hs")) {
    if (!q.Has("inf")) return Text(400, "no record");
    return Submit(q.Get("inf"), request.client);
  }
  if (q.Has("type") && q.Get("type") != "0") return Text(404, "unknown table");
  return WorldPage(request, ProvenOnly(q, options_.provenOnlyDefault));
}

std::optional<Response> Service::FromMemory(const Request& request) {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  const size_t mark = request.target.find('?');
  if (mark == std::string::npos || request.target.compare(0, mark, kScript) != 0) return std::nullopt;
  const Query q = ParseQuery(request.target.substr(mark + 1));
  if (!AsksWorldPage(q)) return std::nullopt;
  const std::shared_ptr<const Page> page = PageFor(ProvenOnly(q, options_.provenOnlyDefault)).Current(SteadyMs());
  if (!page) return std::nullopt;
  return PageAnswer(*page, request);
}

bool Service::TakeTokenSlot(const std::string& client, int64_t now) {
  if (options_.tokensPerMinute <= 0) return true;
  std::lock_guard<std::mutex> lock(rateMutex_);
  auto forget = [now](std::deque<int64_t>& times) {
    while (!times.empty() && times.front() <= now - 60) times.pop_front();
  };
  // Now and then the quiet clients go, so that the map holds about a minute's clients.
  if (++queries_ % 256 == 0) {
    for (auto it = issued_.begin(); it != issued_.end();) {
      forget(it->second);
      it = it->second.empty() ? issued_.erase(it) : std::next(it);
    }
  }
  std::deque<int64_t>& times = issued_[client];
  forget(times);
  if (static_cast<int>(times.size()) >= options_.tokensPerMinute) return false;
  times.push_back(now);
  return true;
}

Response Service::Version(const std::string& client) {
  const int64_t now = clock_();
  if (!TakeTokenSlot(client, now)) return Text(429, "too many version queries; try again in a minute");
  const std::string token = NewToken();
  if (!store_.AddToken(token, now)) return Text(503, "cannot issue a token now");
  // The game takes the fifth field; the others tell what answered.
  return Text(200, std::string(brinwick::ProgramId) + "|1.0|scores|0|" + token + "|ok");
}

Response Service::Submit(const std::string& inf, const std::string& client) {
  const Checked c = CheckRecord(inf);
  if (c.verdict == Verdict::Malformed) return Text(400, c.reason);
  if (c.verdict == Verdict::Forbidden) return Text(403, c.reason);
  Entry entry = c.entry;
  const int64_t now = clock_();
  entry.when = now;

  // The game repeats both its requests when an answer was lost, so a repeat comes with a new
  // token: it is known by its client and its fields instead.
  std::string key = client;
  for (const std::string* part : {&entry.name, &entry.add}) key += '\0' + std::to_string(part->size()) + ':' + *part;
  key += '\0' + std::to_string(entry.score);
  {
    std::lock_guard<std::mutex> lock(repeatMutex_);
    while (!storedOrder_.empty() &&
           (storedOrder_.front().first <= now - kRepeatWindow || storedOrder_.size() > kRepeatMemory)) {
      auto it = stored_.find(storedOrder_.front().second);
      if (it != stored_.end() && it->second == storedOrder_.front().first) stored_.erase(it);
      storedOrder_.pop_front();
    }
    if (auto it = stored_.find(key); it != stored_.end() && it->second > now - kRepeatWindow)
      return Text(200, "stored");
    // The same record while its first copy is still being stored: neither stored nor refused.
    if (storing_.count(key) != 0) return Text(503, "the same record is being stored; try again");
    storing_.insert(key);
  }
  const Store::Stored result = store_.StoreEntry(c.token, now, entry);
  {
    std::lock_guard<std::mutex> lock(repeatMutex_);
    storing_.erase(key);
    if (result == Store::Stored::Yes) {
      page_.Changed();
      provenPage_.Changed();
      stored_[key] = now;
      storedOrder_.emplace_back(now, key);
    }
  }
  switch (result) {
    case Store::Stored::Yes: return Text(200, "stored");
    case Store::Stored::TokenRefused: return Text(403, "token unknown, used or expired");
    case Store::Stored::Failed: break;
  }
  return Text(503, "cannot store now");
}

Response Service::WorldPage(const Request& request, bool provenOnly) {
  PageCache& cache = PageFor(provenOnly);
  if (const std::shared_ptr<const Page> page = cache.Current(SteadyMs())) return PageAnswer(*page, request);
  // Taken before the read: a change made while it runs leaves the page to be read again.
  const uint64_t generation = cache.generation();
  const int64_t readMs = SteadyMs();
  const std::optional<std::vector<Entry>> top = prover_ ? store_.TopEntries(100, provenOnly) : store_.Top(100);
  if (!top) return Text(503, "cannot read the table now");
  const WorldPageView view = prover_ ? WorldPageView{true, provenOnly} : WorldPageView{};
  return PageAnswer(*cache.Put(generation, readMs, *top, view), request);
}

}  // namespace scores
