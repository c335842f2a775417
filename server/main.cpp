// brinwick-scores: the game's score server. Answers the version query, takes score submissions,
// and serves the world high-score page and the home page.
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "service.h"
#include "store.h"

namespace {

constexpr const char* kUsage =
    "Usage: brinwick-scores [options]\n"
    "  --listen ADDRESS       address to listen on (default 127.0.0.1)\n"
    "  --port N               port (default 8080; 0 picks a free one)\n"
    "  --database URL         sqlite:PATH (default sqlite:scores.db) or postgresql://...\n"
    "  --tokens-per-minute N  version queries one client may make a minute (default 30, 0 no limit)\n"
    "  --log-level LEVEL      error or info (default info: one line a request)\n"
    "  --help                 this text\n";

struct Options {
  std::string listen = "127.0.0.1";
  int port = 8080;
  std::string database = "sqlite:scores.db";
  int tokensPerMinute = 30;
  bool logRequests = true;
};

bool ParseNumber(const std::string& text, int low, int high, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// 0 to go on, otherwise the exit status.
int Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "brinwick-scores: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    const std::string value = argv[++i];
    bool ok = true;
    if (arg == "--listen") {
      o->listen = value;
    } else if (arg == "--port") {
      ok = ParseNumber(value, 0, 65535, &o->port);
    } else if (arg == "--database") {
      o->database = value;
    } else if (arg == "--tokens-per-minute") {
      ok = ParseNumber(value, 0, 1000000, &o->tokensPerMinute);
    } else if (arg == "--log-level") {
      ok = value == "error" || value == "info";
      o->logRequests = value == "info";
    } else {
      std::fprintf(stderr, "brinwick-scores: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "brinwick-scores: bad value for %s: %s\n", arg.c_str(), value.c_str());
      return 2;
    }
  }
  return 0;
}

std::string Timestamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = Parse(argc, argv, &options); status != 0) return status < 0 ? 0 : status;

  // SIGTERM and SIGINT are taken by one thread with sigwait; every other thread blocks them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  std::unique_ptr<scores::Store> store = scores::OpenStore(options.database, &error);
  if (!store) {
    std::fprintf(stderr, "brinwick-scores: %s\n", error.c_str());
    return 1;
  }
  scores::Service service(*store, scores::ServiceOptions{options.tokensPerMinute},
                          [] { return static_cast<int64_t>(std::time(nullptr)); });

  httplib::Server server;
  auto handle = [&service](const httplib::Request& req, httplib::Response& res) {
    const scores::Response r = service.Handle({req.method, req.target, req.remote_addr});
    res.status = r.status;
    if (r.status == 405) res.set_header("Allow", "GET, HEAD");
    res.set_content(r.body, r.contentType.c_str());
  };
  server.Get(".*", handle);
  server.Post(".*", handle);
  server.Put(".*", handle);
  server.Patch(".*", handle);
  server.Delete(".*", handle);
  server.Options(".*", handle);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  if (options.logRequests) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::printf("%s %s %s %s %d %zu\n", Timestamp().c_str(), req.remote_addr.c_str(), req.method.c_str(),
                  req.target.c_str(), res.status, res.body.size());
      std::fflush(stdout);
    });
  }

  int port = options.port;
  const bool bound = port == 0 ? (port = server.bind_to_any_port(options.listen)) > 0
                               : server.bind_to_port(options.listen, port);
  if (!bound) {
    std::fprintf(stderr, "brinwick-scores: cannot listen on %s:%d\n", options.listen.c_str(), options.port);
    return 1;
  }
  std::printf("brinwick-scores: listening on http://%s:%d (%s)\n", options.listen.c_str(), port,
              options.database.rfind("sqlite:", 0) == 0 ? options.database.c_str() : "postgresql");
  std::fflush(stdout);

  std::thread waiter([&server, &stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  const bool clean = server.listen_after_bind();
  // listen_after_bind only returns once stopped; a failure of its own needs the waiter woken.
  if (!clean) kill(getpid(), SIGTERM);
  waiter.join();
  std::printf("brinwick-scores: stopped\n");
  return 0;
}
