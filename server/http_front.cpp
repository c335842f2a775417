// The HTTP side on libmicrohttpd: the callbacks of the library, the per-address count, the
// watch that ends requests past their deadline, and the stop.
#include "http_front.h"

#include "header_bytes.h"
#include "log_limit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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

// One request, from its first line to the end of its answer. Owned by its connection: the
// library tells the end of a request only for one that reached the handler, so one that failed
// before (a header too large, a malformed line) is freed by the next request or the close.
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

// One open connection, from its start to its close.
struct HttpFront::Connection {
  int fd = -1;
  std::string address;
  std::string key;       // what it is counted under (CountKey)
  bool counted = false;  // in the count of its key (under the registry's lock)
  // Past the cap: taken only to be answered 503, with a short time to send its request.
  bool spare = false;
  // Past its address's share when it came (State::over): answered 503 unless a place of the
  // address is free by the time its request is read.
  bool over = false;
  // When its current request began to count against the deadline (its start or its last answer).
  std::atomic<int64_t> sinceMs{0};
  // Between the request's header and the end of its answer.
  std::atomic<bool> busy{false};
  // Its request's answer is queued (from then until its next request).
  std::atomic<bool> answered{false};
  bool inCap = false;  // in the count of connections within the cap (under the registry's lock)
  bool cut = false;    // shut down by the server (under the registry's lock)
  // The stop's looks in a row that found it idle (under the registry's lock).
  int idleLooks = 0;
  std::unique_ptr<HttpFront::Exchange> exchange;
};

struct HttpFront::State {
  std::mutex mutex;
  std::set<Connection*> open;
  // The counted connections of each key.
  std::map<std::string, std::set<Connection*>> perKey;
  int counted = 0;  // open connections within the cap
  int spare = 0;    // open connections past it
  // The connections of each key past its share, taken so that their requests are answered.
  std::map<std::string, int> over;
  int64_t lastReleaseMs = 0;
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

namespace {

// Whether the client has closed its side of `fd` and nothing it sent is left unread.
bool PeerGone(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLRDHUP, 0};
  if (poll(&p, 1, 0) != 1 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) return false;
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
}

// Whether the client has closed a connection that holds no request waiting for its answer: the
// end of its stream is there and nothing else is unread. (A client that half-closes after its
// request, waiting for the answer, is still counted until the answer is on its way.) The library
// may not have got to the close yet: it writes an answer before it tells that it is done, and a
// client that has its answer closes and comes again at once.
bool ClosedByClient(const HttpFront::Connection& c) { return (!c.busy || c.answered) && PeerGone(c.fd); }

// The bytes received on `fd` that the library has not read yet.
int Unread(int fd) {
  int unread = 0;
  return fd >= 0 && ioctl(fd, FIONREAD, &unread) == 0 ? unread : 0;
}

// A line of the request log: every answer below 400, the others held to a rate per status.
void LogRequest(const std::string& line, int status) {
  if (status < 400) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  } else {
    LogLimit::Requests().Line("answer " + std::to_string(status), line);
  }
}

}  // namespace

struct Callbacks {
  static HttpFront& Front(void* cls) { return *static_cast<HttpFront*>(cls); }

  static void Uncount(HttpFront::State& s, HttpFront::Connection* c) {
    if (!c->counted) return;
    auto it = s.perKey.find(c->key);
    if (it != s.perKey.end()) {
      it->second.erase(c);
      if (it->second.empty()) s.perKey.erase(it);
    }
    c->counted = false;
  }

  // Out of every count but the open set's: its client is gone, the library closes it soon.
  static void Release(HttpFront::State& s, HttpFront::Connection* c) {
    Uncount(s, c);
    if (c->inCap) --s.counted;
    c->inCap = false;
  }

