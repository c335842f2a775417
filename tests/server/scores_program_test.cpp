// brinwick-scores as a program: the game's client against it, a log line a request, a clean
// stop on SIGTERM, a restart that keeps the table, and its options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "online/web_scores.h"
#include "platform/http.h"
#include "server/raw_http.h"
#include "server/scores_server.h"

namespace {

using server_test::ScoresServer;

// Names the database after the running test, in the working folder, and removes what an earlier
// run left, so each call hands out an empty database. A test that restarts the server must
// therefore call this once and pass the same URL to both servers.
std::string Database() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const auto file = std::filesystem::current_path() / (std::string(info->name()) + ".db");
  // SQLite in its write-ahead mode keeps `-wal` and `-shm` files beside the database; they go too,
  // so that a new file never meets the log of an old one.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  return "sqlite:" + file.string();
}

// Counts occurrences of `part`, not lines: the search resumes one character after each hit, so
// overlapping ones count too ("aa" is found twice in "aaa"). It gives the number of log lines only
// where `part` can stand once in a line.
int Lines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ScoresProgram, TheGameSendsAScoreThePageListsItAndSigtermStopsCleanly) {
  // Port 0 lets the system pick a free port; `base()` then holds the address read from the
  // server's "listening on" line, and is empty if the server ended before printing it.
  ScoresServer server(BRINWICK_SCORES, {"--port", "0", "--database", Database()});
  ASSERT_FALSE(server.base().empty()) << server.Output();
  auto http = plat::CreateCurlHttp({}, true);
  const brinwick::SubmitResult sent = brinwick::SubmitScore(*http, server.base(), "Zed", 31337, "<i>me</i>");
  EXPECT_TRUE(sent.sent) << sent.failure;
  const plat::HttpResult page = http->Get(server.base() + "/cgi/version.pl?prg=Brinwick&show&type=0");
  ASSERT_TRUE(page.ok()) << page.message;
  EXPECT_NE(
      page.body.find(
          "<td class=\"name\">Zed</td><td class=\"add\">&lt;i&gt;me&lt;/i&gt;</td><td class=\"score\">31337</td>"),
      std::string::npos);
  const plat::HttpResult home = http->Get(server.base() + "/");
  EXPECT_TRUE(home.ok());
  // The one request here that is meant to fail; it accounts for the single 404 counted in the log
  // below.
  EXPECT_EQ(http->Get(server.base() + "/cgi/version.pl?version&prg=Nobody").status, 404);

  const int status = server.Stop();
  // Checking for a normal exit as well as for 0 tells a server that handled SIGTERM from one the
  // signal killed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Read after `Stop()`, which joins the reading thread at the end of the output, so the last
  // lines are in it.
  const std::string log = server.Output();
  EXPECT_EQ(Lines(log, " GET /cgi/version.pl?version&prg=Brinwick 200 "), 1) << log;
  // The pattern ends at `inf=` because the encoded record that follows differs with each token.
  EXPECT_EQ(Lines(log, " GET /cgi/version.pl?hs&prg=Brinwick&inf="), 1) << log;
  EXPECT_EQ(Lines(log, " GET /cgi/version.pl?prg=Brinwick&show&type=0 200 "), 1) << log;
  EXPECT_EQ(Lines(log, " GET / 200 "), 1) << log;
  EXPECT_EQ(Lines(log, " 404 "), 1) << log;
  EXPECT_NE(log.find("stopped"), std::string::npos) << log;
}

TEST(ScoresProgram, ARestartKeepsTheTable) {
  const std::string db = Database();
  auto http = plat::CreateCurlHttp({}, true);
  {
    // The inner block ends this server: its destructor sends SIGTERM and waits, so the second one
    // opens the database only after the first has gone.
    ScoresServer server(BRINWICK_SCORES, {"--port", "0", "--database", db, "--log-level", "error"});
    ASSERT_FALSE(server.base().empty()) << server.Output();
    EXPECT_TRUE(brinwick::SubmitScore(*http, server.base(), "Kept", 555, "").sent);
    EXPECT_EQ(server.Output().find(" GET "), std::string::npos);  // no request lines at this level
  }
  ScoresServer again(BRINWICK_SCORES, {"--port", "0", "--database", db});
  ASSERT_FALSE(again.base().empty()) << again.Output();
  const plat::HttpResult page = http->Get(again.base() + "/cgi/version.pl?prg=Brinwick&show&type=0");
  EXPECT_NE(page.body.find(">Kept<"), std::string::npos);
}

