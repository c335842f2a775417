// brinwick-scores-load: a bounded load on running score servers. CLIENTS threads send
// SUBMISSIONS scores in all, each as the game does (version query, then the submission, each
// on a new connection); with two servers given, the token of one goes to the other. Then the
// database is read back: every accepted entry must be there exactly once. Each entry's add
// field is TAG and its number, so that several loads can share one database. With --faults
// (while the database is being broken on purpose) refusals are counted, not failures; what
// must hold is that every accepted entry is stored once and that refusals are 503s. With
// --seconds the submissions go on for that long instead of to a count. With --latency N each
// client then asks for the world page N times on one kept-alive connection and N times on a
// new connection each, and the median and 99th percentile of each are printed. With --timeout S
// each request may take S seconds in place of the game's own limits (for a loaded machine,
// where a slow answer is not a refusal); the first refusals that are not 503s are printed with
// their reason.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/web_address.h"
#include "online/web_scores.h"
#include "platform/http.h"
#include "store.h"

namespace {

// A name of letters for each submission number.
std::string NameFor(int n) {
  std::string s;
  do {
    s += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0 && s.size() < 10);
  s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// The host and port of "http://HOST:PORT".
bool HostPort(const std::string& base, sockaddr_in* to) {
  const size_t start = base.find("//"), colon = base.rfind(':');
  if (start == std::string::npos || colon == std::string::npos || colon < start) return false;
  *to = {};
  to->sin_family = AF_INET;
  to->sin_port = htons(static_cast<uint16_t>(std::atoi(base.c_str() + colon + 1)));
  return inet_pton(AF_INET, base.substr(start + 2, colon - start - 2).c_str(), &to->sin_addr) == 1;
}

int Connect(const sockaddr_in& to) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One GET on `fd` and its whole answer (a body of Content-Length bytes); false on failure.
bool Exchange(int fd, const std::string& request, std::string* buffer) {
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
  buffer->clear();
  size_t need = std::string::npos;
  char chunk[65536];
  while (need == std::string::npos || buffer->size() < need) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer->append(chunk, static_cast<size_t>(n));
    const size_t end = buffer->find("\r\n\r\n");
    if (need == std::string::npos && end != std::string::npos) {
      if (buffer->compare(0, 12, "HTTP/1.1 200") != 0) return false;
      std::string lower = buffer->substr(0, end);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const size_t at = lower.find("content-length:");
      if (at == std::string::npos) return false;
      need = end + 4 + std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    }
  }
  return true;
}

// Median and 99th percentile, in milliseconds, of each way to ask for the world page.
void Latencies(const std::string& base, int clients, int perClient) {
  sockaddr_in to;
  if (!HostPort(base, &to)) {
    std::printf("  latency: not an address of the form http://A.B.C.D:PORT: %s\n", base.c_str());
    return;
  }
  const std::string path = "/cgi/version.pl?prg=Brinwick&show&type=0";
  for (const bool keepAlive : {true, false}) {
    std::vector<std::vector<double>> times(static_cast<size_t>(clients));
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: scores\r\n" + (keepAlive ? "" : "Connection: close\r\n") + "\r\n";
        std::string buffer;
        int fd = keepAlive ? Connect(to) : -1;
        for (int i = 0; i < perClient; ++i) {
          const auto start = std::chrono::steady_clock::now();
          if (!keepAlive) fd = Connect(to);
          const bool ok = fd >= 0 && Exchange(fd, request, &buffer);
          if (!keepAlive && fd >= 0) {
            close(fd);
            fd = -1;
          }
          if (!ok) {
            ++failed;
            if (keepAlive) {
              if (fd >= 0) close(fd);
              fd = Connect(to);
            }
            continue;
          }
          times[static_cast<size_t>(c)].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (fd >= 0) close(fd);
      });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (const auto& list : times) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    auto at = [&](double q) {
      return all.empty() ? 0.0
                         : all[std::min(all.size() - 1, static_cast<size_t>(q * static_cast<double>(all.size())))];
    };
    std::printf("  world page, %s, %d clients: %zu answers, median %.2f ms, p99 %.2f ms, max %.2f ms, %d failed\n",
                keepAlive ? "kept-alive connection" : "new connection each", clients, all.size(), at(0.5), at(0.99),
                all.empty() ? 0.0 : all.back(), failed.load());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> bases;
  std::string database;
  std::string tag = "load";
  bool faults = false;
  int clients = 16, submissions = 10000, latency = 0, seconds = 0, timeout = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--faults") {
      faults = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const std::string v = argv[++i];
    if (a == "--server") bases.push_back(v);
    else if (a == "--tag") tag = v;
    else if (a == "--database") database = v;
    else if (a == "--clients") clients = std::atoi(v.c_str());
    else if (a == "--submissions") submissions = std::atoi(v.c_str());
    else if (a == "--latency") latency = std::atoi(v.c_str());
    else if (a == "--seconds") seconds = std::atoi(v.c_str());
    else if (a == "--timeout") timeout = std::atoi(v.c_str());
  }
  if (bases.empty() || database.empty() || clients < 1 || submissions < 1) {
    std::fprintf(stderr,
                 "usage: brinwick-scores-load --server URL [--server URL2] --database URL "
                 "[--clients 16] [--submissions 10000 | --seconds S] [--latency N] [--tag load] [--timeout S] "
                 "[--faults]\n");
    return 2;
  }