  // With the cap reached: the connections whose clients have gone leave their places (looked
  // for at most every 50 ms).
  static void ReleaseClosed(HttpFront::State& s) {
    const int64_t now = NowMs();
    if (now - s.lastReleaseMs < 50) return;
    s.lastReleaseMs = now;
    for (HttpFront::Connection* c : s.open)
      if (c->inCap && ClosedByClient(*c)) Release(s, c);
  }

  static bool Trusted(const HttpFront& f, const std::string& address) {
    if (const auto n = ParseNetwork(address))
      for (const Network& t : f.options_.trustedProxies)
        if (t.Contains(*n)) return true;
    return false;
  }

  static MHD_Result Accept(void* cls, const sockaddr* addr, socklen_t) {
    HttpFront& f = Front(cls);
    HttpFront::State& s = *f.state_;
    const std::string address = PeerText(addr);
    std::lock_guard<std::mutex> lock(s.mutex);
    // Past the cap and its spare places: closed at once rather than left in the queue.
    if (s.counted >= f.options_.connections && s.spare >= HttpFront::Spare(f.options_.connections)) return MHD_NO;
    if (Trusted(f, address)) return MHD_YES;
    auto it = s.perKey.find(CountKey(address, f.options_.v6PrefixBits));
    if (it == s.perKey.end() || static_cast<int>(it->second.size()) < f.options_.perAddress) return MHD_YES;
    // At its share, as many again are taken all the same: the client may have closed one that
    // neither the library nor a look at its socket has seen closed yet (its close can reach the
    // server after the next connection), and a connection closed unanswered would lose its
    // request. Such a one is answered 503 unless a place is free by the time its request is read
    // (see Notify and Handle), and has a second for its request, as a spare one.
    const auto over = s.over.find(it->first);
    return over == s.over.end() || over->second < OverShare(f) ? MHD_YES : MHD_NO;
  }

  // How many connections of one address are taken past its share.
  static int OverShare(const HttpFront& f) { return f.options_.perAddress; }

  // Whether `key` has room for one more connection: the connections its clients have closed already,
  // which the library has not got to yet, are not counted.
  static bool Room(HttpFront& f, HttpFront::State& s, const std::string& key) {
    auto it = s.perKey.find(key);
    if (it == s.perKey.end()) return true;
    if (static_cast<int>(it->second.size()) < f.options_.perAddress) return true;
    for (auto c = it->second.begin(); c != it->second.end();) {
      HttpFront::Connection* connection = *c++;
      if (ClosedByClient(*connection)) {
        it->second.erase(connection);
        connection->counted = false;
      }
    }
    const bool room = static_cast<int>(it->second.size()) < f.options_.perAddress;
    if (it->second.empty()) s.perKey.erase(it);
    return room;
  }

  static void EndOver(HttpFront::State& s, HttpFront::Connection* c) {
    if (!c->over) return;
    c->over = false;
    auto it = s.over.find(c->key);
    if (it != s.over.end() && --it->second <= 0) s.over.erase(it);
  }

