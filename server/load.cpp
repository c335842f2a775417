// brinwick-scores-load: a bounded load on running score servers. CLIENTS threads send
// SUBMISSIONS scores in all, each as the game does (version query, then the submission, each
// on a new connection); with two servers given, the token of one goes to the other. Then the
// database is read back: every accepted entry must be there exactly once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> bases;
  std::string database;
  int clients = 16, submissions = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--server") bases.push_back(v);
    else if (a == "--database") database = v;
    else if (a == "--clients") clients = std::atoi(v.c_str());
    else if (a == "--submissions") submissions = std::atoi(v.c_str());
  }
  if (bases.empty() || database.empty() || clients < 1 || submissions < 1) {
    std::fprintf(stderr,
                 "usage: brinwick-scores-load --server URL [--server URL2] --database URL "
                 "[--clients 16] [--submissions 10000]\n");
    return 2;
  }

  std::atomic<int> next{0}, accepted{0}, refused{0};
  std::vector<std::vector<int>> acceptedBy(clients);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      auto http = plat::CreateCurlHttp();
      for (int n; (n = next++) < submissions;) {
        const std::string& ask = bases[n % bases.size()];
        const std::string& send = bases[(n + 1) % bases.size()];
        const plat::HttpResult version = http->Get(brinwick::VersionQueryUrl(ask));
        bool ok = version.ok();
        if (ok) {
          const std::string record =
              brinwick::BuildScoreRecord(NameFor(n), n, brinwick::FifthField(version.body), "load" + std::to_string(n));
          ok = http->Get(brinwick::SubmissionUrl(send, brinwick::EncodeScoreRecord(record))).ok();
        }
        if (ok) {
          ++accepted;
          acceptedBy[c].push_back(n);
        } else {
          ++refused;
        }
      }
    });
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::string error;
  auto store = scores::OpenStore(database, &error);
  if (!store) {
    std::fprintf(stderr, "cannot open %s: %s\n", database.c_str(), error.c_str());
    return 1;
  }
  std::map<std::string, int> seen;
  const auto top = store->Top(submissions * 2 + 10);
  if (!top) {
    std::fprintf(stderr, "cannot read the table of %s\n", database.c_str());
    return 1;
  }
  for (const scores::Entry& e : *top) ++seen[e.add];
  int missing = 0, doubled = 0;
  for (const auto& list : acceptedBy)
    for (int n : list) {
      const int count = seen["load" + std::to_string(n)];
      if (count == 0) ++missing;
      if (count > 1) ++doubled;
    }
  const long stored = static_cast<long>(store->EntryCount());
  std::printf("servers %zu, clients %d, submissions %d: accepted %d, refused %d in %.2f s\n", bases.size(), clients,
              submissions, accepted.load(), refused.load(), seconds);
  std::printf("  %.0f submissions/s, %.0f requests/s\n", submissions / seconds, 2 * submissions / seconds);
  std::printf("  stored %ld, accepted but missing %d, stored more than once %d\n", stored, missing, doubled);
  const bool good = refused == 0 && missing == 0 && doubled == 0 && stored == accepted;
  std::printf("  %s\n", good ? "every accepted entry stored once" : "FAILED");
  return good ? 0 : 1;
}
