// The HTTP side on libmicrohttpd: the callbacks of the library, the per-address count, the
// watch that ends requests past their deadline, and the stop.
#include "http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <strings.h>
#include <thread>

#include "web_root.h"

namespace scores {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Timestamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The address of a socket address as text, an IPv4 address mapped into IPv6 as plain IPv4.
std::string PeerText(const sockaddr* a) {
  char buf[INET6_ADDRSTRLEN] = "";
  if (a == nullptr) return "unknown";
  if (a->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buf, sizeof buf);
  } else if (a->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, buf, sizeof buf);
    if (const auto n = ParseNetwork(buf)) return AddressText(*n);
  } else {
    return "unknown";
  }
  return buf;
}

Response Plain(int status, const char* text) {
  Response r;
  r.status = status;
  r.body = std::string(text) + "\n";
  return r;
}

}  // namespace

// One open connection, from its start to its close.
struct HttpFront::Connection {
  int fd = -1;
  std::string address;
  bool counted = false;  // in the count of its address
  // When its current request began to count against the deadline (its start or its last answer).
  std::atomic<int64_t> sinceMs{0};
  // Between the request's header and the end of its answer.
  std::atomic<bool> busy{false};
  bool cut = false;  // shut down by the server (under the registry's lock)
  // The stop's looks in a row that found it idle (under the registry's lock).
  int idleLooks = 0;
};

// One request, from its first line to the end of its answer.
struct HttpFront::Exchange {
  std::string target;  // as sent, query included
  std::string method;
  std::string client;
  bool seen = false;
  bool dispatched = false;  // given to the database's threads
  bool suspended = false;   // counted in State::suspended
  Connection* connection = nullptr;
  // Set by the database's side before it resumes the connection.
  std::atomic<bool> ready{false};
  Response answer;
  // A replay upload: its body as it arrives, counted in State::uploads until the end.
  bool upload = false;
  std::string body;
};

struct HttpFront::State {
  std::mutex mutex;
  std::set<Connection*> open;
  std::map<std::string, int> perAddress;
  std::atomic<bool> stopping{false};
  // Connections suspended while the database answers them, until their answer is queued.
  std::atomic<int> suspended{0};
  // Replay bodies being received.
  std::atomic<int> uploads{0};
  std::mutex watchMutex;
  std::condition_variable watchWake;
  bool watchEnd = false;
  std::thread watcher;
};

struct Callbacks {
  static HttpFront& Front(void* cls) { return *static_cast<HttpFront*>(cls); }

  static MHD_Result Accept(void* cls, const sockaddr* addr, socklen_t) {
    HttpFront& f = Front(cls);
    const std::string address = PeerText(addr);
    if (const auto n = ParseNetwork(address)) {
      for (const Network& t : f.options_.trustedProxies)
        if (t.Contains(*n)) return MHD_YES;
    }
    std::lock_guard<std::mutex> lock(f.state_->mutex);
    auto it = f.state_->perAddress.find(address);
    return it != f.state_->perAddress.end() && it->second >= f.options_.perAddress ? MHD_NO : MHD_YES;
  }

