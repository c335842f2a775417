// The prover's parts that need no game: the judge of a verifier's output, the checks of an
// upload before anything is queued, the removal of failed replays after their time, and the
// queue a stopped prover leaves to the next one (with stand-in verifiers).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/replay_file.h"
#include "online/web_scores.h"
#include "replay_proof.h"
#include "store.h"

namespace {

namespace fs = std::filesystem;

std::string Line(const std::string& frames, const std::string& recorded, const std::string& score,
                 const std::string& recordedScore, const std::string& rules) {
  return "screen=1 phase=3\nreplay frames=" + frames + " recorded_frames=" + recorded + " score=" + score +
         " recorded_score=" + recordedScore + " rules=" + rules + " digest=0123456789abcdef\n";
}

TEST(ReplayJudge, ProvesOnlyAFullGameToTheRecordsScoreByTheseRules) {
  const std::string rules = std::to_string(brinwick::kRulesVersion);
  const std::string other = std::to_string(brinwick::kRulesVersion + 1);
  struct Case {
    std::string output;
    int status;
    int32_t score;
    bool proven;
    std::string says;
  };
  const Case cases[] = {
      {Line("900", "900", "120", "120", rules), 0, 120, true, "played to 120 in 900 frames"},
      // The record says more than the game played to, though the file agrees with itself.
      {Line("900", "900", "120", "120", rules), 0, 5000, false, "the record says 5000"},
      {Line("899", "900", "120", "120", rules), 0, 120, false, "the game ran 899 frames"},
      {Line("900", "900", "110", "120", rules), 0, 120, false, "its header says 120"},
      {Line("900", "900", "120", "120", other), 0, 120, false, "played by rules " + other},
      // A status that is not 0 decides whatever the line says.
      {Line("900", "900", "120", "120", rules), 1, 120, false, "plays to another end"},
      {"x: from another version: played by rules 7\n", 2, 120, false, "not a replay these rules play"},
      {Line("900", "900", "120", "120", rules), 9, 120, false, "status 9"},
      {"screen=1\n", 0, 120, false, "no result"},
      {"\nreplay frames=900 recorded_frames=900 score=120 recorded_score=120\n", 0, 120, false, "has no rules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const scores::ProofVerdict v = scores::JudgeVerifierOutput("\n" + c.output, c.status, c.score);
    EXPECT_EQ(v.proven, c.proven);
    EXPECT_NE(v.note.find(c.says), std::string::npos) << v.note;
    EXPECT_EQ(v.digest, c.proven ? "0123456789abcdef" : "");
  }
}

class Prover : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    store_ = scores::OpenStore("sqlite:" + (dir_ / "scores.db").string(), &error);
    ASSERT_NE(store_, nullptr) << error;
  }
  scores::ProofOptions Options() const {
    scores::ProofOptions o;
    // Never run here: nothing these cases send is queued.
    o.verifier = "/nonexistent/verifier";
    o.folder = dir_ / "kept";
    o.programVersion = brinwick::ProgramVersion();
    return o;
  }
  fs::path dir_;
  std::unique_ptr<scores::Store> store_;
};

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

TEST_F(Prover, RefusesWhatIsNotTakenBeforeAnythingIsQueued) {
  scores::ReplayProver prover(*store_, Options(), [](const std::string&) {});
  const std::string good = SmallReplay(10, 50);
  struct Case {
    std::string token, body;
    int status;
  };
  const Case cases[] = {
      {"", good, 400},
      {"short", good, 400},
      {"AAAAAAAAAAAAAAAAAAAA", good, 400},  // upper case is not of the code table
      {"aaaaaaaaaaaaaaaaaaaa", std::string(scores::kMaxReplayBytes + 1, 'r'), 413},
      {"aaaaaaaaaaaaaaaaaaaa", "brinwick-replay 1\nversion x\n\n", 400},
      {"aaaaaaaaaaaaaaaaaaaa", good.substr(0, good.size() - 2), 400},
      {"aaaaaaaaaaaaaaaaaaaa", good, 403},  // no entry was stored with it
  };
  for (const Case& c : cases) {
    const scores::Response r = prover.Upload(c.token, c.body);
    EXPECT_EQ(r.status, c.status) << c.token << ": " << r.body;
  }
  EXPECT_EQ(prover.Pending(), 0u);
}

TEST_F(Prover, FailedReplaysGoAfterTheirTimeAndTheRestStay) {
  scores::ProofOptions o = Options();
  o.keepFailedSeconds = 3600;
  scores::ReplayProver prover(*store_, o, [](const std::string&) {});
  const fs::path failed = o.folder / "failed";
  for (const char* name : {"1.replay", "2.replay"}) std::ofstream(failed / name) << "x";
  std::ofstream(o.folder / "proven" / "3.replay") << "x";
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(failed / "1.replay", now - std::chrono::hours(2));
  fs::last_write_time(failed / "2.replay", now - std::chrono::minutes(30));
  fs::last_write_time(o.folder / "proven" / "3.replay", now - std::chrono::hours(200));
  prover.DropOldFailures();
  EXPECT_FALSE(fs::exists(failed / "1.replay"));
  EXPECT_TRUE(fs::exists(failed / "2.replay"));
  EXPECT_TRUE(fs::exists(o.folder / "proven" / "3.replay"));
}

