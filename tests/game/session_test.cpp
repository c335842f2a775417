// The session: phases and their timings, levels and kills, weapon choice, the enemy mix, the
// input snapshot and the hand-back after "Game Over".
#include <algorithm>
#include <cstring>
#include <random>

#include "game/panel_cache.h"
#include "game/tables.h"
#include "game_fixture.h"

namespace {

using namespace brinwick;
using game_test::GameTest;

// A unit of `kind` in enemy slot `slot`, at (x, y), with its hit points already gone.
EnemyUnit& DoomedUnit(GameSession& g, size_t slot, uint8_t kind, int16_t x, int16_t y) {
  g.Engine->Enemies[slot] = EnemyUnit::Create(g, kind);
  EnemyUnit& u = *g.Engine->Enemies[slot];
  u.X = x;
  u.Y = y;
  u.HitPoints = 0;
  return u;
}

TEST_F(GameTest, ANewSessionClearsArrivesForSixtyThreeFramesThenStandsUnderTheBanner) {
  NewGame();
  EXPECT_EQ(game->Level, 1);
  EXPECT_EQ(game->Lives, 3);
  EXPECT_EQ(game->Energy, 100);
  Step();
  EXPECT_EQ(game->Phase, PhaseArriving);
  EXPECT_EQ(game->Ship->X, 0);
  EXPECT_TRUE(game->Engine->Active);
  int arriving = 0;
  while (game->Phase == PhaseArriving) {
    Step();
    ++arriving;
  }
  EXPECT_EQ(arriving, 63);
  EXPECT_EQ(game->Ship->X, 315);
  EXPECT_EQ(game->Phase, PhaseBanner);
}

TEST_F(GameTest, TheBannerStandsForMoreThanTwoSecondsThen334HeadlessFrames) {
  NewGame();
  ASSERT_TRUE(StepUntil(PhaseBanner));
  const uint32_t start = game->PhaseStart;
  EXPECT_EQ(start, host.tick);
  int frames = 0;
  while (game->Phase == PhaseBanner) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 334);  // 333 * 6 = 1998, 334 * 6 = 2004 > 2000
  EXPECT_EQ(host.tick - start, 2004u);
  host.tick = game->PhaseStart;
}

TEST_F(GameTest, TheBannerEndsAtTheFirstFrameMoreThan2000MsAfterItBegan) {
  NewGame();
  ASSERT_TRUE(StepUntil(PhaseBanner));
  const uint32_t start = game->PhaseStart;
  Step(1, 2000 - 0);  // exactly 2000: stays
  ASSERT_EQ(host.tick - start, 2000u);
  EXPECT_EQ(game->Phase, PhaseBanner);
  Step(1, 1);
  EXPECT_EQ(game->Phase, PhasePlaying);
}

TEST_F(GameTest, ReachingTheKillTargetEndsTheLevelAndAKillInThatFrameCountsForTheNext) {
  StartPlaying();
  game->Kills = 5;
  // A unit destroyed in the frame that levels up.
  DoomedUnit(*game, 0, 0, 300, 200);
  const int32_t score = game->Score;
  Step();
  EXPECT_EQ(game->Level, 2);
  EXPECT_EQ(game->Kills, 1);
  EXPECT_EQ(game->Score, score + 10);
  EXPECT_EQ(game->Phase, PhaseClearing);
  EXPECT_EQ(game->KillsLeft(), 9);
}

TEST_F(GameTest, FourKillsOfFiveKeepTheLevel) {
  StartPlaying();
  game->Kills = 4;
  Step();
  EXPECT_EQ(game->Level, 1);
  EXPECT_EQ(game->Phase, PhasePlaying);
}

TEST_F(GameTest, TheKillTargetIsFiveTimesTheLevelUpToLevel255WhichIsTheLast) {
  NewGame();
  for (int level : {1, 2, 3, 9, 51, 52, 254, 255}) {
    game->Level = static_cast<uint8_t>(level);
    EXPECT_EQ(game->KillTarget(), 5 * level) << level;
  }
  StartPlaying();
  game->Level = 255;
  game->Kills = 5 * 255;
  Step();
  EXPECT_EQ(game->Level, 255);  // not 0: a level 0 has no kill target and no enemy slots
  EXPECT_EQ(game->Kills, 0);
  ASSERT_TRUE(StepUntil(PhaseArriving));
  EXPECT_EQ(game->Engine->MaxEnemySlot, 9);
}