  static void Notify(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
    HttpFront& f = Front(cls);
    HttpFront::State& s = *f.state_;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* c = new HttpFront::Connection;
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      c->fd = fd ? fd->connect_fd : -1;
      c->address = PeerText(peer ? peer->client_addr : nullptr);
      c->sinceMs = NowMs();
      bool trusted = false;
      if (const auto n = ParseNetwork(c->address))
        for (const Network& t : f.options_.trustedProxies) trusted = trusted || t.Contains(*n);
      std::lock_guard<std::mutex> lock(s.mutex);
      if (!trusted) {
        ++s.perAddress[c->address];
        c->counted = true;
      }
      s.open.insert(c);
      *context = c;
      return;
    }
    auto* c = static_cast<HttpFront::Connection*>(*context);
    if (c == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.open.erase(c);
      if (c->counted && --s.perAddress[c->address] <= 0) s.perAddress.erase(c->address);
    }
    *context = nullptr;
    delete c;
  }

  // Called with the raw request target before the header is read: the request's own state.
  static void* Begin(void*, const char* uri, MHD_Connection*) {
    auto* e = new HttpFront::Exchange;
    e->target = uri ? uri : "";
    return e;
  }

  static void Completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    auto* e = static_cast<HttpFront::Exchange*>(*context);
    if (e == nullptr) return;
    if (e->suspended) --Front(cls).state_->suspended;  // resumed and found closed
    if (e->upload) --Front(cls).state_->uploads;
    if (e->connection != nullptr) {
      e->connection->sinceMs = NowMs();
      e->connection->busy = false;
    }
    *context = nullptr;
    delete e;
  }

  // Leaves every byte as sent: the service reads the raw target itself.
  static size_t Unescape(void*, MHD_Connection*, char* s) { return std::strlen(s); }

  struct HeaderScan {
    std::vector<std::string> forwardedFor;
    bool body = false;
    bool chunked = false;
    int lengths = 0;
    std::string length;
  };
  static MHD_Result ScanHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto& scan = *static_cast<HeaderScan*>(cls);
    if (key == nullptr) return MHD_YES;
    if (strcasecmp(key, "X-Forwarded-For") == 0) scan.forwardedFor.push_back(value ? value : "");
    if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) scan.body = scan.chunked = true;
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
      ++scan.lengths;
      scan.length = value ? value : "";
    }
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0 && (value == nullptr || std::strcmp(value, "0") != 0))
      scan.body = true;
    return MHD_YES;
  }

  static MHD_Result Send(HttpFront& f, MHD_Connection* connection, const HttpFront::Exchange& e, const Response& r,
                         bool close) {
    MHD_Response* response =
        r.fixedBody
            ? MHD_create_response_from_buffer(r.fixedBody->size(), const_cast<char*>(r.fixedBody->data()),
                                              MHD_RESPMEM_PERSISTENT)
            : MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
    for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    if (r.status == 405) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    if (close || f.state_->stopping) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    MHD_destroy_response(response);
    if (f.options_.logRequests) {
      std::printf("%s %s %s %s %d %zu\n", Timestamp().c_str(), LogText(e.client).c_str(), LogText(e.method).c_str(),
                  LogText(e.target).c_str(), r.status, r.fixedBody ? r.fixedBody->size() : r.body.size());
      std::fflush(stdout);
    }
    return queued;
  }

  static MHD_Result Handle(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                           const char* upload_data, size_t* uploadSize, void** context) {
    HttpFront& f = Front(cls);
    auto* e = static_cast<HttpFront::Exchange*>(*context);
    if (e == nullptr) return MHD_NO;
    if (e->seen) {
      if (e->ready) {
        if (e->suspended) --f.state_->suspended;
        e->suspended = false;
        return Send(f, connection, *e, e->answer, false);
      }
      if (*uploadSize != 0) {
        // Only a replay upload's body is read (others are answered before it); the library
        // holds it to its Content-Length, checked against the limit already.
        if (e->upload && e->body.size() + *uploadSize <= f.options_.uploadBytes)
          e->body.append(upload_data, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
      }
      if (e->dispatched) return MHD_YES;
      // The header is complete and there is no body: the answer now. (Queued on the first call,
      // the library would take it as an early answer and close the connection after it.)
      const Request request{e->method, e->target, e->client, std::move(e->body)};
      if (f.options_.web != nullptr && f.options_.web->Serves(e->target)) {
        const char* accept = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Accept-Encoding");
        const char* tag = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "If-None-Match");
        return Send(f, connection, *e, f.options_.web->Answer(e->target, accept ? accept : "", tag ? tag : ""), false);
      }
      if (!Service::NeedsDatabase(e->target)) return Send(f, connection, *e, f.service_.Handle(request), false);
      // The event loop goes on with other connections while the database answers this one.
      e->dispatched = true;
      ++f.state_->suspended;
      e->suspended = true;
      MHD_suspend_connection(connection);
      Service& service = f.service_;
      f.database_.Run([&service, request] { return service.Handle(request); },
                      [e, connection](Response r) {
                        e->answer = std::move(r);
                        e->ready = true;
                        MHD_resume_connection(connection);
                      });
      return MHD_YES;
    }
    e->seen = true;
    e->method = method ? method : "";
    if (const MHD_ConnectionInfo* i = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)) {
      e->connection = static_cast<HttpFront::Connection*>(i->socket_context);
      if (e->connection) e->connection->busy = true;
    }
    HeaderScan scan;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &ScanHeader, &scan);
    const std::string peer = e->connection ? e->connection->address : "unknown";
    e->client = ClientAddress(peer, scan.forwardedFor, f.options_.trustedProxies);

    const MHD_ConnectionInfo* size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (size != nullptr && size->header_size > static_cast<size_t>(f.options_.headerBytes))
      return Send(f, connection, *e, Plain(431, "request header too large"), true);
    // A replay upload: a body of a stated length within the limits, and not too many at once.
    if (e->method == "POST" && e->target.substr(0, e->target.find('?')) == "/cgi/replay") {
      char* end = nullptr;
      const unsigned long long length = std::strtoull(scan.length.c_str(), &end, 10);
      if (scan.chunked) return Send(f, connection, *e, Plain(411, "a chunked body is refused: send Content-Length"), true);
      if (scan.lengths != 1 || scan.length.empty() || *end != '\0' || scan.length[0] < '0' || scan.length[0] > '9')
        return Send(f, connection, *e, Plain(411, "a replay needs its Content-Length"), true);
      if (length > f.options_.uploadBytes)
        return Send(f, connection, *e, Plain(413, "a replay of more than 256 KiB is not taken"), true);
      if (++f.state_->uploads > f.options_.uploadsAtOnce) {
        --f.state_->uploads;
        return Send(f, connection, *e, Plain(503, "too many replays arriving at once; try later"), true);
      }
      e->upload = true;
      e->body.reserve(static_cast<size_t>(length));
      return MHD_YES;
    }
    // Answered at once, before any of the body is read; the connection closes after it.
    if (e->method != "GET" && e->method != "HEAD")
      return Send(f, connection, *e, f.service_.Handle({e->method, e->target, e->client}), true);
    if (scan.body) return Send(f, connection, *e, Plain(413, "a request body is not taken"), true);

    return MHD_YES;
  }
};

