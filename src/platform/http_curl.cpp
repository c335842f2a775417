// The HTTP client on libcurl: one easy handle per request, no redirects, plain HTTP, limits.
// libcurl itself is loaded at the first request (platform/curl_library.h).
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <type_traits>

#include "platform/curl_library.h"

namespace plat {

// Runs blocking HTTP requests through libcurl functions looked up at run time. CreateCurlHttp
// hands out a LazyCurlHttp, whose first request builds a CurlHttp on the process-wide function
// table; Get and Post then meet in Perform. During easy_perform libcurl calls back into OpenSocket
// and Collect, which share a Transfer on Perform's stack and leave flags there when they stop the
// request. Perform reads those flags before libcurl's own code when it picks the HttpError. A
// failed load is kept as text in the table and surfaces later as NoConnection.
CurlLibrary::CurlLibrary(const char* soname) {
  // Its symbols stay its own: nothing else in the process looks them up.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its text when read and may return null, so it is called once and tested.
    const char* why = dlerror();
    error_ = std::string("cannot load ") + soname + (why ? std::string(": ") + why : std::string());
    return;
  }
  bool missing = false;
  // Looks up one symbol and casts it to the pointer's own type. Later lookups still run after a
  // failure, but error_ keeps the name of the first missing symbol.
  const auto find = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
    if (fn == nullptr && !missing) {
      missing = true;
      error_ = std::string(soname) + " has no " + name;
    }
  };
  CURLcode (*global_init)(long) = nullptr;
  find(global_init, "curl_global_init");
  find(easy_init, "curl_easy_init");
  find(easy_setopt, "curl_easy_setopt");
  find(easy_perform, "curl_easy_perform");
  find(easy_getinfo, "curl_easy_getinfo");
  find(easy_cleanup, "curl_easy_cleanup");
  find(easy_strerror, "curl_easy_strerror");
  find(slist_append, "curl_slist_append");
  find(slist_free_all, "curl_slist_free_all");
  // The missing test must come first: global_init may itself be null, and the short circuit keeps
  // it from being called.
  if (!missing && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    missing = true;
    error_ = std::string(soname) + " did not start (curl_global_init)";
  }
  if (missing) {
    // Nothing half-found is called, and a library that is not libcurl is let go.
    dlclose(handle);
    // After dlclose these would point into unmapped code, so they go back to null.
    easy_init = nullptr;
    easy_setopt = nullptr;
    easy_perform = nullptr;
    easy_getinfo = nullptr;
    easy_cleanup = nullptr;
    easy_strerror = nullptr;
    slist_append = nullptr;
    slist_free_all = nullptr;
  }
}

const CurlLibrary& CurlLibrary::Default() {
  // Made once, by whichever thread asks first; the others wait for it.
  static const CurlLibrary* library = new CurlLibrary("libcurl.so.4");
  return *library;
}

namespace {

// What one request shares with its callbacks. The two result flags keep the reason a callback
// stopped the transfer, which libcurl's return code would not tell.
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
  // The block is refused whole and earlier ones are kept. With a limit of 65536 and 65000 bytes
  // held, 536 more still fit, while 1000 more would make 66000 and end the transfer.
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

// libcurl calls this with the resolved address before connecting, so a host name that resolves
// elsewhere is caught as well as a literal address.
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
  CurlHttp(const CurlLibrary& curl, const HttpLimits& limits, bool loopbackOnly)
      : api_(curl), limits_(limits), loopbackOnly_(loopbackOnly) {}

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
    if (!api_.ok()) {
      r.error = HttpError::NoConnection;
      r.message = "no HTTP client: " + api_.error();
      return r;
    }
    CURL* curl = api_.easy_init();
    if (curl == nullptr) {
      r.error = HttpError::NoConnection;
      r.message = "no HTTP client";
      return r;
    }
    Transfer t;
    t.maxBody = limits_.maxBody;
    t.loopbackOnly = loopbackOnly_;
    char error[CURL_ERROR_SIZE] = {};
    // libcurl does not copy this list, so it must live until easy_perform has returned and is
    // freed after that.
    curl_slist* headers = api_.slist_append(nullptr, "Accept: text/html, */*");
    api_.easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (body == nullptr) {
      api_.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      // The length is set, so libcurl sends Content-Length and no chunks; no "Expect:
      // 100-continue" round trip either.
      headers = api_.slist_append(headers, ("Content-Type: " + contentType).c_str());
      headers = api_.slist_append(headers, "Expect:");
      api_.easy_setopt(curl, CURLOPT_POST, 1L);
      // libcurl keeps only the pointer; the caller's string must stay unchanged until easy_perform
      // returns. The explicit size lets the body contain zero bytes.
      api_.easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
      api_.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    api_.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    api_.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api_.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectMs));
    api_.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalMs));
    // Signals would be the process's; the threaded resolver keeps the lookup within the limit.
    api_.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api_.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Stops early when the server announces too large a length; Collect covers answers that
    // announce none.
    api_.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBody));
    api_.easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    api_.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    api_.easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    api_.easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
    api_.easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // A proxy from the environment would take a loopback-only client elsewhere.
    if (loopbackOnly_) api_.easy_setopt(curl, CURLOPT_PROXY, "");
    // Blocks here, with Collect and OpenSocket running inside the call. The status must be read
    // before easy_cleanup destroys the handle.
    const CURLcode code = api_.easy_perform(curl);
    api_.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    api_.slist_free_all(headers);
    api_.easy_cleanup(curl);

    r.body = std::move(t.body);
    // The buffer holds the more specific text when libcurl filled it; otherwise the general text
    // for the code is used. Success clears it below.
    r.message = error[0] != '\0' ? error : api_.easy_strerror(code);
    // The flags go first because a refused socket or a short write reaches libcurl as a general
    // failure, which the later branches would report as NoConnection.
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
      // The transfer itself worked, so the body stays in the result. A 301 lands here too, as
      // "status 301".
      r.error = HttpError::Status;
      r.message = "status " + std::to_string(r.status);
    } else {
      r.message.clear();
    }
    return r;
  }

  // Held by reference: the library must outlive this client.
  const CurlLibrary& api_;
  HttpLimits limits_;
  bool loopbackOnly_;
};

}  // namespace

std::unique_ptr<Http> CreateCurlHttpOn(const CurlLibrary& library, const HttpLimits& limits, bool loopbackOnly) {
  return std::make_unique<CurlHttp>(library, limits, loopbackOnly);
}

namespace {

// The client of the process's libcurl, which it loads at its first request.
class LazyCurlHttp final : public Http {
 public:
  LazyCurlHttp(const HttpLimits& limits, bool loopbackOnly) : limits_(limits), loopbackOnly_(loopbackOnly) {}
  HttpResult Get(const std::string& url) override { return Client().Get(url); }
  HttpResult Post(const std::string& url, const std::string& body, const std::string& contentType) override {
    return Client().Post(url, body, contentType);
  }

 private:
  Http& Client() {
    // Built once and reused. Nothing guards client_, which relies on requests coming from one
    // thread.
    if (!client_) client_ = CreateCurlHttpOn(CurlLibrary::Default(), limits_, loopbackOnly_);
    return *client_;
  }

  HttpLimits limits_;
  bool loopbackOnly_;
  std::unique_ptr<Http> client_;
};

}  // namespace

// Touches no library, so creating a client cannot fail for want of libcurl.
std::unique_ptr<Http> CreateCurlHttp(const HttpLimits& limits, bool loopbackOnly) {
  return std::make_unique<LazyCurlHttp>(limits, loopbackOnly);
}

}  // namespace plat
