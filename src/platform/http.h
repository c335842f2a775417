// The HTTP client service: a blocking GET of a whole address, with time and size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Defaults are the program's: a dead or slow server costs the player at most ten seconds.
struct HttpLimits {
  // Until the connection stands, in milliseconds.
  uint32_t connectMs = 5000;
  // The whole request, name lookup included, in milliseconds.
  uint32_t totalMs = 10000;
  // The largest answer body taken, in bytes; a larger one is a failure.
  size_t maxBody = 64 * 1024;
};

enum class HttpError {
  None,
  BadAddress,    // not a plain http:// address, or one the client may not reach
  NoConnection,  // host not found, refused, reset, closed without an answer
  Timeout,       // a time limit ran out
  Status,        // answered, but not with a 2xx status (redirects are not followed)
  TooLarge,      // the body passed HttpLimits::maxBody
};

struct HttpResult {
  HttpError error = HttpError::None;
  // The HTTP status when one arrived, else 0.
  long status = 0;
  // The answer body (also kept for a non-2xx answer, within the size limit).
  std::string body;
  // A short description of a failure, for logs.
  std::string message;
  bool ok() const { return error == HttpError::None; }
};

// Owned by the backend; called on the program thread only. Get sends "Accept: text/html, */*",
// follows no redirect, speaks plain HTTP only and blocks until the answer or a limit.
class Http {
 public:
  virtual ~Http() = default;
  virtual HttpResult Get(const std::string& url) = 0;
  // A POST of `body` (with its Content-Length, never chunked) under the same limits and rules.
  // A client that cannot post answers BadAddress.
  virtual HttpResult Post(const std::string& url, const std::string& body, const std::string& contentType) {
    (void)url, (void)body, (void)contentType;
    HttpResult r;
    r.error = HttpError::BadAddress;
    r.message = "this client cannot post";
    return r;
  }
};

// The libcurl client both backends use; libcurl is loaded at the first request, and when it
// cannot be, every request fails as NoConnection with the reason. With `loopbackOnly` it
// connects to loopback addresses only (127.0.0.0/8, ::1), and any other address fails as
// BadAddress: the headless twin never leaves the machine.
std::unique_ptr<Http> CreateCurlHttp(const HttpLimits& limits = {}, bool loopbackOnly = false);

}  // namespace plat