TEST(ScoresProgram, Options) {
  // Status 2 goes with a command line refused as such, like port 70000 or the prefix length 33;
  // status 1 with options that are well formed but name a database or a listening address the
  // start then fails on.
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
    const char* output;  // expected on standard output, or null
  } cases[] = {
      {{"--help"}, 0, "--database URL"},
      {{"--port"}, 2, nullptr},
      {{"--port", "70000"}, 2, nullptr},
      {{"--frobnicate", "1"}, 2, nullptr},
      {{"--log-level", "loud"}, 2, nullptr},
      {{"--port", "0", "--database", "mysql://x"}, 1, nullptr},
      {{"--port", "0", "--listen", "203.0.113.7", "--database", "sqlite::memory:"}, 1, nullptr},
      {{"--port", "0", "--listen", "scores.example", "--database", "sqlite::memory:"}, 1, nullptr},
      {{"--version"}, 0, "brinwick-scores " BRINWICK_VERSION "\n"},
      {{"--trusted-proxy", "proxy.example"}, 2, nullptr},
      {{"--trusted-proxy", "10.0.0.0/33"}, 2, nullptr},
      {{"--connections-per-address", "0"}, 2, nullptr},
      {{"--connections", "many"}, 2, nullptr},
      {{"--request-timeout", "0"}, 2, nullptr},
      {{"--header-bytes", "100"}, 2, nullptr},
      {{"--database-timeout", "60000"}, 2, nullptr},
      {{"--threads", "0"}, 2, nullptr},
  };
  for (const Case& c : cases) {
    // The constructor returns early once the process has ended and has by then collected its
    // status, so `Stop()` below sends no signal and returns the program's own exit status.
    ScoresServer server(BRINWICK_SCORES, c.args);
    EXPECT_TRUE(server.base().empty()) << c.args[0];
    const int status = server.Stop();
    EXPECT_TRUE(WIFEXITED(status)) << c.args[0];
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << c.args[0];
    if (c.output) {
      EXPECT_NE(server.Output().find(c.output), std::string::npos) << c.args[0];
    }
  }
}

TEST(ScoresProgram, BehindATrustedProxyEachPlayerHasTheirOwnTokenRate) {
  ScoresServer server(BRINWICK_SCORES, {"--port", "0", "--database", Database(), "--tokens-per-minute", "2",
                                        "--trusted-proxy", "127.0.0.1", "--trusted-proxy", "10.9.0.0/16"});
  ASSERT_FALSE(server.base().empty()) << server.Output();
  const std::string version = "/cgi/version.pl?version&prg=Brinwick";
  // `from` is the address the connection is made from and `forwarded` what the header claims; null
  // sends no header at all.
  auto ask = [&](const char* from, const char* forwarded) {
    const std::string header = forwarded ? std::string("X-Forwarded-For: ") + forwarded + "\r\n" : std::string();
    return server_test::Get(from, server.port(), version, header).status;
  };
  struct Step {
    const char* from;
    const char* forwarded;
    int status;
  } steps[] = {
      // Two players behind the proxy, each with their own two tokens a minute.
      {"127.0.0.1", "198.51.100.1", 200},
      {"127.0.0.1", "6.6.6.6, 198.51.100.1", 200},
      {"127.0.0.1", "198.51.100.1, 10.9.3.4", 429},
      {"127.0.0.1", "198.51.100.2", 200},
      // The proxy's own requests are the proxy's.
      {"127.0.0.1", nullptr, 200},
      // Anyone else's header is ignored: one rate for the address, whatever it claims.
      {"127.0.0.2", "198.51.100.3", 200},
      {"127.0.0.2", "198.51.100.4", 200},
      {"127.0.0.2", "198.51.100.5", 429},
  };
  for (const Step& s : steps)
    EXPECT_EQ(ask(s.from, s.forwarded), s.status) << s.from << " " << (s.forwarded ? s.forwarded : "");
  server.Stop();
  const std::string log = server.Output();
  // The log names the client the rate was counted for, not the proxy that connected.
  EXPECT_EQ(Lines(log, " 198.51.100.1 GET " + version + " 200 "), 2) << log;
  EXPECT_EQ(Lines(log, " 198.51.100.1 GET " + version + " 429 "), 1) << log;
  EXPECT_EQ(Lines(log, " 127.0.0.2 GET "), 3) << log;
  EXPECT_EQ(Lines(log, "198.51.100.3"), 0) << log;
}

TEST(ScoresProgram, ControlCharactersOfARequestAreEscapedInTheLog) {
  ScoresServer server(BRINWICK_SCORES, {"--port", "0", "--database", Database()});
  ASSERT_FALSE(server.base().empty()) << server.Output();
  // Written by hand on a bare connection so that the control bytes reach the server exactly as
  // given.
  const int fd = server_test::ConnectFrom("127.0.0.1", server.port());
  ASSERT_GE(fd, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(server_test::SendAll(
      fd, "GET /\x1b[2J\x1b]0;owned\x07\\x41\x7f HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(server_test::ReadAnswer(fd, 60, start).status, 404);
  close(fd);
  server.Stop();
  const std::string log = server.Output();
  // A backslash that came in the request is doubled, so the literal text `\x41` is logged as
  // `\\x41` and cannot be taken for an escaped byte.
  EXPECT_NE(log.find(" GET /\\x1b[2J\\x1b]0;owned\\x07\\\\x41\\x7f 404 "), std::string::npos) << log;
  // Newline is the one control character let through, as the end of a log line. Bytes from 0x80 up
  // fail the test whether `char` is signed or not.
  for (const char c : log) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << static_cast<int>(c);
}

}  // namespace
