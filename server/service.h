// The score service: what each request to the server gets, apart from the HTTP transport, so
// that tests can drive it directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "store.h"

namespace scores {

struct Request {
  std::string method;
  // The path and the raw query as sent ("/cgi/version.pl?version&prg=Brinwick").
  std::string target;
  // The client's address, for the token rate.
  std::string client;
};

struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

struct ServiceOptions {
  // Most version queries one client address may make in any 60 seconds; 0 for no limit.
  int tokensPerMinute = 30;
};

class Service {
 public:
  using Clock = std::function<int64_t()>;  // seconds since 1970
  Service(Store& store, ServiceOptions options, Clock clock);

  // Thread-safe: the server calls it from its request threads.
  Response Handle(const Request& request);

 private:
  Response Version(const std::string& client);
  Response Submit(const std::string& inf);
  Response WorldPage();
  bool TakeTokenSlot(const std::string& client, int64_t now);

  Store& store_;
  ServiceOptions options_;
  Clock clock_;
  std::mutex rateMutex_;
  std::map<std::string, std::deque<int64_t>> issued_;
  uint64_t queries_ = 0;
};

// A fresh token: 20 characters of the code table from the system's random source.
std::string NewToken();

}  // namespace scores
