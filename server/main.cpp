// brinwick-scores: the game's score server. Answers the version query, takes score submissions,
// and serves the world high-score page and the home page.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "client_address.h"
#include "common/replay_file.h"
#include "deadline_pool.h"
#include "http_front.h"
#include "replay_proof.h"
#include "service.h"
#include "store.h"
#include "web_root.h"

#ifndef BRINWICK_VERSION
// Used when the build defines no version of its own; --version then prints this word.
#define BRINWICK_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: brinwick-scores [options]\n"
    "  --listen ADDRESS          address to listen on, IPv4 or IPv6 (default 127.0.0.1)\n"
    "  --port N                  port (default 8080; 0 picks a free one)\n"
    "  --database URL            sqlite:PATH (default sqlite:scores.db) or postgresql://...\n"
    "  --tokens-per-minute N     version queries one client may make a minute (default 30, 0 no limit)\n"
    "  --trusted-proxy ADDRESS   a reverse proxy (ADDRESS or ADDRESS/BITS; repeatable) whose\n"
    "                            X-Forwarded-For names the client\n"
    "  --connections-per-address N  open connections one address may hold (default 16)\n"
    "  --ipv6-prefix BITS        IPv6 clients are counted per network of this prefix (default 64)\n"
    "  --connections N           open connections in all (default 1000; a few more are answered 503)\n"
    "  --request-timeout S       seconds a connection has for each whole request (default 10)\n"
    "  --header-bytes N          largest request header taken; more is answered 431 (default 8192)\n"
    "  --database-timeout MS     longest wait for the database before answering 503 (default 2000)\n"
    "  --threads N               threads serving connections (default 4)\n"
    "  --backlog N               connections waiting to be accepted (default 1024)\n"
    "  --log-level LEVEL         error or info (default info: one line a request)\n"
    "  --web-root DIR            serve the browser page built in DIR (scripts/web.sh) under the web path\n"
    "  --web-path PATH           where the page is served (default /play/)\n"
    "  --verifier PATH           brinwick-headless, to prove scores by their replays (default: none,\n"
    "                            replays are not taken)\n"
    "  --game-folder DIR         the game's folder the verifier runs in (default: the server's)\n"
    "  --replays DIR             where replays are kept (default replays)\n"
    "  --verifiers N             verifier processes at once (default 2)\n"
    "  --proof-queue N           replays waiting for a verifier; more are answered 503 (default 64)\n"
    "  --verify-cpu S            CPU seconds of one verifier (default 20)\n"
    "  --verify-memory MB        address space of one verifier, 0 for no limit (default 512)\n"
    "  --verify-time S           wall-clock seconds of one verifier (default 60)\n"
    "  --longest-game MIN        the longest game proven, in minutes (default 180)\n"
    "  --keep-failed-hours H     how long a replay that failed is kept (default 72)\n"
    "  --uploads-at-once N       replay bodies received at once (default 32)\n"
    "  --proven-only yes|no      the world page shows only proven scores unless asked (default no)\n"
    "  --version                 the version\n"
    "  --help                    this text\n";

// What Parse fills in and main hands on to the parts of the server. The defaults written here are
// also stated in kUsage, so a change to one needs the same change in the other.
struct Options {
  scores::FrontOptions front;
  std::string database = "sqlite:scores.db";
  int tokensPerMinute = 30;
  int databaseMs = 2000;
  std::string webRoot;
  std::string webPath = "/play/";
  scores::ProofOptions proof;
  bool provenOnly = false;
};

