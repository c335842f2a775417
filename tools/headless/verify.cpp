// The headless runner's replay check: a replay played back as fast as the rules run (or, drawn,
// as fast as frames can be drawn), and its frames and score compared with the recorded ones.
#include <memory>
#include <ostream>

#include "common/web_address.h"
#include "platform/headless/headless.h"
#include "runner.h"
#include "shell/main_window.h"
#include "shell/program_state.h"

namespace brinwick::runner {

int VerifyReplay(const std::string& file, const Options& options, std::ostream& out, std::ostream& err) {
  plat::headless::Backend backend;
  ProgramState state;
  if (!options.webHost.empty()) {
    state.WebBase = WebBaseFromHost(options.webHost);
    state.WebBaseGiven = true;
  }
  auto form = std::make_unique<MainWindow>(backend.platform(), state);
  backend.app().Initialize();
  backend.app().SetTitle("Brinwick");
  backend.app().AttachWindow(*form);
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  if (!form->PlayReplay(file, true, &problem, &error)) {
    const char* kind = problem == ReplayProblem::OtherVersion ? "from another version"
                       : problem == ReplayProblem::Damaged    ? "damaged"
                                                              : "not a replay";
    err << file << ": " << kind << ": " << error << "\n";
    return 2;
  }
  const uint64_t recordedFrames = form->LastPlayback().recorded.frames;
  // A frame is drawn at most every 6 ms of virtual time; far more turns than the tape needs
  // mean the game stopped drawing, which counts as a difference.
  const uint64_t limit = recordedFrames * 50 + 100000;
  if (options.drawnReplay) {
    for (uint64_t turn = 0; form->PlayingReplay() && !backend.app().Terminated() && turn < limit; ++turn) {
      backend.ClearCalls();
      backend.Turn();
    }
  } else {
    // The game frames alone, with nothing drawn: the recorded frames and one more, so that a
    // game that would go on past its tape is seen to.
    form->RunReplayUnseen(recordedFrames + 1);
  }
  out << StateLine(Context{backend, *form, state}) << "\n";
  const MainWindow::ReplayOutcome& r = form->LastPlayback();
  const uint64_t frames = form->PlayingReplay() ? 0 : r.frames;
  const int32_t score = r.finished ? r.score : (state.CurrentGame ? state.CurrentGame->Score : 0);
  out << "replay frames=" << frames << " recorded_frames=" << r.recorded.frames << " score=" << score
      << " recorded_score=" << r.recorded.score << " rules=" << r.recorded.rules << " digest=" << r.digest << "\n";
  bool same = true;
  if (frames != r.recorded.frames) {
    err << file << ": the game ran " << frames << " frames, the replay recorded " << r.recorded.frames << "\n";
    same = false;
  }
  if (score != r.recorded.score) {
    err << file << ": the final score is " << score << ", the replay recorded " << r.recorded.score << "\n";
    same = false;
  }
  return same ? 0 : 1;
}

}  // namespace brinwick::runner
