// A scriptable HTTP server on 127.0.0.1 for client tests: each request gets the reply a handler
// picks (an answer, a stall until the client gives up, or a connection closed at once), and
// every request is recorded. One connection at a time, on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace online_test {

struct Request {
  std::string method;
  std::string target;  // path and query as sent
  std::string head;    // the whole request head, for header checks
};

struct Reply {
  enum Kind { Answer, Stall, Close };
  Kind kind = Answer;
  int status = 200;
  std::string body;
  // Extra header lines without their CRLF ("Location: /x").
  std::vector<std::string> headers;
  // False: no Content-Length, the body ends when the connection closes.
  bool length = true;

  static Reply Ok(std::string body) { return Reply{Answer, 200, std::move(body), {}, true}; }
  static Reply Status(int status, std::string body = "") { return Reply{Answer, status, std::move(body), {}, true}; }
  static Reply Redirect(std::string location) { return Reply{Answer, 302, "", {"Location: " + location}, true}; }
  static Reply Closed() { return Reply{Close, 0, "", {}, true}; }
  static Reply Stalled() { return Reply{Stall, 0, "", {}, true}; }
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const Request&)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 16) != 0)
      throw std::runtime_error("loopback server: cannot listen");
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (pipe(wake_) != 0) throw std::runtime_error("loopback server: no pipe");
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    const char c = 'x';
    (void)!write(wake_[1], &c, 1);
    thread_.join();
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Waits for `fd` to be readable; false when the server is stopping.
  bool WaitReadable(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (poll(p, 2, -1) < 0) {
    }
    return (p[1].revents & POLLIN) == 0;
  }

  void Serve() {
    while (WaitReadable(listen_)) {
      const int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      Handle(fd);
      close(fd);
    }
  }

  void Handle(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!WaitReadable(fd)) return;
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    Request req;
    req.head = head.substr(0, head.find("\r\n\r\n"));
    const size_t sp1 = head.find(' ');
    const size_t sp2 = head.find(' ', sp1 + 1);
    req.method = head.substr(0, sp1);
    req.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req);
    }
    const Reply reply = handler_(req);
    if (reply.kind == Reply::Close) return;
    if (reply.kind == Reply::Stall) {
      // Holds the connection until the client hangs up (or the server stops).
      while (WaitReadable(fd) && read(fd, buf, sizeof buf) > 0) {
      }
      return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\nConnection: close\r\n";
    if (reply.length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const std::string& h : reply.headers) out += h + "\r\n";
    out += "\r\n" + reply.body;
    size_t sent = 0;
    while (sent < out.size()) {
      const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // the client stopped reading (a size limit)
      sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
  }

  Handler handler_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace online_test
