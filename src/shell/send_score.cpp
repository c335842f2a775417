// TForm1::SendScore: the two web requests of a score submission and the screen they lead to.
#include <cstdio>

#include "online/web_scores.h"
#include "shell/main_form.h"

namespace brinwick {

void TForm1::SendScore() {
  // Only a finished game has a score to send. Without one nothing goes out, and that is not
  // reported as a success.
  if (!state_.CurrentGame) {
    std::fprintf(stderr, "brinwick: the score was not sent (no finished game)\n");
    state_.ScreenState = ScreenConnectFailed;
    return;
  }
  const SubmitResult r =
      SubmitScore(platform_.http, state_.WebBase, EnteredName(), state_.CurrentGame->Score, state_.Config.PlayerName);
  if (r.sent) {
    state_.ScreenState = ScreenHighScores;
  } else {
    std::fprintf(stderr, "brinwick: the score was not sent (%s)\n", r.failure.c_str());
    state_.ScreenState = ScreenConnectFailed;
  }
}

}  // namespace brinwick