TEST_F(GameTest, TheBannerNeverShowsANegativeCount) {
  NewGame();
  game->Level = 2;
  game->Kills = 11;
  EXPECT_EQ(game->KillsLeft(), 0);
  game->Kills = 2;
  EXPECT_EQ(game->KillsLeft(), 8);
}

TEST_F(GameTest, LosingTheLastShipGoesStraightToOverPlaysLoseOnceAndStopsTheMusic) {
  StartPlaying();
  game->Lives = 1;
  game->Energy = 0;
  host.sounds.clear();
  Step();
  EXPECT_EQ(game->Lives, 0);
  EXPECT_EQ(game->Phase, PhaseOver);
  EXPECT_EQ(game->PhaseStart, host.tick);
  EXPECT_EQ(host.Count(2), 1);
  EXPECT_EQ(host.songs, std::vector<SongWish>{SongWish::Silence});
  Step(10);
  EXPECT_EQ(host.Count(2), 1);
  EXPECT_EQ(host.songs, std::vector<SongWish>{SongWish::Silence});
  EXPECT_EQ(host.gameOvers, 0);
}

TEST_F(GameTest, LosingAShipWithLivesLeftClearsWithThreeExplosionsAndArrivesAgain) {
  StartPlaying();
  game->Ship->X = 200;
  game->Energy = -5;
  host.sounds.clear();
  Step();
  EXPECT_EQ(game->Lives, 2);
  EXPECT_EQ(game->Energy, 100);
  EXPECT_EQ(game->Phase, PhaseClearing);
  EXPECT_EQ(host.Count(6), 3);
  // Each explosion was updated once already in the Playing frame's effects pass; they then run
  // one after another in slot order.
  ASSERT_TRUE(game->Hits[0] && game->Hits[1] && game->Hits[2]);
  EXPECT_EQ(game->Hits[0]->X, 200);
  EXPECT_EQ(game->Hits[1]->X, 254);
  EXPECT_EQ(game->Hits[2]->X, 320);
  EXPECT_EQ(game->Hits[2]->Y, 510);
  Step(6);  // 36 ms: only the first effect advances
  EXPECT_EQ(game->Hits[0]->AnimFrame, 2);
  EXPECT_EQ(game->Hits[1]->AnimFrame, 1);
  ASSERT_TRUE(StepUntil(PhaseArriving));
  EXPECT_EQ(game->Ship->X, 0);
  for (const auto& u : game->Engine->Enemies) EXPECT_FALSE(u);
}

// The session reports the end once "Game Over" has stood more than four seconds, once, with
// the menus' song; which screen follows is the program's choice.
TEST_F(GameTest, OverReportsTheEndAfterMoreThanFourSecondsWithTheMenuSong) {
  StartPlaying();
  game->Lives = 1;
  game->Energy = 0;
  Step();
  ASSERT_EQ(game->Phase, PhaseOver);
  int frames = 0;
  while (host.gameOvers == 0 && frames < 2000) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 667);  // 666 * 6 = 3996, 667 * 6 = 4002
  EXPECT_EQ(host.gameOvers, 1);
  EXPECT_EQ(host.songs, (std::vector<SongWish>{SongWish::Silence, SongWish::Menu}));
  EXPECT_TRUE(game->Outcome().GameOver);
  EXPECT_EQ(game->Outcome().Song, SongWish::Menu);
}

TEST_F(GameTest, AQuitConfirmedLongAfterTheBannerEndsAtTheNextFrameWithoutLoseOrStoppingMusic) {
  StartPlaying();
  Step(700);
  host.sounds.clear();
  game->Phase = PhaseOver;
  Step();
  EXPECT_EQ(host.gameOvers, 1);
  EXPECT_EQ(host.Count(2), 0);
  EXPECT_EQ(host.songs, std::vector<SongWish>{SongWish::Menu});
}

