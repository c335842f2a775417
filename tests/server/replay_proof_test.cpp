// Scores proven by their replays, on the real programs: a game played through the headless runner
// against a score server of its own is sent and uploaded by the game itself and comes out proven;
// forged, repeated, oversized, endless and everlasting replays never prove anything; a replay
// queued when the server stops is judged when it starts again; a flood of uploads keeps the
// queue, the verifiers and the memory within their limits.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/replay_file.h"
#include "common/web_address.h"
#include "online/web_scores.h"
#include "platform/http.h"
#include "server/raw_http.h"
#include "server/scores_server.h"
#include "settings/options.h"
#include "shell/game_folder.h"

namespace {

namespace fs = std::filesystem;
using server_test::ScoresServer;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A game folder whose table any score enters, with sound and music off.
fs::path GameFolder(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  brinwick::Settings settings;
  settings.MusicOn = false;
  settings.SoundOn = false;
  brinwick::HighScoreTable table;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) table[i] = {"Nobody", -1 - i};
  shell_test::WriteConfigFile(dir, settings, table);
  return dir;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult Headless(const std::string& args, const fs::path& stem) {
  const std::string out = stem.string() + ".out", err = stem.string() + ".err";
  const int raw = std::system(("'" BRINWICK_HEADLESS "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// Starts a game, fires for `fireMs` of the game's time, leaves it, enters "Zoe" and sends the
// score; the score of the game, or -1.
int PlayAndSend(const fs::path& dir, const std::string& base, int fireMs) {
  const fs::path script = dir.string() + ".play";
  std::ofstream(script) << "wait 6000\nexpect screen 1\nkey Enter\nwait 3000\nexpect phase 1\nhold LCtrl\nwait "
                        << fireMs
                        << "\nrelease LCtrl\nkey Escape\nwait 100\nkey Y\nwait 5000\nexpect screen 34\nkey Z\nkey O\n"
                           "key E\nwait 100\nkey Enter\nwait 100\nexpect screen 35\nkey Enter\nwait 100\nexpect "
                           "screen 4\nstate\n";
  const std::string host = base.substr(7);
  const RunResult r =
      Headless("-C '" + dir.string() + "' --record --web-host " + host + " '" + script.string() + "'", dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t at = r.out.rfind(" score=");
  return at == std::string::npos ? -1 : std::atoi(r.out.c_str() + at + 7);
}

fs::path OnlyReplay(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir / brinwick::kReplayFolder))
    if (e.path().extension() == ".replay") return e.path();
  return {};
}

// Waits for `done`, up to `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string Fetch(const ScoresServer& s, const std::string& target) {
  return server_test::Get("127.0.0.1", s.port(), target).body;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A record of `score` stored through the game's own requests; its token. Each has a player
// setting of its own: the same record again from the same client would be taken as a repeat.
std::string StoreRecord(const ScoresServer& s, const std::string& name, int32_t score) {
  static std::atomic<int> made{0};
  auto http = plat::CreateCurlHttp({}, true);
  const plat::HttpResult version = http->Get(brinwick::VersionQueryUrl(s.base()));
  EXPECT_TRUE(version.ok()) << version.message;
  const std::string token = brinwick::FifthField(version.body);
  const std::string record = brinwick::BuildScoreRecord(name, score, token, "forger " + std::to_string(++made));
  const plat::HttpResult sent = http->Get(brinwick::SubmissionUrl(s.base(), brinwick::EncodeScoreRecord(record)));
  EXPECT_TRUE(sent.ok()) << sent.message << sent.body;
  return token;
}

// A POST of `body` to /cgi/replay?p=TOKEN over a plain socket, with Content-Length unless
// `headers` are given instead.
server_test::RawAnswer PostReplay(int port, const std::string& token, const std::string& body,
                                  const std::string& from = "127.0.0.1", const std::string* headers = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = server_test::ConnectFrom(from, port);
  if (fd < 0) return {};
  const std::string head = headers ? *headers : "Content-Length: " + std::to_string(body.size()) + "\r\n";
  server_test::RawAnswer a;
  if (server_test::SendAll(
          fd, "POST /cgi/replay?p=" + token + " HTTP/1.1\r\nHost: scores\r\n" + head + "Connection: close\r\n\r\n") &&
      (body.empty() || server_test::SendAll(fd, body)))
    a = server_test::ReadAnswer(fd, 60, start);
  close(fd);
  return a;
}

// The replay's frames again into a new file: the first `keep` of them (all when 0), then the
// last kept one `repeat` more times, and the header as `change` leaves it, checksum made right.
std::string Rewritten(const std::string& bytes, const std::function<void(brinwick::ReplayHeader&)>& change,
                      uint64_t keep = 0, uint64_t repeat = 0) {
  brinwick::ReplayReader r;
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  EXPECT_TRUE(r.Open(bytes, brinwick::ProgramVersion(), &problem, &error)) << error;
  brinwick::ReplayWriter w;
  brinwick::ReplayFrame f;
  auto put = [&](const brinwick::ReplayFrame& frame) {
    for (brinwick::ReplayEvent e : frame.events) w.AddEvent(e);
    const uint32_t calls = frame.changes.empty() ? 1 : frame.changes.back().first + 1;
    for (uint32_t c = 0; c < calls; ++c) w.AddTick(frame.TickAt(c));
    w.EndFrame(frame.keys, frame.mouse);
  };
  while ((keep == 0 || w.Frames() < keep) && r.Next(f)) put(f);
  f.events.clear();
  for (uint64_t i = 0; i < repeat; ++i) put(f);
  brinwick::ReplayHeader h = r.Header();
  change(h);
  return w.Finish(h);
}

std::vector<std::string> ServerArgs(const fs::path& dir, const fs::path& game, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--port",
                                   "0",
                                   "--database",
                                   "sqlite:" + (dir / "scores.db").string(),
                                   "--replays",
                                   (dir / "kept").string(),
                                   "--verifier",
                                   BRINWICK_HEADLESS,
                                   "--game-folder",
                                   game.string(),
                                   "--verify-memory",
                                   BRINWICK_VERIFY_MEMORY,
                                   "--tokens-per-minute",
                                   "0",
                                   "--request-timeout",
                                   "3"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(ReplayProof, AGamePlayedThroughTheRunnerComesOutProvenAndItsReplayVerifies) {
  const fs::path dir = Fresh("e2e");
  const fs::path game = GameFolder("e2e-game");
  ScoresServer server(BRINWICK_SCORES, ServerArgs(dir, game));
  ASSERT_FALSE(server.base().empty()) << server.Output();
  const int score = PlayAndSend(game, server.base(), 20000);
  ASSERT_GE(score, 0);

  const std::string expected = "{\"name\":\"Zoe\",\"score\":" + std::to_string(score);
  std::string json;
  const bool proven = WaitFor([&] {
    json = Fetch(server, "/scores.json");
    return json.find(expected) != std::string::npos && json.find("\"proven\":true") != std::string::npos;
  });
  ASSERT_TRUE(proven) << json << "\n" << server.Output();
  // The log is read from the server's output as it comes.
  EXPECT_TRUE(WaitFor([&] {
    const std::string log = server.Output();
    return log.find(" proven: ") != std::string::npos && log.find("POST /cgi/replay") != std::string::npos;
  })) << server.Output();
  // The game's own requests, in order: the token, the record, the replay.
  const std::string log = server.Output();
  const size_t token = log.find("GET /cgi/version.pl?version"), record = log.find("GET /cgi/version.pl?hs&"),
               upload = log.find("POST /cgi/replay?p=");
  ASSERT_NE(upload, std::string::npos) << log;
  EXPECT_LT(token, record);
  EXPECT_LT(record, upload);
  EXPECT_NE(log.find(" 202 ", upload), std::string::npos) << log;
  EXPECT_NE(log.find("proven: played to " + std::to_string(score)), std::string::npos) << log;

  // The listed replay, downloaded, is the game's and verifies.
  const size_t at = json.find("\"replay\":\"");
  ASSERT_NE(at, std::string::npos) << json;
  const std::string path = json.substr(at + 10, json.find('"', at + 10) - at - 10);
  const server_test::RawAnswer download = server_test::Get("127.0.0.1", server.port(), path);
  ASSERT_EQ(download.status, 200) << path;
  EXPECT_EQ(download.body, ReadFile(OnlyReplay(game)));
  const fs::path file = dir / "downloaded.replay";
  std::ofstream(file, std::ios::binary) << download.body;
  const RunResult v = Headless("-C '" + game.string() + "' --verify-replay '" + file.string() + "'", dir / "verify");
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  EXPECT_NE(v.out.find("score=" + std::to_string(score) + " recorded_score=" + std::to_string(score)),
            std::string::npos)
      << v.out;

  // The page marks it and links its replay; the proven-only page lists it too.
  const std::string page = Fetch(server, "/cgi/version.pl?prg=Brinwick&show&type=0");
  EXPECT_NE(page.find("<td class=\"proven\">&#10003; <a href=\"" + path + "\">replay</a></td>"), std::string::npos)
      << page;
  StoreRecord(server, "Unproven", score + 1000);
  const std::string all = Fetch(server, "/cgi/version.pl?prg=Brinwick&show&type=0&proven=0");
  const std::string only = Fetch(server, "/cgi/version.pl?prg=Brinwick&show&type=0&proven=1");
  EXPECT_NE(all.find(">Unproven<"), std::string::npos) << all;
  EXPECT_EQ(only.find(">Unproven<"), std::string::npos) << only;
  EXPECT_NE(only.find(">Zoe<"), std::string::npos) << only;
  // An unproven entry has no replay to download.
  EXPECT_NE(Fetch(server, "/scores.json")
                .find("\"name\":\"Unproven\",\"score\":" + std::to_string(score + 1000) + ",\"date\":\""),
            std::string::npos);
  EXPECT_EQ(server_test::Get("127.0.0.1", server.port(), "/replay/2.replay").status, 404);
}

TEST(ReplayProof, ForgedRepeatedOversizedAndEndlessReplaysProveNothing) {
  const fs::path dir = Fresh("forged");
  const fs::path game = GameFolder("forged-game");
  ScoresServer server(BRINWICK_SCORES, ServerArgs(dir, game, {"--verify-cpu", "1", "--longest-game", "60"}));
  ASSERT_FALSE(server.base().empty()) << server.Output();
  // The genuine game, and beside it another game of its own, longer, to another score.
  const fs::path other = GameFolder("forged-other");
  int otherScore = -1;
  std::thread otherGame([&] { otherScore = PlayAndSend(other, server.base(), 40000); });
  const int score = PlayAndSend(game, server.base(), 15000);
  otherGame.join();
  ASSERT_GE(score, 0);
  ASSERT_GE(otherScore, 0);
  ASSERT_NE(otherScore, score);
  ASSERT_TRUE(WaitFor([&] { return Count(Fetch(server, "/scores.json"), "\"proven\":true") == 2; })) << server.Output();
  const std::string genuine = ReadFile(OnlyReplay(game));
  const std::string another = ReadFile(OnlyReplay(other));

  struct Case {
    const char* what;
    int32_t recordScore;
    std::string body;
    int status;          // the upload's answer
    std::string judged;  // for a queued one: what the log says of it (empty: not queued)
    bool kept;           // kept among the failed replays
  };
  const Case cases[] = {
      {"a record higher than its replay", score + 500, genuine, 422, "", true},
      {"the header's score raised, the checksum made right", score + 500,
       Rewritten(genuine, [&](brinwick::ReplayHeader& h) { h.score = score + 500; }), 202,
       ("the final score is " + std::to_string(score)), true},
      {"a replay of another game", score, another, 422, "", true},
      {"a replay of another game, its score made the record's", score,
       Rewritten(another, [&](brinwick::ReplayHeader& h) { h.score = score; }), 202,
       ("the final score is " + std::to_string(otherScore)), true},
      {"the same game for another record", score, genuine, 202, "the same game proves another entry", true},
      {"a replay of another version of the rules", score,
       Rewritten(genuine, [](brinwick::ReplayHeader& h) { h.rules = brinwick::kRulesVersion + 1; }), 422, "", false},
      {"a game of more than the hour the server proves", score,
       Rewritten(
           genuine, [](brinwick::ReplayHeader&) {}, 500, 61ull * 10000),
       413, "", false},
      // Its clock stands still after the first frames: the game would never end; the tape does.
      {"a game whose clock stands still", score,
       Rewritten(
           genuine, [](brinwick::ReplayHeader&) {}, 500, 100000),
       // The tape ends it, or on a slow build the CPU limit does first.
       202, "the final score is 0|the verifier ran past 1 s of CPU", true},
      {"not a replay", score, std::string(1000, 'x'), 400, "", false},
  };
  // Every case is sent first, so that the verifiers judge the queued ones side by side; each
  // record is the entry after the last (the two games are entries 1 and 2), and the log names
  // the entry it judges.
  size_t kept = 0;
  std::vector<std::pair<const Case*, std::string>> queued;
  int64_t entry = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.body.size(), brinwick::kMaxReplayUpload);
    const std::string token = StoreRecord(server, "Forger", c.recordScore);
    ++entry;
    const server_test::RawAnswer a = PostReplay(server.port(), token, c.body);
    EXPECT_EQ(a.status, c.status) << a.body;
    kept += c.kept;
    if (c.judged.empty()) continue;
    // Sent twice: the second is refused whatever it holds, judged or not.
    EXPECT_EQ(PostReplay(server.port(), token, genuine).status, 409);
    queued.emplace_back(&c, "replay " + std::to_string(entry) + " failed: ");
  }
  // Every queued one is judged, as failed, with one of the reasons its case allows ("a|b") in
  // the log line of its entry.
  for (const auto& [c, head] : queued) {
    SCOPED_TRACE(c->what);
    std::string line;
    EXPECT_TRUE(WaitFor([&, head = head] {
      const std::string log = server.Output();
      const size_t at = log.find(head);
      if (at == std::string::npos) return false;
      line = log.substr(at, log.find('\n', at) - at);
      return true;
    })) << head
        << "...\n"
        << server.Output();
    bool allowed = false;
    for (size_t from = 0; from <= c->judged.size();) {
      const size_t bar = std::min(c->judged.find('|', from), c->judged.size());
      allowed = allowed || line.find(c->judged.substr(from, bar - from)) != std::string::npos;
      from = bar + 1;
    }
    EXPECT_TRUE(allowed) << "expected " << c->judged << " in: " << line;
  }

  // A token no record was stored with, and one never given out.
  auto http = plat::CreateCurlHttp({}, true);
  const std::string unused = brinwick::FifthField(http->Get(brinwick::VersionQueryUrl(server.base())).body);
  EXPECT_EQ(PostReplay(server.port(), unused, genuine).status, 403);
  EXPECT_EQ(PostReplay(server.port(), "aaaaaaaaaaaaaaaaaaaa", genuine).status, 403);
  EXPECT_EQ(PostReplay(server.port(), "../../etc", genuine).status, 400);

  // Bodies the front refuses before reading them: 256 KiB and a byte, no length, chunked.
  const std::string token = StoreRecord(server, "Forger", score);
  EXPECT_EQ(PostReplay(server.port(), token, std::string(256 * 1024 + 1, 'r')).status, 413);
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  EXPECT_EQ(PostReplay(server.port(), token, "5\r\nhello\r\n0\r\n\r\n", "127.0.0.1", &chunked).status, 411);
  const std::string none;
  EXPECT_EQ(PostReplay(server.port(), token, "", "127.0.0.1", &none).status, 411);

  // A body that never ends: the connection is closed at the request deadline, and the record
  // can still take its replay.
  {
    const int fd = server_test::ConnectFrom("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(server_test::SendAll(fd, "POST /cgi/replay?p=" + token +
                                             " HTTP/1.1\r\nHost: scores\r\nContent-Length: 5000\r\n\r\n" +
                                             genuine.substr(0, 100)));
    const server_test::RawAnswer a = server_test::ReadAnswer(fd, 90, std::chrono::steady_clock::now());
    EXPECT_TRUE(a.closed || a.status == 0);
    close(fd);
    EXPECT_EQ(PostReplay(server.port(), token, std::string(500, 'x')).status, 400);
  }

  // Nothing false is listed as proven: only the two games that were played.
  const std::string json = Fetch(server, "/scores.json");
  EXPECT_EQ(Count(json, "\"proven\":true"), 2u) << json;
  EXPECT_EQ(Count(json, "\"name\":\"Zoe\""), 2u) << json;
  EXPECT_EQ(Count(json, "\"name\":\"Forger\""), Count(json, "\"name\":\"Forger\",\"score\":")) << json;
  EXPECT_EQ(Count(json, "\"replay\":\"/replay/"), 2u) << json;
  EXPECT_EQ(Count(json, "\"proven\":true,\"replay\":\"/replay/"), 2u) << json;
  // The failed ones are kept for inspection.
  size_t failedKept = 0;
  for (const auto& e : fs::directory_iterator(dir / "kept" / "failed")) failedKept += e.path().extension() == ".replay";
  EXPECT_EQ(failedKept, kept);
}

// A verifier of the test's own: a script that does what `body` says.
fs::path FakeVerifier(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path file = dir / name;
  std::ofstream(file) << "#!/bin/bash\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

TEST(ReplayProof, TheVerifierIsHeldToItsCpuAndClockLimitsAndHasNoNetwork) {
  const fs::path dir = Fresh("limits");
  const fs::path game = GameFolder("limits-game");
  fs::create_directories(dir / "genuine");
  // The server of the genuine game, to record one and to be the address a verifier would reach.
  ScoresServer genuineServer(BRINWICK_SCORES, ServerArgs(dir / "genuine", game));
  ASSERT_FALSE(genuineServer.base().empty()) << genuineServer.Output();
  const int score = PlayAndSend(game, genuineServer.base(), 8000);
  ASSERT_GE(score, 0);
  const std::string genuine = ReadFile(OnlyReplay(game));
  const std::string proof = "echo 'replay frames=1 recorded_frames=1 score=" + std::to_string(score) +
                            " recorded_score=" + std::to_string(score) +
                            " rules=" + std::to_string(brinwick::kRulesVersion) + " digest=00000000000000aa'";
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> options;
    std::string judged;
  };
  const Case cases[] = {
      {"spins", "while :; do :; done", {"--verify-cpu", "1"}, "failed: the verifier ran past 1 s of CPU"},
      {"sleeps", "sleep 600", {"--verify-time", "2"}, "failed: the verifier ran past 2 s"},
      // It would say "proven" only when it reached the server.
      {"reaches out",
       "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(genuineServer.port()) + " || exit 3\n" + proof,
       {},
       "failed: the verifier failed (status 3)"},
      // The same script without the connection proves: the judge reads its line.
      {"says proven", proof, {}, "proven: played to " + std::to_string(score) + " in 1 frames"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path here = dir / std::to_string(n++);
    fs::create_directories(here);
    std::vector<std::string> args = ServerArgs(here, game, c.options);
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--verifier") args[i + 1] = FakeVerifier(here, "verifier", c.script).string();
    ScoresServer server(BRINWICK_SCORES, args);
    ASSERT_FALSE(server.base().empty()) << server.Output();
    const std::string token = StoreRecord(server, "Limit", score);
    EXPECT_EQ(PostReplay(server.port(), token, genuine).status, 202);
    EXPECT_TRUE(WaitFor([&] { return server.Output().find(" replay 1 ") != std::string::npos; }, 120))
        << server.Output();
    EXPECT_NE(server.Output().find("replay 1 " + c.judged), std::string::npos) << server.Output();
  }
  // No verifier reached the server.
  EXPECT_EQ(Count(genuineServer.Output(), "\n"), Count(genuineServer.Output(), "GET ") +
                                                     Count(genuineServer.Output(), "POST ") +
                                                     Count(genuineServer.Output(), " replay ") + 1)
      << genuineServer.Output();
}

// A replay of `frames` empty frames that says it scored `score`.
std::string SmallReplay(int32_t score, uint64_t frames) {
  brinwick::ReplayWriter w;
  for (uint64_t i = 0; i < frames; ++i) {
    w.AddTick(static_cast<uint32_t>(1000 + 7 * i));
    w.EndFrame(brinwick::KeySnapshot{}, plat::MouseState{});
  }
  brinwick::ReplayHeader h;
  h.version = brinwick::ProgramVersion();
  h.date = "2026-12-19 10:00:00";
  h.score = score;
  h.end = "name";
  return w.Finish(h);
}

TEST(ReplayProof, AReplayQueuedWhenTheServerStopsIsJudgedWhenItStartsAgain) {
  const fs::path dir = Fresh("restart");
  const fs::path game = GameFolder("restart-game");
  auto withVerifier = [&](const std::string& name, const std::string& script) {
    std::vector<std::string> args = ServerArgs(dir, game);
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--verifier") args[i + 1] = FakeVerifier(dir, name, script).string();
    return args;
  };
  const fs::path started = dir / "started";
  {
    // Its verifier is still at work when the server is stopped.
    ScoresServer server(BRINWICK_SCORES, withVerifier("stuck", "touch '" + started.string() + "'\nexec sleep 600"));
    ASSERT_FALSE(server.base().empty()) << server.Output();
    const std::string token = StoreRecord(server, "Queued", 10);
    ASSERT_EQ(PostReplay(server.port(), token, SmallReplay(10, 50)).status, 202);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(started); })) << server.Output();
    const int status = server.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << server.Output();
    EXPECT_EQ(server.Output().find("replay 1 failed"), std::string::npos) << server.Output();
  }
  EXPECT_TRUE(fs::exists(dir / "kept" / "queue" / "1.replay"));
  const std::string proof = "echo 'replay frames=50 recorded_frames=50 score=10 recorded_score=10 rules=" +
                            std::to_string(brinwick::kRulesVersion) + " digest=00000000000000bb'";
  ScoresServer again(BRINWICK_SCORES, withVerifier("proves", proof));
  ASSERT_FALSE(again.base().empty()) << again.Output();
  EXPECT_TRUE(WaitFor([&] { return Count(Fetch(again, "/scores.json"), "\"proven\":true") == 1; })) << again.Output();
  EXPECT_TRUE(WaitFor([&] { return again.Output().find("replay 1 proven: played to 10") != std::string::npos; }))
      << again.Output();
  EXPECT_TRUE(fs::exists(dir / "kept" / "proven" / "1.replay"));
  EXPECT_FALSE(fs::exists(dir / "kept" / "queue" / "1.replay"));
}