// Reads a whole decimal number within [low, high] and leaves *out untouched on failure. An empty
// text needs its own test, because strtol then stops at the terminator as it does after a good
// number. "80x" is refused since *end is 'x', and a number too long for a long comes back as
// LONG_MAX or LONG_MIN, outside the ranges asked for here.
bool ParseNumber(const std::string& text, int low, int high, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// 0 to go on, otherwise the exit status (-1: exit 0 at once).
int Parse(int argc, char** argv, Options* o) {
  // Apart from --help and --version, an option takes the next argument as its value, so the loop
  // moves by two for it. An option given twice keeps the later value, except --trusted-proxy,
  // which adds to a list.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (arg == "--version") {
      std::printf("brinwick-scores %s\n", BRINWICK_VERSION);
      return -1;
    }
    // Comes after --help and --version, which need no value. A last argument that is no known
    // option is also reported here, as lacking its value.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "brinwick-scores: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    const std::string value = argv[++i];
    scores::FrontOptions& f = o->front;
    // Cleared by a branch whose value does not parse; the one report for all of them is after the
    // chain.
    bool ok = true;
    if (arg == "--listen") {
      f.listen = value;
    } else if (arg == "--port") {
      ok = ParseNumber(value, 0, 65535, &f.port);
    } else if (arg == "--database") {
      o->database = value;
    } else if (arg == "--tokens-per-minute") {
      ok = ParseNumber(value, 0, 1000000, &o->tokensPerMinute);
    } else if (arg == "--trusted-proxy") {
      const auto n = scores::ParseNetwork(value);
      ok = n.has_value();
      if (ok) f.trustedProxies.push_back(*n);
    } else if (arg == "--connections-per-address") {
      ok = ParseNumber(value, 1, 1000000, &f.perAddress);
    } else if (arg == "--ipv6-prefix") {
      ok = ParseNumber(value, 1, 128, &f.v6PrefixBits);
    } else if (arg == "--connections") {
      ok = ParseNumber(value, 1, 1000000, &f.connections);
    } else if (arg == "--request-timeout") {
      ok = ParseNumber(value, 1, 3600, &f.requestSeconds);
    } else if (arg == "--header-bytes") {
      ok = ParseNumber(value, 1024, 1 << 20, &f.headerBytes);
    } else if (arg == "--database-timeout") {
      // Below the time a stop waits for the answers in hand.
      ok = ParseNumber(value, 100, 4000, &o->databaseMs);
    } else if (arg == "--threads") {
      ok = ParseNumber(value, 1, 256, &f.threads);
    } else if (arg == "--backlog") {
      ok = ParseNumber(value, 1, 65535, &f.backlog);
    } else if (arg == "--web-root") {
      o->webRoot = value;
    } else if (arg == "--web-path") {
      o->webPath = value;
    } else if (arg == "--verifier") {
      o->proof.verifier = value;
    } else if (arg == "--game-folder") {
      o->proof.gameFolder = value;
    } else if (arg == "--replays") {
      o->proof.folder = value;
    } else if (arg == "--verifiers") {
      ok = ParseNumber(value, 1, 64, &o->proof.workers);
    } else if (arg == "--proof-queue") {
      ok = ParseNumber(value, 1, 100000, &o->proof.queue);
    } else if (arg == "--verify-cpu") {
      ok = ParseNumber(value, 1, 3600, &o->proof.cpuSeconds);
    } else if (arg == "--verify-memory") {
      ok = ParseNumber(value, 0, 65536, &o->proof.memoryMb);
    } else if (arg == "--verify-time") {
      ok = ParseNumber(value, 1, 7200, &o->proof.wallSeconds);
    } else if (arg == "--longest-game") {
      ok = ParseNumber(value, 1, 24 * 60, &o->proof.maxMinutes);
    } else if (arg == "--keep-failed-hours") {
      int hours = 0;
      ok = ParseNumber(value, 0, 24 * 365, &hours);
      // Widened to 64 bits before multiplying. The default of 72 hours is 259200 seconds and the
      // largest value taken, 8760 hours, gives 31536000.
      o->proof.keepFailedSeconds = int64_t{hours} * 3600;
    } else if (arg == "--uploads-at-once") {
      ok = ParseNumber(value, 1, 10000, &f.uploadsAtOnce);
    } else if (arg == "--proven-only") {
      // Exactly "yes" or "no"; another spelling is refused below, so the value assigned next is
      // not used in that case.
      ok = value == "yes" || value == "no";
      o->provenOnly = value == "yes";
    } else if (arg == "--log-level") {
      ok = value == "error" || value == "info";
      f.logRequests = value == "info";
    } else {
      std::fprintf(stderr, "brinwick-scores: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "brinwick-scores: bad value for %s: %s\n", arg.c_str(), value.c_str());
      return 2;
    }
  }
  // Done after the loop so that the order of the two options does not matter: --connections 2 with
  // the default 4 threads leaves 2 threads.
  if (o->front.connections < o->front.threads) o->front.threads = o->front.connections;
  return 0;
}

}  // namespace