TEST_F(GameTest, OverDrawsOnlyTheTopPanelAndTheText) {
  ASSERT_TRUE(host.LoadPictures());
  StartPlaying();
  game->Phase = PhaseOver;
  game->PhaseStart = host.tick;
  frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x123456);
  Step();
  // The water area outside the text is left as the shell laid it; the panel covers the top.
  EXPECT_EQ(frame.Pixel(100, 500), 0x123456u);
  EXPECT_EQ(frame.Pixel(10, 10), host.pictures.ScreenPics[23]->Pixel(10, 10));
  int yellow = 0;
  for (int y = 300; y < 332; ++y)
    for (int x = 310; x < 500; ++x) yellow += frame.Pixel(x, y) == 0xF3F300u;
  EXPECT_GT(yellow, 50);
}

// The panel and the display copied from the last drawing while the numbers stay the same are
// the pixels the panel's blit and the display give anew, over the whole frame (a display that
// drew outside the panel's rows would differ there): for numbers at both ends of their ranges.
TEST_F(GameTest, PanelCopiedWhileTheNumbersStayIsThePanelDrawnAnew) {
  ASSERT_TRUE(host.LoadPictures());
  NewGame();
  plat::Surface* panel = host.pictures.ScreenPics[screen_slot::TopPanel].get();
  ASSERT_NE(panel, nullptr);
  struct Numbers {
    uint8_t weapon;
    std::array<uint16_t, 5> ammo;
    uint8_t lives;
    int8_t energy;
    uint8_t level;
    int32_t score;
  } table[] = {
      {0, {99, 0, 0, 0, 0}, 3, 100, 1, 0},
      {0, {99, 0, 0, 0, 0}, 3, 99, 1, 0},  // one number changed: drawn anew
      {4, {99, 65535, 999, 10, 1}, 9, -5, 255, 2147483647},
      {2, {99, 0, 10, 0, 0}, 0, 0, 100, -2147483647},
      {1, {0, 100, 0, 0, 0}, 255, -128, 10, 123456},
      {3, {99, 1, 1, 1, 1}, 1, 50, 3, 1000},
  };
  std::mt19937 noise(4);
  PanelCache cache;
  for (const Numbers& n : table) {
    plat::Surface fresh(800, 600), first(800, 600), copied(800, 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const uint32_t p = noise() & 0xFFFFFF;
        for (plat::Surface* s : {&fresh, &first, &copied}) s->SetPixel(x, y, p);
      }
    const auto paint = [&](plat::Surface& t) {
      game->PaintHud(t, host.pictures, n.weapon, n.ammo, n.lives, n.energy, n.level, n.score);
    };
    fresh.BlitAt(0, 0, panel, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
    paint(fresh);
    const PanelCache::Key key{panel, &host.pictures, n.weapon, n.ammo, n.lives, n.energy, n.level, n.score};
    cache.Draw(first, *panel, key, paint);
    EXPECT_FALSE(cache.Copied()) << "new numbers, score " << n.score;
    plat::Surface second(800, 600);
    second.BlitAt(0, 0, &copied, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
    cache.Draw(second, *panel, key, paint);
    EXPECT_FALSE(cache.Copied()) << "the same numbers a second time, kept from now on; score " << n.score;
    cache.Draw(copied, *panel, key, paint);
    EXPECT_TRUE(cache.Copied()) << "the same numbers, score " << n.score;
    for (int y = 0; y < 600; ++y) {
      ASSERT_EQ(std::memcmp(second.Row(y), fresh.Row(y), 800 * 4), 0)
          << "drawn again, row " << y << ", score " << n.score;
      ASSERT_EQ(std::memcmp(first.Row(y), fresh.Row(y), 800 * 4), 0) << "drawn, row " << y << ", score " << n.score;
      ASSERT_EQ(std::memcmp(copied.Row(y), fresh.Row(y), 800 * 4), 0) << "copied, row " << y << ", score " << n.score;
    }
  }
}

struct WeaponCase {
  const char* name;
  uint8_t from;
  std::array<uint16_t, 5> ammo;
  uint8_t next, previous;
};
class WeaponTest : public GameTest, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponTest, NextAndPreviousWeaponSkipEmptyWeapons) {
  const WeaponCase c = GetParam();
  NewGame();
  game->Ammo = c.ammo;
  game->Weapon = c.from;
  game->NextWeapon();
  EXPECT_EQ(game->Weapon, c.next) << "next";
  game->Weapon = c.from;
  game->PreviousWeapon();
  EXPECT_EQ(game->Weapon, c.previous) << "previous";
}
INSTANTIATE_TEST_SUITE_P(Table, WeaponTest,
                         ::testing::Values(WeaponCase{"from2_to4", 2, {99, 0, 0, 0, 5}, 4, 0},
                                           WeaponCase{"from4_wraps", 4, {99, 1, 1, 1, 1}, 0, 3},
                                           WeaponCase{"from4_nothing_below", 4, {99, 0, 0, 0, 5}, 0, 0},
                                           WeaponCase{"from0_nothing", 0, {99, 0, 0, 0, 0}, 0, 0},
                                           WeaponCase{"from0_first", 0, {99, 0, 3, 0, 0}, 2, 0},
                                           WeaponCase{"from1_only3", 1, {99, 0, 0, 7, 0}, 3, 0},
                                           WeaponCase{"from3_only3", 3, {99, 0, 0, 7, 0}, 0, 0},
                                           WeaponCase{"from3_with1", 3, {99, 2, 0, 7, 0}, 0, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GunForWeapon, MapsEachWeaponToItsGun) {
  const int expected[] = {0, 1, 1, 2, 2, 0, 0};
  for (int w = 0; w < 7; ++w) EXPECT_EQ(GameSession::GunForWeapon(w), expected[w]) << w;
  EXPECT_EQ(GameSession::GunForWeapon(-1), 0);
}

TEST_F(GameTest, AnEmptiedWeaponFallsBackToWeaponZeroAtTheNextPlayingFrame) {
  StartPlaying();
  game->Ammo[3] = 10;
  game->Weapon = 3;
  host.hub.KeyDown(plat::kScanLeftCtrl);
  int shots = 0;
  for (int i = 0; i < 2000 && game->Ammo[3] > 0; ++i) {
    const uint16_t before = game->Ammo[3];
    Step();
    shots += before - game->Ammo[3];
  }
  EXPECT_EQ(shots, 10);
  EXPECT_EQ(game->Weapon, 3);
  Step();
  EXPECT_EQ(game->Weapon, 0);
  EXPECT_EQ(game->Ammo[0], 99);
}

TEST_F(GameTest, AFailedKeyboardReadClearsTheKeySnapshot) {
  StartPlaying();
  game->Ship->X = 300;
  host.hub.KeyDown(plat::kScanRight);
  Step();
  EXPECT_EQ(game->Ship->X, 306);
  host.hub.LoseKeyboard(0);
  Step();
  EXPECT_EQ(game->KeyState[plat::kScanRight], 0);
  EXPECT_EQ(game->Ship->X, 306);
}

TEST_F(GameTest, EachFrameAsksForThePointerBackInsideTheWindow) {
  NewGame();
  EXPECT_FALSE(game->Outcome().PointerHome);
  Step(3);
  EXPECT_EQ(host.pointerHomes, 3);
  EXPECT_EQ(host.gameOvers, 0);
  EXPECT_TRUE(host.songs.empty());
}

TEST_F(GameTest, TheMouseSnapshotHoldsOnlyThisFramesMotion) {
  StartPlaying();
  host.hub.MouseMotion(-7, 3);
  Step();
  EXPECT_EQ(game->MouseState.dx, -7);
  EXPECT_EQ(game->MouseState.dy, 3);
  Step();
  EXPECT_EQ(game->MouseState.dx, 0);
}

// The enemy mix: every kind drawn is one the level's row accepts, each accepted kind shows up,
// and the supply carrier comes in about one spawn in ten whatever the row.
TEST_F(GameTest, ChooseEnemyKindDrawsOnlyTheKindsOfItsLevelsRow) {
  NewGame();
  for (int level : {1, 2, 3, 4, 5, 6, 9, 10, 11, 13}) {
    game->Level = static_cast<uint8_t>(level);
    const EnemyMixRow& row = kEnemyMix[static_cast<size_t>(level % 10)];
    int seen[10] = {};
    for (int i = 0; i < 4000; ++i) {
      const uint8_t kind = game->ChooseEnemyKind();
      ASSERT_LT(kind, 10);
      ++seen[kind];
      if (kind != 9) {
        EXPECT_TRUE(row.accepted & (1u << kind)) << "level " << level << " kind " << int(kind);
      }
    }
    for (int k = 0; k < 9; ++k)
      if (row.accepted & (1u << k)) {
        EXPECT_GT(seen[k], 0) << "level " << level << " kind " << k;
      }
    EXPECT_GT(seen[9], 250) << level;
    EXPECT_LT(seen[9], 550) << level;
  }
}

TEST_F(GameTest, RollEnemyClassSplitsShipsLandAndAircraftByItsWeights) {
  NewGame();
  for (auto [a, b, ships, land] : {std::array<int, 4>{70, 10, 71, 9}, std::array<int, 4>{10, 70, 11, 69}}) {
    int counts[3] = {};
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
      const uint8_t k = game->RollEnemyClass(a, b);
      ++counts[k <= 3 ? 0 : k <= 6 ? 1 : 2];
    }
    EXPECT_NEAR(counts[0] * 100.0 / n, ships, 1.5);
    EXPECT_NEAR(counts[1] * 100.0 / n, land, 1.5);
    EXPECT_NEAR(counts[2] * 100.0 / n, 20, 1.5);
  }
}

TEST(Random, IsTheTopOfTheProductOfTheDrawAndN) {
  game_test::FakeHost host(5);
  GameSession game(host);
  std::mt19937 copy(5);
  for (uint32_t n : {1u, 2u, 6u, 100u, 398u, 660u}) {
    const uint64_t draw = copy();
    EXPECT_EQ(game.Random(n), static_cast<uint32_t>((draw * n) >> 32)) << n;
  }
}

TEST(Replay, TheSameSeedAndInputGiveTheSameGame) {
  auto play = [](uint32_t seed) {
    game_test::FakeHost host(seed);
    plat::Surface frame(800, 600);
    GameSession game(host);
    std::vector<int32_t> trace;
    for (int i = 0; i < 3000; ++i) {
      host.tick += 6;
      host.hub.MouseMotion((i / 60) % 2 ? 4 : -4, (i / 30) % 2 ? 1 : -1);
      host.hub.MouseButton(0, (i / 200) % 2 == 0);
      game.Frame(frame);
      if (i % 50 == 0) {
        trace.push_back(game.Phase);
        trace.push_back(game.Score);
        trace.push_back(game.Energy);
        trace.push_back(game.Ship->X);
        for (const auto& u : game.Engine->Enemies) trace.push_back(u ? u->X * 1000 + u->Y : -1);
      }
    }
    return trace;
  };
  EXPECT_EQ(play(11), play(11));
  EXPECT_NE(play(11), play(12));
}

}  // namespace

namespace {

using namespace brinwick;
using game_test::GameTest;

// Whether the frame shows the icon cell of weapon i (compared on its opaque pixels).
bool IconShown(const plat::Surface& frame, const plat::Surface& icons, int i) {
  int same = 0, opaque = 0;
  for (int y = 0; y < 51; ++y)
    for (int x = 0; x < 35; ++x) {
      const uint32_t p = icons.Pixel(35 * i + x, y);
      if (p == 0x00FF00FFu) continue;
      ++opaque;
      same += frame.Pixel(616 + 35 * i + x, 6 + y) == p;
    }
  return opaque > 0 && same * 10 > opaque * 9;
}

TEST_F(GameTest, TheHudShowsIconsOnlyForStockedWeaponsButAlwaysTheSelectionFrame) {
  ASSERT_TRUE(host.LoadPictures());
  StartPlaying();
  Step();
  game->Ammo = {99, 0, 4, 0, 1};
  game->Weapon = 3;  // no rounds left: falls back to 0 in this frame
  game->Lives = 2;
  Step();
  const plat::Surface& icons = *host.pictures.SpritePics[34];
  EXPECT_TRUE(IconShown(frame, icons, 0));
  EXPECT_FALSE(IconShown(frame, icons, 1));
  EXPECT_TRUE(IconShown(frame, icons, 2));
  EXPECT_FALSE(IconShown(frame, icons, 3));
  EXPECT_TRUE(IconShown(frame, icons, 4));
  EXPECT_EQ(game->Weapon, 0);
  // The frame round the selected weapon, dark blue, on its cell's left edge.
  EXPECT_EQ(frame.Pixel(616, 30), plat::PixelFromRgb(0x993300));
  // Two life icons, not three.
  const plat::Surface& life = *host.pictures.SpritePics[35];
  int x = -1, y = -1;
  for (int j = 0; j < life.Height() && x < 0; ++j)
    for (int i = 0; i < life.Width(); ++i)
      if (life.Pixel(i, j) != 0x00FF00FFu) {
        x = i;
        y = j;
        break;
      }
  ASSERT_GE(x, 0);
  EXPECT_EQ(frame.Pixel(342 + x, 21 + y), life.Pixel(x, y));
  EXPECT_EQ(frame.Pixel(342 + 23 + x, 21 + y), life.Pixel(x, y));
  EXPECT_NE(frame.Pixel(342 + 46 + x, 21 + y), life.Pixel(x, y));
}

// The chosen weapon's well is lit (warm light round its icon) and no other well is; the score's
// digits stand in the middle of a box that fits them, not low in one twice their height.
TEST_F(GameTest, TheHudLightsTheChosenWeaponAndFitsTheScoreInItsBox) {
  ASSERT_TRUE(host.LoadPictures());
  StartPlaying();
  auto warm = [&](int i) {
    int n = 0;
    for (int y = 6; y < 57; ++y)
      for (int x = 616 + 35 * i; x < 651 + 35 * i; ++x) {
        const uint32_t p = frame.Pixel(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += r >= 240 && g >= 130 && g <= 235 && b <= 170;
      }
    return n;
  };
  for (int chosen : {0, 2, 4}) {
    game->Ammo = {99, 5, 5, 5, 5};
    game->Weapon = static_cast<uint8_t>(chosen);
    game->Score = 4030;
    Step();
    ASSERT_EQ(game->Weapon, chosen);
    for (int i = 0; i < 5; ++i) {
      if (i == chosen) {
        EXPECT_GE(warm(i), 300) << "weapon " << i << " is chosen but not lit";
      } else {
        EXPECT_LT(warm(i), 40) << "weapon " << i << " is lit but not chosen";
      }
    }
  }
  // The score's ink (white) and the box under it (the panel's navy at x 300, right of the digits).
  int inkTop = 72, inkBottom = -1;
  for (int y = 0; y < 72; ++y)
    for (int x = 176; x < 330; ++x)
      if (frame.Pixel(x, y) == 0xFFFFFFu) inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
  const plat::Surface& panel = *host.pictures.ScreenPics[23];
  int boxTop = 72, boxBottom = -1;
  for (int y = 0; y < 72; ++y)
    if (panel.Pixel(300, y) == 0x17305Eu) boxTop = std::min(boxTop, y), boxBottom = std::max(boxBottom, y);
  ASSERT_LT(inkTop, inkBottom);
  ASSERT_LT(boxTop, boxBottom);
  EXPECT_LE(std::abs((inkTop + inkBottom) - (boxTop + boxBottom)), 4)
      << "digits " << inkTop << "-" << inkBottom << ", box " << boxTop << "-" << boxBottom;
  EXPECT_LE((boxBottom - boxTop + 1) * 10, (inkBottom - inkTop + 1) * 20)
      << "the box is more than twice the digits' height";
  EXPECT_GE(boxTop, 20) << "the box starts above the digits' cell";
}

// The ammunition number stays inside the top panel's ammunition box (x 570 to 608) with one,
// two or three digits: nothing of it reaches the energy well or the weapon tray.
TEST_F(GameTest, TheAmmunitionNumberStaysInsideItsBox) {
  ASSERT_TRUE(host.LoadPictures());
  StartPlaying();
  const plat::Surface& panel = *host.pictures.ScreenPics[23];
  for (const uint16_t rounds : {uint16_t{7}, uint16_t{99}, uint16_t{100}, uint16_t{999}}) {
    SCOPED_TRACE(rounds);
    game->Ammo = {99, rounds, 0, 0, 0};
    game->Weapon = 1;
    Step();
    ASSERT_EQ(game->Weapon, 1);
    int drawn = 0, outside = 0, left = 800, right = -1;
    // Left of the weapon tray (icons from 616) and right of the energy bar (to 565).
    for (int y = 14; y < 46; ++y)
      for (int x = 566; x < 616; ++x) {
        if (frame.Pixel(x, y) == panel.Pixel(x, y)) continue;
        ++drawn;
        left = std::min(left, x), right = std::max(right, x);
        outside += x < 571 || x > 607;
      }
    EXPECT_GT(drawn, 20) << "no number drawn";
    EXPECT_EQ(outside, 0) << "the number spans x " << left << " to " << right;
  }
}

TEST_F(GameTest, EachHitKindDrawsFromItsPictureAtItsCorner) {
  ASSERT_TRUE(host.LoadPictures());
  NewGame();
  for (uint8_t kind = 1; kind <= 5; ++kind) {
    frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x000001);
    ASSERT_TRUE(game->AddHit(kind, 200, 300));
    HitMark& hit = *game->Hits[0];
    hit.LastFrame = host.tick;  // shows frame 0
    hit.Update(onFrame);
    const plat::Surface& strip = *host.pictures.SpritePics[25 + kind];
    int same = 0, opaque = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t p = strip.Pixel(x, y);
        if (p == 0x00FF00FFu) continue;
        ++opaque;
        same += frame.Pixel(200 + x, 300 + y) == p;
      }
    EXPECT_GT(opaque, 0) << int(kind);
    EXPECT_EQ(same, opaque) << int(kind);
    game->Hits[0].reset();
  }
}

}  // namespace