HttpFront::HttpFront(Service& service, DeadlinePool& database, FrontOptions options)
    : service_(service), database_(database), options_(std::move(options)), state_(new State) {}

HttpFront::~HttpFront() {
  if (daemon_ != nullptr && !Stop(std::chrono::steady_clock::now())) {
    std::fflush(nullptr);
    _exit(0);  // see Stop
  }
  if (listenFd_ >= 0) close(listenFd_);
  delete state_;
}

std::string HttpFront::Start() {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(options_.port);
  if (getaddrinfo(options_.listen.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
    return "not an address to listen on: " + options_.listen;
  const int family = found->ai_family;
  listenFd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  if (listenFd_ >= 0) setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool bound = listenFd_ >= 0 && bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
                     listen(listenFd_, options_.backlog) == 0;
  freeaddrinfo(found);
  if (!bound) return "cannot listen on " + options_.listen + ":" + port + ": " + std::strerror(errno);
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&local), &length);
  port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                   : reinterpret_cast<sockaddr_in*>(&local)->sin_port);

  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC;
  if (family == AF_INET6) flags |= MHD_USE_IPv6;
  // The pool of each connection holds its request header and the header of its answer.
  const size_t memory = static_cast<size_t>(options_.headerBytes) + 8192;
  daemon_ = MHD_start_daemon(
      flags, 0, &Callbacks::Accept, this, &Callbacks::Handle, this,
      MHD_OPTION_LISTEN_SOCKET, listenFd_,
      MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(options_.threads),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options_.connections),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.requestSeconds),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory,
      MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Notify, this,
      MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::Begin, this,
      MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this,
      MHD_OPTION_UNESCAPE_CALLBACK, &Callbacks::Unescape, this,
      MHD_OPTION_END);
  if (daemon_ == nullptr) return "cannot start the HTTP server on " + options_.listen + ":" + port;

  // The deadline of whole requests: a connection whose request has not been answered in time
  // (a client that sends its header slowly, or nothing at all) is shut down; the library then
  // closes it as a connection the client ended.
  state_->watcher = std::thread([this] {
    std::unique_lock<std::mutex> lock(state_->watchMutex);
    while (!state_->watchWake.wait_for(lock, std::chrono::milliseconds(200), [this] { return state_->watchEnd; })) {
      const int64_t limit = NowMs() - int64_t{options_.requestSeconds} * 1000;
      std::lock_guard<std::mutex> open(state_->mutex);
      for (Connection* c : state_->open)
        if (!c->cut && c->sinceMs < limit) {
          shutdown(c->fd, SHUT_RDWR);
          c->cut = true;
        }
    }
  });
  return {};
}

bool HttpFront::Stop(std::chrono::steady_clock::time_point until) {
  if (daemon_ == nullptr) return true;
  state_->stopping = true;
  const MHD_socket listening = MHD_quiesce_daemon(daemon_);
  // The connections already made that wait in the kernel's queue are taken too, so that their
  // requests are answered.
  if (listening == MHD_INVALID_SOCKET) {
    listenFd_ = -1;  // still the library's, closed by it
  } else {
    for (;;) {
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      const int fd = accept4(listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) break;
      // Held to the same limits as any other; the library closes a socket it refuses.
      MHD_add_connection(daemon_, fd, reinterpret_cast<sockaddr*>(&peer), length);
    }
  }
  // Until every connection is gone: one with nothing unread and no request in hand (idle, or a
  // request header that is still coming) is closed; one with a request is answered first. A
  // request the library has just read but not yet handed over looks idle for that moment, so a
  // connection is closed only when it looked idle several times in a row.
  constexpr int kIdleLooks = 5;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (state_->open.empty() || std::chrono::steady_clock::now() >= until) break;
      for (Connection* c : state_->open) {
        int unread = 0;
        if (c->cut) continue;
        if (c->busy || (ioctl(c->fd, FIONREAD, &unread) == 0 && unread > 0)) {
          c->idleLooks = 0;
          continue;
        }
        if (++c->idleLooks < kIdleLooks) continue;
        shutdown(c->fd, SHUT_RDWR);
        c->cut = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The library may not be stopped with a connection suspended: whatever still waits on the
  // database is answered late now, and its connection resumed.
  if (state_->suspended > 0) {
    database_.Expire();
    const auto resumed = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (state_->suspended > 0 && std::chrono::steady_clock::now() < resumed)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (state_->suspended > 0) return false;
  }
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  {
    std::lock_guard<std::mutex> lock(state_->watchMutex);
    state_->watchEnd = true;
  }
  state_->watchWake.notify_all();
  if (state_->watcher.joinable()) state_->watcher.join();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  return true;
}

}  // namespace scores
