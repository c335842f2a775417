// brinwick-scores-load: a bounded load on running score servers. CLIENTS threads send
// SUBMISSIONS scores in all, each as the game does (version query, then the submission, each
// on a new connection); with two servers given, the token of one goes to the other. Then the
// database is read back: every accepted entry must be there exactly once. Each entry's add
// field is TAG and its number, so that several loads can share one database. With --faults
// (while the database is being broken on purpose) refusals are counted, not failures; what
// must hold is that every accepted entry is stored once and that refusals are 503s.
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
  std::string tag = "load";
  bool faults = false;
  int clients = 16, submissions = 10000;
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
  }
  if (bases.empty() || database.empty() || clients < 1 || submissions < 1) {
    std::fprintf(stderr,
                 "usage: brinwick-scores-load --server URL [--server URL2] --database URL "
                 "[--clients 16] [--submissions 10000] [--tag load] [--faults]\n");
    return 2;
  }

  std::atomic<int> next{0}, accepted{0}, refused{0}, unavailable{0};
  std::vector<std::vector<int>> acceptedBy(clients);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      auto http = plat::CreateCurlHttp();
      for (int n; (n = next++) < submissions;) {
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
          if (answer.status == 503) ++unavailable;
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
              bases.size(), clients, submissions, accepted.load(), refused.load(), unavailable.load(), seconds);
  std::printf("  %.0f submissions/s, %.0f requests/s\n", submissions / seconds, 2 * submissions / seconds);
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
  return good ? 0 : 1;
}
