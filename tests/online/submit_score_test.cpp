// The submission of an entered high score against a scripted server on loopback: SubmitScore's
// outcome for each way a request can end, and MainWindow::SendScore's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "online/loopback_server.h"
#include "online/record_decode.h"
#include "online/web_scores.h"
#include "platform/headless/headless.h"
#include "platform/http.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"

namespace {

using online_test::LoopbackServer;
using online_test::Reply;
using online_test::Request;

bool IsVersionQuery(const Request& r) { return r.target == "/cgi/version.pl?version&prg=Brinwick"; }
bool IsSubmission(const Request& r) { return r.target.rfind("/cgi/version.pl?hs&prg=Brinwick&inf=", 0) == 0; }

// A score server in miniature: the version query gets `version`, the submission `submission`.
struct ScriptedServer {
  ScriptedServer(Reply version, Reply submission)
      : server([this, version, submission](const Request& r) {
          if (IsVersionQuery(r)) return version;
          if (IsSubmission(r)) return submission;
          return Reply::Status(404);
        }) {}
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    for (const Request& r : server.requests())
      if (IsSubmission(r)) out.push_back(online_test::DecodeRecord(online_test::InfOf(r.target)));
    return out;
  }
  LoopbackServer server;
};

const Reply kVersion = Reply::Ok("Brinwick|1.0|0|0|tok3n|ok");
const Reply kStored = Reply::Ok("stored");

TEST(SubmitScore, OutcomeForEachWayTheRequestsEnd) {
  struct Case {
    const char* what;
    Reply version;
    Reply submission;
    bool sent;
    size_t requests;  // how many reached the server
    const char* p;    // the p the submission carried, when one went out
  } cases[] = {
      {"both answered", kVersion, kStored, true, 2, "tok3n"},
      {"four bars only", Reply::Ok("||||"), kStored, true, 2, ""},
      {"five fields, four bars", Reply::Ok("a|b|c|d|e"), kStored, true, 2, ""},
      {"version 500", Reply::Status(500), kStored, false, 1, nullptr},
      {"version 302", Reply::Redirect("/cgi/version.pl?hs"), kStored, false, 1, nullptr},
      {"version closed at once", Reply::Closed(), kStored, false, 1, nullptr},
      {"version stalls", Reply::Stalled(), kStored, false, 1, nullptr},
      {"version oversized", Reply::Ok("a|b|c|d|" + std::string(70000, 'e') + "|"), kStored, false, 1, nullptr},
      // The submission's own failure is a failure too, not a silent success.
      {"submission 500", kVersion, Reply::Status(500), false, 2, "tok3n"},
      {"submission 403", kVersion, Reply::Status(403), false, 2, "tok3n"},
      {"submission closed at once", kVersion, Reply::Closed(), false, 2, "tok3n"},
      {"submission stalls", kVersion, Reply::Stalled(), false, 2, "tok3n"},
  };
  for (const Case& c : cases) {
    ScriptedServer s(c.version, c.submission);
    // Short limits where a stall is to end the request; elsewhere limits no loaded machine meets.
    const bool stalls = c.version.kind == Reply::Stall || c.submission.kind == Reply::Stall;
    auto http = plat::CreateCurlHttp(
        stalls ? plat::HttpLimits{500, 1500, 64 * 1024} : plat::HttpLimits{60000, 120000, 64 * 1024}, true);
    const brinwick::SubmitResult r = brinwick::SubmitScore(*http, s.server.base(), "Abc", 1500, "Me");
    EXPECT_EQ(r.sent, c.sent) << c.what << ": " << r.failure;
    EXPECT_EQ(r.failure.empty(), c.sent) << c.what;
    EXPECT_EQ(s.server.requests().size(), c.requests) << c.what;
    if (c.p != nullptr) {
      ASSERT_EQ(s.Records().size(), 1u) << c.what;
      EXPECT_EQ(s.Records()[0], brinwick::BuildScoreRecord("Abc", 1500, c.p, "Me")) << c.what;
    }
  }
}

TEST(SubmitScore, NoServerIsAFailureWithNothingSent) {
  int port = 0;
  {
    LoopbackServer probe([](const Request&) { return Reply::Ok(""); });
    port = probe.port();
  }
  auto http = plat::CreateCurlHttp({500, 1500, 64 * 1024}, true);
  const auto r = brinwick::SubmitScore(*http, "http://127.0.0.1:" + std::to_string(port), "Abc", 1, "");
  EXPECT_FALSE(r.sent);
  EXPECT_NE(r.failure.find("version query"), std::string::npos) << r.failure;
}

// Backend options whose HTTP twin has the limits `limits`.
plat::headless::Options WithHttpLimits(const plat::HttpLimits& limits) {
  plat::headless::Options options;
  options.httpLimits = limits;
  return options;
}

