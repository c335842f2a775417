// Plain sockets for the suites that play a hostile client: a connection from a chosen loopback
// address, a request written as given, and an answer read whole, with how long it took.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace server_test {

// A socket connected from `from` (a 127.0.0.0/8 address) to 127.0.0.1:port; -1 on failure.
// With `wait` false the connection is only begun.
inline int ConnectFrom(const std::string& from, int port, bool wait = true) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      (connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && (wait || errno != EINPROGRESS))) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

struct RawAnswer {
  int status = 0;  // 0 when no whole answer came
  std::string head, body;
  double ms = 0;        // from the request's first byte to the answer's last
  bool closed = false;  // the server closed the connection after it
  std::string Header(const std::string& name) const {
    const std::string key = "\r\n" + name + ": ";
    const size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    return head.substr(start, head.find("\r\n", start) - start);
  }
};

// Reads one answer (its header and a body of Content-Length bytes) within `seconds`.
inline RawAnswer ReadAnswer(int fd, int seconds, std::chrono::steady_clock::time_point start, bool head = false) {
  RawAnswer a;
  std::string data;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  size_t need = std::string::npos;
  for (;;) {
    const size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos && need == std::string::npos) {
      a.head = data.substr(0, end + 2);
      a.status = std::atoi(a.head.c_str() + 9);
      const std::string length = a.Header("Content-Length");
      need = end + 4 + (head || length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10));
    }
    if (need != std::string::npos && data.size() >= need) {
      a.body = data.substr(a.head.size() + 2, need - a.head.size() - 2);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      a.status = 0;
      return a;
    }
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      a.closed = true;
      if (need == std::string::npos || data.size() < need) a.status = 0;
      return a;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  a.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  pollfd p{fd, POLLIN, 0};
  char c;
  a.closed = poll(&p, 1, 0) == 1 && recv(fd, &c, 1, MSG_PEEK) == 0;
  return a;
}

// One GET of `target` on a new connection from `from`, the connection closed after it.
inline RawAnswer Get(const std::string& from, int port, const std::string& target, const std::string& extra = {},
                     int seconds = 60) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ConnectFrom(from, port);
  if (fd < 0) return {};
  RawAnswer a;
  if (SendAll(fd, "GET " + target + " HTTP/1.1\r\nHost: scores\r\n" + extra + "Connection: close\r\n\r\n"))
    a = ReadAnswer(fd, seconds, start);
  close(fd);
  return a;
}

// Resident memory of a process in KiB (0 when unknown).
inline long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// As many open files as the system lets this process (and the servers it starts) have.
inline rlim_t RaiseOpenFiles() {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
  getrlimit(RLIMIT_NOFILE, &r);
  return r.rlim_cur;
}

}  // namespace server_test
