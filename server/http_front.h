// The server's HTTP side on GNU libmicrohttpd, made for an exposed address: a few event-loop
// threads (epoll), a cap on connections per client address and in all, a deadline for each
// whole request, a bound on the request header, no request body read but a replay upload's
// (bounded in size and in number at once), and the answers
// that need the database waited for off the event loops, under the database's deadline.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "client_address.h"
#include "deadline_pool.h"
#include "service.h"

struct MHD_Daemon;

namespace scores {

class WebRoot;

struct FrontOptions {
  std::string listen = "127.0.0.1";
  int port = 8080;
  // Event-loop threads.
  int threads = 4;
  // Open connections one client address may hold (trusted proxies are not held to it); those
  // the client has closed already are not counted.
  int perAddress = 16;
  // IPv6 clients are counted by network: the first this many bits of their address.
  int v6PrefixBits = 64;
  // Open connections in all. A few past it are taken only to be answered 503 at once; past
  // those, a connection is closed as it comes, so that none waits in the kernel's queue.
  int connections = 1000;
  // From a connection's start, or from its last answer, until the next answer is sent.
  int requestSeconds = 10;
  // The request line and header lines together; more is answered 431.
  int headerBytes = 8192;
  // Connections the kernel holds for the server before it accepts them.
  int backlog = 1024;
  std::vector<Network> trustedProxies;
  bool logRequests = true;
  // The browser page served beside the score requests (not owned; null for none).
  const WebRoot* web = nullptr;
  // Replay uploads (POST /cgi/replay, the one request with a body) being received at once;
  // more are answered 503 before their body is read.
  int uploadsAtOnce = 32;
  // The largest such body; Content-Length is required and chunked bodies are refused.
  size_t uploadBytes = 256 * 1024;
};

class HttpFront {
 public:
  HttpFront(Service& service, DeadlinePool& database, FrontOptions options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Listens and serves; empty on success, else why not.
  std::string Start();
  // The port listened on (the chosen one for port 0).
  int port() const { return port_; }
  // Connections beyond the cap taken only to be answered 503 (for the limits of the unit).
  static int Spare(int connections);
  // Takes no new connection, answers the requests that have arrived, closes idle and slow
  // connections, and returns by `until` (and a moment) with every connection closed. False
  // when a request still waited on the database then: the library cannot be stopped with it,
  // and the process must end without stopping it.
  bool Stop(std::chrono::steady_clock::time_point until);

  struct Connection;
  struct Exchange;

 private:
  friend struct Callbacks;
  Service& service_;
  DeadlinePool& database_;
  FrontOptions options_;
  struct State;
  State* state_;
  MHD_Daemon* daemon_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
};

}  // namespace scores
