// The cost of proving a score by its replay: --verify-replay's path (the rules stepped with
// nothing drawn) and, as its peer in the same run, the drawn playback (every frame drawn and
// presented on the headless display). The counter is CPU seconds per minute of play.
//
// The replays are those of BRINWICK_PROOF_REPLAYS (a folder, such as the one a soak run with
// --record leaves), or else a game the benchmark records itself: ten minutes of the game's time
// moving, aiming and firing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/replay_file.h"
#include "runner.h"

namespace {

namespace fs = std::filesystem;

std::string GameFolder() {
  const char* dir = std::getenv("BRINWICK_GAME_DIR");
  return dir && *dir ? dir : BRINWICK_BUILT_GAME_DIR;
}

// A game recorded by the runner in a folder of its own; the replay's path.
fs::path RecordOwnGame() {
  const fs::path dir = fs::temp_directory_path() / ("brinwick-proof-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(GameFolder()) / "Data", dir / "Data", fs::copy_options::recursive);
  std::ostringstream script;
  script << "wait 6000\nkey Enter\nwait 3000\nhold LCtrl\n";
  for (int i = 0; i < 300; ++i)
    script << "hold Left\nhold Up\nwait 900\nrelease Left\nrelease Up\nhold Right\nhold Down\nwait 900\n"
              "release Right\nrelease Down\nkey Space\n";
  script << "release LCtrl\nkey Escape\nwait 100\nkey Y\nwait 5000\n";
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  brinwick::runner::Options options;
  options.recordReplays = true;
  std::istringstream in(script.str());
  std::ostringstream out, err;
  brinwick::runner::RunScript(in, options, out, err);
  fs::current_path(before);
  for (const auto& e : fs::directory_iterator(dir / brinwick::kReplayFolder))
    if (e.path().extension() == ".replay") return e.path();
  return {};
}

std::vector<fs::path> Replays() {
  std::vector<fs::path> found;
  if (const char* folder = std::getenv("BRINWICK_PROOF_REPLAYS")) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".replay") found.push_back(e.path());
  }
  if (found.empty()) found.push_back(RecordOwnGame());
  return found;
}

const std::vector<fs::path>& AllReplays() {
  static const std::vector<fs::path> all = Replays();
  return all;
}

// Minutes of play of a replay: its recorded clock from the first frame to the last.
double GameMinutes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  brinwick::ReplayReader r;
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  if (!r.Open(bytes.str(), brinwick::ProgramVersion(), &problem, &error)) return 0;
  brinwick::ReplayFrame f;
  uint32_t first = 0, last = 0;
  bool started = false;
  while (r.Next(f)) {
    if (!started) first = f.firstTick, started = true;
    last = f.changes.empty() ? f.firstTick : f.changes.back().second;
  }
  return static_cast<double>(last - first) / 60000.0;
}

void Prove(benchmark::State& st, bool drawn) {
  const fs::path file = AllReplays()[static_cast<size_t>(st.range(0))];
  const double minutes = GameMinutes(file);
  brinwick::runner::Options options;
  options.drawnReplay = drawn;
  const fs::path before = fs::current_path();
  fs::current_path(GameFolder());
  int status = 0;
  for (auto _ : st) {
    std::ostringstream out, err;
    status |= brinwick::runner::VerifyReplay(file.string(), options, out, err);
  }
  fs::current_path(before);
  if (status != 0) st.SkipWithError("the replay did not verify");
  // CPU time (the benchmark's clock) over the minutes played: seconds per game-minute.
  st.counters["s_per_game_minute"] = benchmark::Counter(minutes * static_cast<double>(st.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  st.counters["game_minutes"] = minutes;
  st.SetLabel(file.filename().string());
}

void BM_ProveByRules(benchmark::State& st) { Prove(st, false); }
void BM_ProveDrawn(benchmark::State& st) { Prove(st, true); }

void Each(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < AllReplays().size(); ++i) b->Arg(static_cast<int64_t>(i));
}

BENCHMARK(BM_ProveByRules)->Apply(Each)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProveDrawn)->Apply(Each)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