  // A connection past its address's share whose request has come: counted if a place is free
  // now. Whether it is still past the share.
  static bool StillOver(HttpFront& f, HttpFront::Connection* c) {
    HttpFront::State& s = *f.state_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!c->over) return false;
    if (!Room(f, s, c->key)) return true;
    EndOver(s, c);
    s.perKey[c->key].insert(c);
    c->counted = true;
    return false;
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
      c->key = CountKey(c->address, f.options_.v6PrefixBits);
      WatchHeaderBytes(c->fd);
      c->sinceMs = NowMs();
      const bool trusted = Trusted(f, c->address);
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.counted >= f.options_.connections) ReleaseClosed(s);
      if (s.counted >= f.options_.connections) {
        c->spare = true;
        ++s.spare;
      } else {
        ++s.counted;
        c->inCap = true;
        if (!trusted && Room(f, s, c->key)) {
          s.perKey[c->key].insert(c);
          c->counted = true;
        } else if (!trusted) {
          c->over = true;
          ++s.over[c->key];
        }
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
      Release(s, c);
      EndOver(s, c);
      if (c->spare) --s.spare;
    }
    *context = nullptr;
    UnwatchHeaderBytes(c->fd);
    delete c;  // with a request that never reached the handler
  }

  // Called with the raw request target before the header is read: the request's own state,
  // kept by its connection.
  static void* Begin(void*, const char* uri, MHD_Connection* connection) {
    const MHD_ConnectionInfo* i = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* c = i ? static_cast<HttpFront::Connection*>(i->socket_context) : nullptr;
    if (c == nullptr) return nullptr;  // the handler refuses a request without its state
    c->exchange = std::make_unique<HttpFront::Exchange>();
    c->exchange->target = uri ? uri : "";
    c->exchange->connection = c;
    c->answered = false;
    return c->exchange.get();
  }

  static void Completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    auto* e = static_cast<HttpFront::Exchange*>(*context);
    *context = nullptr;
    if (e == nullptr) return;
    if (e->suspended) --Front(cls).state_->suspended;  // resumed and found closed
    if (e->upload) --Front(cls).state_->uploads;
    HttpFront::Connection* c = e->connection;
    c->sinceMs = NowMs();
    c->busy = false;
    if (c->exchange.get() == e) c->exchange.reset();
  }

  // Leaves every byte as sent: the service reads the raw target itself.
  static size_t Unescape(void*, MHD_Connection*, char* s) { return std::strlen(s); }

  struct HeaderScan {
    std::vector<std::string> forwardedFor;
    std::string ifNoneMatch;
    bool body = false;
    bool chunked = false;
    int lengths = 0;
    std::string length;
    bool host = false;
    bool controlBytes = false;  // in a name or a value: a byte below 0x20 other than a tab, or 0x7F
  };
  static bool HasControlBytes(const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if ((b < 0x20 && b != '\t') || b == 0x7F) return true;
    }
    return false;
  }
  static MHD_Result ScanHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                               size_t valueSize) {
    auto& scan = *static_cast<HeaderScan*>(cls);
    if (key == nullptr) return MHD_YES;
    if (HasControlBytes(key, keySize) || (value != nullptr && HasControlBytes(value, valueSize)))
      scan.controlBytes = true;
    if (strcasecmp(key, "X-Forwarded-For") == 0) scan.forwardedFor.push_back(value ? value : "");
    if (strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0) scan.host = true;
    if (strcasecmp(key, MHD_HTTP_HEADER_IF_NONE_MATCH) == 0 && value != nullptr) scan.ifNoneMatch = value;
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
    if (e.connection != nullptr) e.connection->answered = true;
    MHD_destroy_response(response);
    if (f.options_.logRequests) {
      LogRequest(Timestamp() + " " + LogText(e.client) + " " + LogText(e.method) + " " + LogText(e.target) + " " +
                     std::to_string(r.status) + " " + std::to_string(r.fixedBody ? r.fixedBody->size() : r.body.size()),
                 r.status);
    }
    return queued;
  }

  static MHD_Result Handle(void* cls, MHD_Connection* connection, const char*, const char* method, const char* version,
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
      Request request{e->method, e->target, e->client, std::move(e->body)};
      if (f.options_.web != nullptr && f.options_.web->Serves(e->target)) {
        const char* accept = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Accept-Encoding");
        const char* tag = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "If-None-Match");
        return Send(f, connection, *e, f.options_.web->Answer(e->target, accept ? accept : "", tag ? tag : ""), false);
      }
      HeaderScan scan;
      MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &ScanHeader, &scan);
      request.ifNoneMatch = scan.ifNoneMatch;
      if (std::optional<Response> r = f.service_.FromMemory(request)) return Send(f, connection, *e, *r, false);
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
    if (e->connection) e->connection->busy = true;
    HeaderScan scan;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &ScanHeader, &scan);
    const std::string peer = e->connection ? e->connection->address : "unknown";
    e->client = ClientAddress(peer, scan.forwardedFor, f.options_.trustedProxies);

    const MHD_ConnectionInfo* size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (size != nullptr && size->header_size > static_cast<size_t>(f.options_.headerBytes))
      return Send(f, connection, *e, Plain(431, "request header too large"), true);
    if (scan.controlBytes || (e->connection != nullptr && BadHeaderBytes(e->connection->fd)))
      return Send(f, connection, *e, Plain(400, "control characters or a bare line feed in the header"), true);
    if (version != nullptr && std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0 && !scan.host)
      return Send(f, connection, *e, Plain(400, "HTTP/1.1 without Host"), true);
    if (e->connection != nullptr && e->connection->spare) {
      Response busy = Plain(503, "too many connections; try again in a moment");
      busy.headers = {{"Retry-After", "1"}};
      return Send(f, connection, *e, busy, true);
    }
    if (e->connection != nullptr && StillOver(f, e->connection)) {
      Response busy = Plain(503, "too many connections from this address; try again in a moment");
      busy.headers = {{"Retry-After", "1"}};
      return Send(f, connection, *e, busy, true);
    }
    // A replay upload: a body of a stated length within the limits, and not too many at once.
    if (e->method == "POST" && e->target.substr(0, e->target.find('?')) == "/cgi/replay") {
      char* end = nullptr;
      const unsigned long long length = std::strtoull(scan.length.c_str(), &end, 10);
      if (scan.chunked)
        return Send(f, connection, *e, Plain(411, "a chunked body is refused: send Content-Length"), true);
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
      return Send(f, connection, *e, f.service_.Handle({e->method, e->target, e->client, {}}), true);
    if (scan.body) return Send(f, connection, *e, Plain(413, "a request body is not taken"), true);

    return MHD_YES;
  }
};