namespace {

// The pixels of `s` that are not `colour`, and the box round them.
int Changed(const plat::Surface& s, uint32_t colour, plat::Rect* box = nullptr) {
  int n = 0;
  plat::Rect b{s.Width(), s.Height(), -1, -1};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      if (s.Pixel(x, y) == colour) continue;
      ++n;
      b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
    }
  if (box) *box = b;
  return n;
}

// The rules' step touches no pixel; the draw after it shows the frame as the step saw it, here a
// unit destroyed in the step, and changes no rule.
TEST_F(GameTest, TheStepDrawsNothingAndTheDrawShowsTheFrameAsTheStepSawIt) {
  ASSERT_TRUE(host.LoadPictures());
  StartPlaying();
  // Level 1's land is where it is; a ship on the water far from the ship's row is what we look at.
  EnemyUnit& doomed = DoomedUnit(*game, 0, 0, 300, 200);
  const plat::Rect box = doomed.GetRect();
  constexpr uint32_t kBack = 0x000001;
  frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, kBack);
  host.tick += 6;
  const uint16_t kills = game->Kills;
  game->Step();
  EXPECT_EQ(Changed(frame, kBack), 0) << "the step drew";
  EXPECT_FALSE(game->Engine->Enemies[0]) << "the unit was destroyed in the step";
  EXPECT_EQ(game->Kills, kills + 1);
  EXPECT_GT(game->Picture().Size(), 0u);

  const std::mt19937 rngBefore = host.rng;
  const int32_t score = game->Score;
  game->Draw(frame);
  // The unit's body and its bar over it are in the frame, though the unit is gone.
  int inBox = 0;
  for (int y = box.top - 16; y < box.bottom; ++y)
    for (int x = box.left - 1; x < box.right; ++x) inBox += frame.Pixel(x, y) != kBack;
  EXPECT_GT(inBox, 200);
  // Drawn again, the same picture; nothing of the rules moved.
  plat::Surface again(800, 600);
  again.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, kBack);
  game->Draw(again);
  int differ = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) differ += again.Pixel(x, y) != frame.Pixel(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(host.rng == rngBefore);
  EXPECT_EQ(game->Score, score);
  EXPECT_EQ(game->Kills, kills + 1);
}

}  // namespace
