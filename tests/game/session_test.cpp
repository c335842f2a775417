// The session: phases and their timings, levels and kills, weapon choice, the banner and the
// hand-back after "Game Over".
#include "game_fixture.h"

namespace {

using namespace brinwick;
using game_test::GameTest;

TEST_F(GameTest, ANewSessionClearsArrivesForSixtyThreeFramesThenStandsUnderTheBanner) {
  NewGame();
  EXPECT_EQ(host.cursor, std::vector<bool>{false});
  Step();
  EXPECT_EQ(game->Phase, PhaseArriving);
  int arriving = 0;
  while (game->Phase == PhaseArriving) {
    Step();
    ++arriving;
  }
  EXPECT_EQ(arriving, 63);
  EXPECT_EQ(game->Phase, PhaseBanner);
}

}  // namespace