int HttpFront::Spare(int connections) { return std::max(16, connections / 16); }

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
      flags, 0, &Callbacks::Accept, this, &Callbacks::Handle, this, MHD_OPTION_LISTEN_SOCKET, listenFd_,
      MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(options_.threads),
      // Room past the cap for the spare connections and for those closed at once after them.
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options_.connections + 2 * Spare(options_.connections)),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.requestSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      memory, MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Notify, this, MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::Begin,
      this, MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this, MHD_OPTION_UNESCAPE_CALLBACK,
      &Callbacks::Unescape, this,
      // HTTP/1.1 without Host and spaces in the target are refused.
      MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
  if (daemon_ == nullptr) return "cannot start the HTTP server on " + options_.listen + ":" + port;

  // The deadline of whole requests: a connection whose request has not been answered in time
  // (a client that sends its header slowly, or nothing at all) is shut down; the library then
  // closes it as a connection the client ended.
  state_->watcher = std::thread([this] {
    std::unique_lock<std::mutex> lock(state_->watchMutex);
    while (!state_->watchWake.wait_for(lock, std::chrono::milliseconds(200), [this] { return state_->watchEnd; })) {
      const int64_t now = NowMs();
      const int64_t limit = now - int64_t{options_.requestSeconds} * 1000;
      // A spare connection, or one past its address's share, has a second for its request, so
      // that its place is soon free again; one whose request has arrived but is not read yet is
      // left to be answered.
      const int64_t spareLimit = now - 1000;
      LogLimit::Requests().Flush();
      LogLimit::Errors().Flush();
      std::lock_guard<std::mutex> open(state_->mutex);
      // So is one whose client has gone with no request in hand (an idle one, or one whose header
      // can never be finished): the library would keep it until its deadline.
      for (Connection* c : state_->open)
        if (!c->cut && (c->sinceMs < limit ||
                        ((c->spare || c->over) && !c->busy && c->sinceMs < spareLimit && Unread(c->fd) == 0) ||
                        (!c->busy && PeerGone(c->fd)))) {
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
