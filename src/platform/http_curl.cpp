// The HTTP client on libcurl: one easy handle per request, no redirects, plain HTTP, limits.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>

#include "platform/http.h"

namespace plat {

namespace {

struct Transfer {
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  bool loopbackOnly = false;
  bool offLoopback = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->maxBody) {
    t->tooLarge = true;
    return 0;  // any count other than n ends the transfer
  }
  t->body.append(data, n);
  return n;
}

bool IsLoopback(const curl_sockaddr& a) {
  if (a.family == AF_INET) {
    sockaddr_in in;
    std::memcpy(&in, &a.addr, sizeof in);
    return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
  }
  if (a.family == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, &a.addr, sizeof in6);
    return IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr) != 0;
  }
  return false;
}

curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  if (t->loopbackOnly && !IsLoopback(*address)) {
    t->offLoopback = true;
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype, address->protocol);
}

class CurlHttp final : public Http {
 public:
  CurlHttp(const HttpLimits& limits, bool loopbackOnly) : limits_(limits), loopbackOnly_(loopbackOnly) {}

  HttpResult Get(const std::string& url) override { return Perform(url, nullptr, {}); }
  HttpResult Post(const std::string& url, const std::string& body, const std::string& contentType) override {
    return Perform(url, &body, contentType);
  }

 private:
  // A GET, or a POST of `*body` when given.
  HttpResult Perform(const std::string& url, const std::string* body, const std::string& contentType) {
    HttpResult r;
    if (url.rfind("http://", 0) != 0) {
      r.error = HttpError::BadAddress;
      r.message = "not a plain http:// address";
      return r;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
      r.error = HttpError::NoConnection;
      r.message = "no HTTP client";
      return r;
    }
    Transfer t;
    t.maxBody = limits_.maxBody;
    t.loopbackOnly = loopbackOnly_;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html, */*");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (body == nullptr) {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      // The length is set, so libcurl sends Content-Length and no chunks; no "Expect:
      // 100-continue" round trip either.
      headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
      headers = curl_slist_append(headers, "Expect:");
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalMs));
    // Signals would be the process's; the threaded resolver keeps the lookup within the limit.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // A proxy from the environment would take a loopback-only client elsewhere.
    if (loopbackOnly_) curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    r.body = std::move(t.body);
    r.message = error[0] != '\0' ? error : curl_easy_strerror(code);
    if (t.offLoopback) {
      r.error = HttpError::BadAddress;
      r.message = "not a loopback address";
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = HttpError::TooLarge;
      r.message = "answer larger than " + std::to_string(limits_.maxBody) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      r.error = HttpError::Timeout;
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
      r.error = HttpError::BadAddress;
    } else if (code != CURLE_OK) {
      r.error = HttpError::NoConnection;
    } else if (r.status < 200 || r.status > 299) {
      r.error = HttpError::Status;
      r.message = "status " + std::to_string(r.status);
    } else {
      r.message.clear();
    }
    return r;
  }

  HttpLimits limits_;
  bool loopbackOnly_;
};

}  // namespace

std::unique_ptr<Http> CreateCurlHttp(const HttpLimits& limits, bool loopbackOnly) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return std::make_unique<CurlHttp>(limits, loopbackOnly);
}

}  // namespace plat