// A stand-in verifier: a shell script that notes each replay it is given in `calls` and then
// runs `then` (its result line, or a wait that only a kill ends).
fs::path StandInVerifier(const fs::path& script, const fs::path& calls, const std::string& then) {
  std::ofstream(script) << "#!/bin/sh\n"
                        << "basename \"$2\" >>'" << calls.string() << "'\n"
                        << then << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Waits (a minute at most) until `done` holds; false if it never did.
template <typename F>
bool WaitFor(F done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST_F(Prover, ReplaysQueuedWhenItStoppedAreCheckedByTheNextStart) {
  // Two entries with their replays: one in the check when the prover stops, one waiting.
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string tokens[] = {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb"};
  for (const std::string& t : tokens) {
    ASSERT_TRUE(store_->AddToken(t, now));
    scores::Entry e;
    e.name = "ANNA";
    e.score = 10;
    ASSERT_EQ(store_->StoreEntry(t, now, e), scores::Store::Stored::Yes);
  }
  const fs::path calls = dir_ / "calls";
  scores::ProofOptions o = Options();
  o.workers = 1;
  o.verifier = StandInVerifier(dir_ / "stuck.sh", calls, "exec sleep 600").string();
  std::vector<int64_t> ids;
  {
    scores::ReplayProver prover(*store_, o, [](const std::string&) {});
    for (const std::string& t : tokens) {
      const scores::Response r = prover.Upload(t, SmallReplay(10, 50));
      ASSERT_EQ(r.status, 202) << r.body;
    }
    ASSERT_TRUE(WaitFor([&] { return !Lines(calls).empty(); })) << "the first check never started";
    const std::vector<std::string> started = Lines(calls);
    ASSERT_EQ(started.size(), 1u);
    for (const auto& e : fs::directory_iterator(o.folder / "queue")) ids.push_back(std::stoll(e.path().stem()));
    ASSERT_EQ(ids.size(), 2u);
    std::sort(ids.begin(), ids.end());
  }
  // Stopped: the check cut short is no verdict; both stay queued, files and entries.
  for (int64_t id : ids) {
    SCOPED_TRACE(id);
    const std::optional<scores::Entry> e = store_->EntryById(id);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->proof, scores::ProofQueued);
    EXPECT_TRUE(fs::exists(o.folder / "queue" / (std::to_string(id) + ".replay")));
    EXPECT_FALSE(fs::exists(o.folder / "failed" / (std::to_string(id) + ".replay")));
  }
  // Beside them the next start finds a file for an entry judged already, one for no entry, and a
  // write cut short.
  std::ofstream(o.folder / "queue" / "77.replay") << "x";
  std::ofstream(o.folder / "queue" / "5.replay.tmp") << "x";
  ASSERT_TRUE(store_->AddToken("cccccccccccccccccccc", now));
  scores::Entry judged;
  judged.name = "BO";
  judged.score = 3;
  ASSERT_EQ(store_->StoreEntry("cccccccccccccccccccc", now, judged), scores::Store::Stored::Yes);
  const scores::ReplayClaim claim = store_->ClaimReplay("cccccccccccccccccccc");
  ASSERT_EQ(claim.result, scores::ReplayClaim::Claimed);
  ASSERT_EQ(store_->SetProof(claim.id, false, "", "too short"), scores::ProofFailed);
  const std::string judgedName = std::to_string(claim.id) + ".replay";
  std::ofstream(o.folder / "queue" / judgedName) << "x";

  fs::remove(calls);
  const std::string rules = std::to_string(brinwick::kRulesVersion);
  o.verifier = StandInVerifier(dir_ / "proves.sh", calls,
                               "echo 'replay frames=50 recorded_frames=50 score=10 recorded_score=10 rules=" + rules +
                                   " digest='$(basename \"$2\" .replay)")
                   .string();
  scores::ReplayProver prover(*store_, o, [](const std::string&) {});
  for (int64_t id : ids) {
    SCOPED_TRACE(id);
    int proof = -1;
    EXPECT_TRUE(WaitFor([&] {
      proof = store_->EntryById(id)->proof;
      return proof != scores::ProofQueued;
    })) << "still queued after the restart";
    EXPECT_EQ(proof, scores::ProofProven);
    EXPECT_TRUE(fs::exists(o.folder / "proven" / (std::to_string(id) + ".replay")));
    EXPECT_FALSE(fs::exists(o.folder / "queue" / (std::to_string(id) + ".replay")));
  }
  ASSERT_TRUE(WaitFor([&] { return prover.Pending() == 0; }));
  // Only the two queued entries were played, oldest first; the judged entry's file went to the
  // failures, the unknown one stays for a later start, the cut write is gone.
  std::vector<std::string> expected;
  for (int64_t id : ids) expected.push_back(std::to_string(id) + ".replay");
  EXPECT_EQ(Lines(calls), expected);
  EXPECT_EQ(store_->EntryById(claim.id)->proof, scores::ProofFailed);
  EXPECT_TRUE(fs::exists(o.folder / "failed" / judgedName));
  EXPECT_FALSE(fs::exists(o.folder / "queue" / judgedName));
  EXPECT_TRUE(fs::exists(o.folder / "queue" / "77.replay"));
  EXPECT_FALSE(fs::exists(o.folder / "queue" / "5.replay.tmp"));
}

}  // namespace