// Processes whose parent is `pid`.
int Children(pid_t pid) {
  int n = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    // Read with plain calls: a process may end while it is read (the read fails with ESRCH).
    const int fd = open((std::string("/proc/") + e->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buf[512];
    const ssize_t got = read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (got <= 0) continue;
    const std::string text(buf, static_cast<size_t>(got));
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid) ++n;
  }
  closedir(proc);
  return n;
}

TEST(ReplayProof, AFloodOfUploadsKeepsTheQueueTheVerifiersAndTheMemoryWithinTheirLimits) {
  const fs::path dir = Fresh("flood");
  const fs::path game = GameFolder("flood-game");
  server_test::RaiseOpenFiles();
  // A sanitized server keeps freed memory in quarantine (256 MB by default), which would count
  // every byte the flood passed through it; a small one leaves what it holds on to.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", ((asan && *asan ? std::string(asan) + ":" : std::string()) + "quarantine_size_mb=4").c_str(),
         1);
  ScoresServer server(BRINWICK_SCORES,
                      ServerArgs(dir, game, {"--verifiers", "2", "--proof-queue", "8", "--uploads-at-once", "16"}));
  ASSERT_FALSE(server.base().empty()) << server.Output();
  const int score = PlayAndSend(game, server.base(), 10000);
  ASSERT_GE(score, 0);
  ASSERT_TRUE(WaitFor([&] { return Count(Fetch(server, "/scores.json"), "\"proven\":true") == 1; })) << server.Output();
  const std::string genuine = ReadFile(OnlyReplay(game));
  // Records to claim: each takes the genuine replay, which proves nothing more (one game, one
  // entry) but must be played to know it.
  std::vector<std::string> tokens;
  for (int i = 0; i < 120; ++i) tokens.push_back(StoreRecord(server, "Flood", score));
  const long before = server_test::ResidentKiB(server.pid());

  std::atomic<int> answered{0}, full{0}, refused{0}, unanswered{0};
  std::atomic<int> mostChildren{0};
  std::atomic<bool> flooding{true};
  std::thread watch([&] {
    while (flooding) {
      const int n = Children(server.pid());
      if (n > mostChildren) mostChildren = n;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<std::thread> senders;
  for (int a = 0; a < 4; ++a) {
    senders.emplace_back([&, a] {
      const std::string from = "127.0.0." + std::to_string(2 + a);
      for (int i = 0; i < 500; ++i) {
        // Every fifth a claim of a stored record, the rest forged tokens and damaged bodies.
        const int k = a * 500 + i;
        const bool claim = k % 5 == 0 && static_cast<size_t>(k / 5) < tokens.size();
        const std::string token = claim ? tokens[static_cast<size_t>(k / 5)] : "bbbbbbbbbbbbbbbbbbbb";
        const server_test::RawAnswer r =
            PostReplay(server.port(), token, claim || k % 2 == 0 ? genuine : genuine.substr(0, 300), from);
        if (r.status == 202) ++answered;
        else if (r.status == 503) ++full;
        else if (r.status == 403 || r.status == 400) ++refused;
        else ++unanswered;
      }
    });
  }
  // The page and a submission are answered during the flood.
  int pages = 0;
  for (int i = 0; i < 20; ++i)
    pages += server_test::Get("127.0.0.1", server.port(), "/cgi/version.pl?prg=Brinwick&show&type=0").status == 200;
  const std::string during = StoreRecord(server, "During", 7);
  for (std::thread& t : senders) t.join();
  EXPECT_EQ(pages, 20);
  EXPECT_EQ(during.size(), 20u);
  EXPECT_EQ(unanswered.load(), 0);
  EXPECT_GT(answered.load(), 0);
  EXPECT_GT(refused.load(), 0);
  // Every queued one is judged in the end, none proven: the queue drains.
  ASSERT_TRUE(WaitFor(
      [&] {
        return Count(server.Output(), " failed: the same game proves another entry") >=
               static_cast<size_t>(answered.load());
      },
      300))
      << server.Output().substr(server.Output().size() > 4000 ? server.Output().size() - 4000 : 0);
  flooding = false;
  watch.join();
  // The pool's two verifiers at most, at any look.
  EXPECT_LE(mostChildren.load(), 2);
  EXPECT_GE(mostChildren.load(), 1);
  // The queue of eight was full at times (120 claims at once against two verifiers).
  EXPECT_GT(full.load(), 0) << "answered " << answered << ", refused " << refused;
  const long after = server_test::ResidentKiB(server.pid());
  // Bodies are bounded in size and number: the server grows by far less than the flood sent
  // (2000 uploads of a few KB would be kept whole in a few MB; the bound is the point).
  EXPECT_LT(after - before, 64 * 1024) << before << " KiB before, " << after << " KiB after";
  EXPECT_EQ(Count(Fetch(server, "/scores.json"), "\"proven\":true"), 1u);
}

}  // namespace