  std::atomic<int> next{0}, accepted{0}, refused{0}, unavailable{0};
  std::vector<std::vector<int>> acceptedBy(clients);
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::seconds(seconds);
  if (seconds > 0) submissions = 1 << 30;
  std::atomic<int> made{0};
  plat::HttpLimits limits;
  if (timeout > 0) {
    limits.connectMs = static_cast<uint32_t>(timeout) * 1000;
    limits.totalMs = static_cast<uint32_t>(timeout) * 1000;
  }
  std::mutex reasonsMutex;
  std::vector<std::string> reasons;
  // Each refusal's status (0: no answer), with how many and the first and last time into the run.
  struct Refusals {
    int count = 0;
    double first = 0, last = 0;
  };
  std::map<long, Refusals> refusedBy;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      auto http = plat::CreateCurlHttp(limits);
      for (int n; (n = next++) < submissions;) {
        if (seconds > 0 && std::chrono::steady_clock::now() >= until) break;
        ++made;
        const std::string& ask = bases[n % bases.size()];
        const std::string& send = bases[(n + 1) % bases.size()];
        plat::HttpResult answer = http->Get(brinwick::VersionQueryUrl(ask));
        if (answer.ok()) {
          const std::string record =
              brinwick::BuildScoreRecord(NameFor(n), n, brinwick::FifthField(answer.body), tag + std::to_string(n));
          answer = http->Get(brinwick::SubmissionUrl(send, brinwick::EncodeScoreRecord(record)));
        }
        if (answer.ok()) {
          ++accepted;
          acceptedBy[c].push_back(n);
        } else {
          ++refused;
          const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          std::lock_guard<std::mutex> lock(reasonsMutex);
          Refusals& r = refusedBy[answer.status];
          if (r.count++ == 0) r.first = at;
          r.last = at;
          if (answer.status == 503) {
            ++unavailable;
          } else {
            if (reasons.size() < 5)
              reasons.push_back("submission " + std::to_string(n) + ": status " + std::to_string(answer.status) + ": " +
                                answer.message);
          }
        }
      }
    });
  for (auto& t : threads) t.join();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  submissions = made.load();

  std::string error;
  auto store = scores::OpenStore(database, &error);
  if (!store) {
    std::fprintf(stderr, "cannot open %s: %s\n", database.c_str(), error.c_str());
    return 1;
  }
  // Every entry of the database, the ones of other loads too.
  const auto top = store->Top(static_cast<int>(std::max<int64_t>(store->EntryCount(), 0)) + 10);
  if (!top) {
    std::fprintf(stderr, "cannot read the table of %s\n", database.c_str());
    return 1;
  }
  std::map<std::string, int> seen;
  long stored = 0;
  for (const scores::Entry& e : *top) {
    if (e.add.compare(0, tag.size(), tag) != 0) continue;
    ++seen[e.add];
    ++stored;
  }
  int missing = 0, doubled = 0;
  for (const auto& list : acceptedBy)
    for (int n : list) {
      const int count = seen[tag + std::to_string(n)];
      if (count == 0) ++missing;
      if (count > 1) ++doubled;
    }
  std::printf("servers %zu, clients %d, submissions %d: accepted %d, refused %d (%d of them 503) in %.2f s\n",
              bases.size(), clients, submissions, accepted.load(), refused.load(), unavailable.load(), took);
  for (const std::string& r : reasons) std::printf("  refused, not 503: %s\n", r.c_str());
  for (const auto& [status, r] : refusedBy)
    std::printf("  refused with status %ld: %d, from %.2f s to %.2f s\n", status, r.count, r.first, r.last);
  std::printf("  %.0f submissions/s, %.0f requests/s\n", submissions / took, 2 * submissions / took);
  std::printf("  stored %ld, accepted but missing %d, stored more than once %d\n", stored, missing, doubled);
  bool good = missing == 0 && doubled == 0;
  if (faults) {
    // A submission may be stored and its answer lost with the connection: stored >= accepted.
    good = good && refused == unavailable && stored >= accepted;
    if (stored > accepted) std::printf("  stored but answered as refused %ld\n", stored - accepted);
  } else {
    good = good && refused == 0 && stored == accepted;
  }
  std::printf("  %s\n", good ? "every accepted entry stored once" : "FAILED");
  if (latency > 0) Latencies(bases[0], clients, latency);
  return good ? 0 : 1;
}