// Builds the parts in the order they depend on each other (web root, store, service, prover,
// database pool, front), waits for a stop signal, then takes down front, prover and pool in that
// order within one time budget. Exit status 2 is a bad command line, 1 a part that could not
// start, 0 a stop.
int main(int argc, char** argv) {
  Options options;
  if (const int status = Parse(argc, argv, &options); status != 0) return status < 0 ? 0 : status;

  // SIGTERM and SIGINT are taken by this thread with sigwait; every other thread blocks them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Must come before the first thread is started: a new thread inherits the mask of the one that
  // creates it. A thread started earlier could be given the signal, whose default action ends the
  // process without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then fails with EPIPE instead of ending the
  // whole server.
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  std::unique_ptr<scores::WebRoot> web;
  if (!options.webRoot.empty()) {
    web = scores::WebRoot::Load(options.webRoot, options.webPath, &error);
    if (!web) {
      std::fprintf(stderr, "brinwick-scores: %s\n", error.c_str());
      return 1;
    }
    // The front gets a plain pointer, so `web` has to stay alive as long as the front does; it is
    // declared before the front for that reason among others.
    options.front.web = web.get();
  }
  std::unique_ptr<scores::Store> store = scores::OpenStore(options.database, &error);
  if (!store) {
    std::fprintf(stderr, "brinwick-scores: %s\n", error.c_str());
    return 1;
  }
  scores::Service service(*store, scores::ServiceOptions{options.tokensPerMinute, options.provenOnly},
                          [] { return static_cast<int64_t>(std::time(nullptr)); });
  // The replays' verifiers: their outcomes go to the log beside the requests.
  options.proof.programVersion = brinwick::ProgramVersion();
  // Copied out so that the log callback holds a plain bool and no reference to the options.
  const bool logInfo = options.front.logRequests;
  // The callback is called from the verifier threads, from whichever thread runs Upload, and from
  // this one while the constructor resumes old replays. It therefore uses gmtime_r, which keeps no
  // shared buffer, and local storage for the stamp.
  auto prover = std::make_unique<scores::ReplayProver>(*store, options.proof, [logInfo](const std::string& line) {
    // At log level "error" the lines of proven replays are dropped, while failures still go out.
    // The text searched for is the one ReplayProver::Finish writes, so both must change together.
    if (!logInfo && line.find(" proven: ") != std::string::npos) return;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::printf("%s %s\n", stamp, line.c_str());
    // Standard output to a pipe or file is buffered in blocks; without the flush a line could wait
    // there for a long time.
    std::fflush(stdout);
  });
  // Without a verifier the service is not told of the prover, which in that case has started no
  // threads either.
  if (!options.proof.verifier.empty()) service.SetProver(prover.get());
  // The answer given in place of a job's own when the job passes the database deadline; it is
  // moved into the pool.
  scores::Response late;
  late.status = 503;
  late.body = "the database did not answer in time\n";
  auto database =
      std::make_unique<scores::DeadlinePool>(8, std::chrono::milliseconds(options.databaseMs), std::move(late));
  auto front = std::make_unique<scores::HttpFront>(service, *database, options.front);
  // Start gives an empty string on success, otherwise the reason it could not start.
  if (const std::string why = front->Start(); !why.empty()) {
    std::fprintf(stderr, "brinwick-scores: %s\n", why.c_str());
    return 1;
  }
  const scores::FrontOptions& f = options.front;
  const bool v6 = f.listen.find(':') != std::string::npos;
  // The port is asked of the front, because --port 0 leaves the choice open until it listens. A
  // sqlite URL is printed whole, but another one only as the word "postgresql", which keeps a
  // password in it out of the output.
  std::printf("brinwick-scores: listening on http://%s%s%s:%d (%s)\n", v6 ? "[" : "", f.listen.c_str(), v6 ? "]" : "",
              front->port(), options.database.rfind("sqlite:", 0) == 0 ? options.database.c_str() : "postgresql");
  std::fflush(stdout);

  int sig = 0;
  // Sleeps until SIGTERM or SIGINT is pending. This relies on both being blocked above.
  sigwait(&stopSignals, &sig);
  // Five seconds in all: the requests in hand are answered (the database's deadline is within
  // it), then whatever is left goes.
  const auto start = std::chrono::steady_clock::now();
  // The longest database deadline Parse takes is 4000 ms, so a request begun just before the stop
  // can still be answered within these 4500.
  if (!front->Stop(start + std::chrono::milliseconds(4500))) {
    std::printf("brinwick-scores: stopped, with a request still waiting on the database\n");
    std::fflush(stdout);
    // Leaves without running destructors, since a request still in progress uses the objects they
    // would destroy. _exit does not write out stdio buffers, hence the flush before it.
    _exit(0);
  }
  // The front goes first because its requests use the service, the prover and the pool.
  front.reset();
  // No request reaches the verifiers any more; those running are ended.
  prover.reset();
  // Every job still running was answered (late) already; a second is left for it to end.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + std::chrono::milliseconds(4900) -
                                                                          std::chrono::steady_clock::now());
  // The wait is what remains of 4900 ms since the signal, but a second at most: if front and
  // prover took 4400 ms, 500 are left; if they took 1000, the wait is still 1000.
  const bool ended = database->Stop(std::min(left, std::chrono::milliseconds(1000)));
  std::printf("brinwick-scores: stopped\n");
  std::fflush(stdout);
  // A database that does not answer still holds a worker: its thread cannot be waited for.
  if (!ended) {
    std::fprintf(stderr, "brinwick-scores: the database did not answer; leaving without it\n");
    std::fflush(stderr);
    // A normal return would destroy the pool and the store while a worker is still using them.
    _exit(0);
  }
  return 0;
}
