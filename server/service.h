// The score service: what each request to the server gets, apart from the HTTP transport, so
// that tests can drive it directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "page_cache.h"
#include "store.h"

namespace scores {

struct Request {
  std::string method;
  // The path and the raw query as sent ("/cgi/version.pl?version&prg=Brinwick").
  std::string target;
  // The client's address, for the token rate.
  std::string client;
  // The body of a POST (a replay), whole.
  std::string body{};
  // The If-None-Match header, empty without one.
  std::string ifNoneMatch = {};
};

struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // Further header lines of the answer, name and value.
  std::vector<std::pair<std::string, std::string>> headers = {};
  // A body kept elsewhere for the server's life (sent without a copy, in place of `body`): the
  // browser page's files.
  const std::string* fixedBody = nullptr;
};

struct ServiceOptions {
  // Most version queries one client address may make in any 60 seconds; 0 for no limit.
  int tokensPerMinute = 30;
  // The world page shows only the entries proven by their replays unless asked for all.
  bool provenOnlyDefault = false;
};

class ReplayProver;

// How long a stored record is remembered with its client, in seconds: the same record from the
// same client within this time (a retry after a lost answer) is answered as stored again.
constexpr int64_t kRepeatWindow = 600;
// Most records remembered so; past it the oldest are forgotten first.
constexpr size_t kRepeatMemory = 65536;

class Service {
 public:
  using Clock = std::function<int64_t()>;  // seconds since 1970
  Service(Store& store, ServiceOptions options, Clock clock);

  // Thread-safe: the server calls it from its request threads.
  Response Handle(const Request& request);

  // Whether answering `target` may ask the database (and so may have to wait for it).
  static bool NeedsDatabase(const std::string& target);
  // The answer to `request` when it can be given from memory, with no wait on the database: the
  // world page while its copy is current. None otherwise (Handle answers it then).
  std::optional<Response> FromMemory(const Request& request);
  // How many times the world page has been made from the table.
  uint64_t pageRenders() const { return page_.renders() + provenPage_.renders(); }

  // Takes replay uploads to `prover` (service_replays.cpp); without one they are answered 404.
  void SetProver(ReplayProver* prover) { prover_ = prover; }

 private:
  Response Version(const std::string& client);
  Response Submit(const std::string& inf, const std::string& client);
  // The copy in memory of the page of all entries or of the proven ones.
  PageCache& PageFor(bool provenOnly) { return provenOnly ? provenPage_ : page_; }
  Response WorldPage(const Request& request, bool provenOnly);
  // The replays' requests (service_replays.cpp): the upload, /scores.json and the download of
  // a proven replay. False when `path` is none of them.
  bool HandleReplays(const Request& request, const std::string& path, const std::string& query, Response* out);
  Response ScoresJson(bool provenOnly);
  Response Download(const std::string& path);
  ReplayProver* prover_ = nullptr;
  bool TakeTokenSlot(const std::string& client, int64_t now);

  Store& store_;
  ServiceOptions options_;
  Clock clock_;
  std::mutex rateMutex_;
  std::map<std::string, std::deque<int64_t>> issued_;
  uint64_t queries_ = 0;

  // The records stored lately, by client and fields, with when; a key is in `storing_` while
  // its first submission is being stored.
  std::mutex repeatMutex_;
  std::map<std::string, int64_t> stored_;
  std::deque<std::pair<int64_t, std::string>> storedOrder_;
  std::set<std::string> storing_;

  PageCache page_;
  PageCache provenPage_;
};

// A fresh token: 20 characters of the code table from the system's random source.
std::string NewToken();

}  // namespace scores