// A program on the headless backend whose last game ended with `score`, the name `name` in the
// name field and `playerName` in the settings; its requests have the program's own limits
// unless `limits` says otherwise.
struct Program {
  Program(const std::string& webBase, int32_t score, const std::string& name, const std::string& playerName,
          const plat::HttpLimits& limits = {})
      : backend(WithHttpLimits(limits)) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    state.WorkingFolder = std::filesystem::current_path() / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(state.WorkingFolder);
    shell_test::WriteSmallPack(state.WorkingFolder);
    state.WebBase = webBase;
    form = std::make_unique<brinwick::MainWindow>(backend.platform(), state);
    backend.app().AttachWindow(*form);
    state.CurrentGame = std::make_unique<brinwick::GameSession>(*form);
    state.CurrentGame->Score = score;
    state.Config.PlayerName = playerName;
    state.Widgets.NameField->Text = name;
    state.ScreenState = brinwick::ScreenPleaseWait;
  }
  std::vector<std::string> HttpCalls() const {
    std::vector<std::string> out;
    for (const std::string& c : backend.Calls())
      if (c.rfind("http.", 0) == 0) out.push_back(c);
    return out;
  }
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  std::unique_ptr<brinwick::MainWindow> form;
};

TEST(SendScore, AStoredScoreLeadsToTheHighScoreTable) {
  ScriptedServer s(kVersion, kStored);
  Program p(s.server.base(), 4321, "Zoe", "Zoe|score=1");
  p.form->SendScore();
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenHighScores);
  ASSERT_EQ(s.Records().size(), 1u);
  EXPECT_EQ(s.Records()[0], "type=0|name=Zoe|score=4321|key=7|p=tok3n|add=Zoescore=1|z=00");
  const auto calls = p.HttpCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "http.Get " + s.server.base() + "/cgi/version.pl?version&prg=Brinwick");
  EXPECT_EQ(calls[1], "http.Result 200");
  EXPECT_EQ(calls[2].rfind("http.Get " + s.server.base() + "/cgi/version.pl?hs&prg=Brinwick&inf=", 0), 0u);
}

TEST(SendScore, AFailedSubmissionOffersTheRetryWhichRepeatsBothRequests) {
  int submissions = 0;
  LoopbackServer server([&](const Request& r) {
    if (IsVersionQuery(r)) return Reply::Ok("a|b|c|d|t" + std::to_string(submissions) + "|");
    return ++submissions == 1 ? Reply::Status(503) : kStored;
  });
  Program p(server.base(), 700, "Abc", "");
  p.form->SendScore();
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenConnectFailed);
  p.state.ScreenState = brinwick::ScreenPleaseWait;
  p.form->SendScore();
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenHighScores);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_TRUE(IsVersionQuery(requests[0]) && IsSubmission(requests[1]) && IsVersionQuery(requests[2]) &&
              IsSubmission(requests[3]));
  // The retry carries the fresh answer's value.
  EXPECT_EQ(online_test::DecodeRecord(online_test::InfOf(requests[3].target)),
            brinwick::BuildScoreRecord("Abc", 700, "t1", ""));
}

TEST(SendScore, AStallingServerEndsInTheConnectDialogWhenTheTimeLimitRunsOut) {
  // Short limits in place of the program's ten seconds (the client's own suite checks that a
  // limit runs out as a timeout); the flow must end, in the dialog, after the one request.
  ScriptedServer s(Reply::Stalled(), kStored);
  Program p(s.server.base(), 500, "Abc", "", plat::HttpLimits{500, 1500, 64 * 1024});
  p.form->SendScore();
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenConnectFailed);
  EXPECT_EQ(s.server.requests().size(), 1u);
  ASSERT_FALSE(p.HttpCalls().empty());
  EXPECT_NE(p.HttpCalls().back().find("http.Result failed"), std::string::npos) << p.HttpCalls().back();
}

TEST(SendScore, WithoutAFinishedGameNothingGoesOut) {
  ScriptedServer s(kVersion, kStored);
  Program p(s.server.base(), 500, "Abc", "");
  p.state.CurrentGame.reset();
  p.form->SendScore();
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenConnectFailed);
  EXPECT_TRUE(s.server.requests().empty());
  EXPECT_TRUE(p.HttpCalls().empty());
}

TEST(SendScore, NoServerEndsInTheConnectDialog) {
  int port = 0;
  {
    LoopbackServer probe([](const Request&) { return Reply::Ok(""); });
    port = probe.port();
  }
  Program p("http://127.0.0.1:" + std::to_string(port), 500, "Abc", "");
  p.form->SendScore();
  EXPECT_EQ(p.state.ScreenState, brinwick::ScreenConnectFailed);
}

}  // namespace
