// MainWindow::SendScore: the two web requests of a score submission and the screen they lead to.
#include <cstdio>
#include <fstream>

#include "online/web_scores.h"
#include "shell/main_window.h"

namespace brinwick {

std::string MainWindow::LastReplayBytes() const {
  // The replay of the game just ended, when it was recorded and is of that game's score.
  if (state_.LastReplaySaved.empty() || !state_.CurrentGame) return {};
  std::ifstream in(state_.LastReplaySaved, std::ios::binary);
  if (!in) return {};
  std::string bytes(kMaxReplayUpload + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  ReplayHeader header;
  uint64_t raw = 0;
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  if (!ReadReplayHeader(bytes, ProgramVersion(), &header, &raw, &problem, &error) ||
      header.score != state_.CurrentGame->Score)
    return {};
  return bytes;
}

void MainWindow::SendScore() {
  // Only a finished game has a score to send. Without one nothing goes out, and that is not
  // reported as a success.
  if (!state_.CurrentGame) {
    std::fprintf(stderr, "brinwick: the score was not sent (no finished game)\n");
    state_.ScreenState = ScreenConnectFailed;
    return;
  }
  const SubmitResult r = SubmitScore(platform_.http, state_.WebBase, EnteredName(), state_.CurrentGame->Score,
                                     state_.Config.PlayerName, LastReplayBytes());
  // The replay proves the score on the server; whether it got there changes nothing here.
  if (r.replayTried && !r.replaySent)
    std::fprintf(stderr, "brinwick: the replay was not sent (%s)\n", r.replayFailure.c_str());
  if (r.sent) {
    state_.ScreenState = ScreenHighScores;
  } else {
    std::fprintf(stderr, "brinwick: the score was not sent (%s)\n", r.failure.c_str());
    state_.ScreenState = ScreenConnectFailed;
  }
}

}  // namespace brinwick
