// brinwick-scores as a program: the game's client against it, a log line a request, a clean
// stop on SIGTERM, a restart that keeps the table, and its options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "online/web_scores.h"
#include "platform/http.h"
#include "server/scores_server.h"

namespace {

using server_test::ScoresServer;

std::string Database() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const auto file = std::filesystem::current_path() / (std::string(info->name()) + ".db");
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  return "sqlite:" + file.string();
}

int Lines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ScoresProgram, TheGameSendsAScoreThePageListsItAndSigtermStopsCleanly) {
  ScoresServer server(BRINWICK_SCORES, {"--port", "0", "--database", Database()});
  ASSERT_FALSE(server.base().empty()) << server.Output();
  auto http = plat::CreateCurlHttp({}, true);
  const brinwick::SubmitResult sent = brinwick::SubmitScore(*http, server.base(), "Zed", 31337, "<i>me</i>");
  EXPECT_TRUE(sent.sent) << sent.failure;
  const plat::HttpResult page = http->Get(server.base() + "/cgi/version.pl?prg=Brinwick&show&type=0");
  ASSERT_TRUE(page.ok()) << page.message;
  EXPECT_NE(page.body.find("<td class=\"name\">Zed</td><td class=\"add\">&lt;i&gt;me&lt;/i&gt;</td><td class=\"score\">31337</td>"),
            std::string::npos);
  const plat::HttpResult home = http->Get(server.base() + "/");
  EXPECT_TRUE(home.ok());
  EXPECT_EQ(http->Get(server.base() + "/cgi/version.pl?version&prg=Nobody").status, 404);

  const int status = server.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string log = server.Output();
  EXPECT_EQ(Lines(log, " GET /cgi/version.pl?version&prg=Brinwick 200 "), 1) << log;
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
  };
  for (const Case& c : cases) {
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

}  // namespace
