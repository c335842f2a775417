// The prover's parts that need no verifier: the judge of a verifier's output, the checks of an
// upload before anything is queued, and the removal of failed replays after their time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
