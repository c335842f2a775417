// GameSession: the session's numbers, weapon choice and phase machine, the banner and the heads-up
// display.
#include "game/game.h"

#include <algorithm>
#include <string>

#include "game/enemy.h"
#include "game/map.h"
#include "game/ship.h"
#include "game/tables.h"
#include "graphics/legible_text.h"
#include "graphics/text_draw.h"

namespace brinwick {

GameSession::GameSession(GameHost& host) : host_(host) {
  Map = std::make_unique<GameMap>(*this);
  Engine = std::make_unique<EnemyForce>(*this);
  Ship = std::make_unique<PlayerShipUnit>(*this);
  PhaseStart = host_.TickCount();
}

// Defined here, where the headers above complete the types that the unique_ptr members have to
// destroy.
GameSession::~GameSession() = default;

// Scales by the high half of the product instead of taking a remainder: a 32-bit draw of
// 0x80000000 with n = 6 gives 3, and the greatest draw gives 5. The result stays within 0 to n -
// 1; n = 0 gives 0.
uint32_t GameSession::Random(uint32_t n) {
  const uint64_t r = host_.RandomEngine()();
  return static_cast<uint32_t>((r * n) >> 32);
}

int GameSession::RandomSign() { return Random(2) == 0 ? -1 : 1; }

// A destroyed unit asks this before it leaves its slot: with no free mark it stays for another
// frame, so its explosion is not lost.
bool GameSession::HasFreeHit() const {
  return std::any_of(Hits.begin(), Hits.end(), [](const auto& h) { return !h; });
}

bool GameSession::AddHit(uint8_t kind, int32_t x, int32_t y) {
  for (size_t i = 0; i < Hits.size(); ++i)
    if (!Hits[i]) {
      // The mark is told its index because it empties Hits[i] itself when its frames run out.
      Hits[i] = std::make_unique<HitMark>(*this, kind, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<uint8_t>(i));
      return true;
    }
  return false;
}

void GameSession::DropBonus(int16_t x) {
  for (size_t i = 0; i < Bonuses.size(); ++i)
    if (!Bonuses[i]) {
      Bonuses[i] = std::make_unique<BonusCrate>(*this, static_cast<uint8_t>(i), x);
      return;
    }
}

// Energy 50 less 200 is -150, held at -128; a bare cast to 8 bits would give 106.
void GameSession::TakeDamage(int32_t damage) {
  // In int: ten bombs in one frame (200) must not wrap the 8-bit energy back to positive.
  Energy = static_cast<int8_t>(std::max<int32_t>(-128, Energy - damage));
}

// Splits 0 to 99 into ships (kinds 0 to 3), kinds 4 to 6, and the vertical kinds 7 and 8. With a =
// 40 and b = 30, rolls 0 to 40 give a ship, 41 to 69 the middle class and 70 to 99 a vertical one.
uint8_t GameSession::RollEnemyClass(int a, int b) {
  const int r = static_cast<int>(Random(100));
  uint8_t kind = 0;
  if (r <= a) kind = static_cast<uint8_t>(Random(4));
  if (a < r && r < a + b) kind = static_cast<uint8_t>(4 + Random(3));
  if (r >= a + b) kind = static_cast<uint8_t>(7 + Random(2));
  return kind;
}

uint8_t GameSession::ChooseEnemyKind() {
  const EnemyMixRow& row = kEnemyMix[Level % 10];
  uint8_t kind = 0;
  // Rolls again until the kind's bit is set in the level's mask, so a row must accept at least one
  // kind its a and b can produce, or the loop would not end.
  do {
    kind = RollEnemyClass(row.a, row.b);
  } while ((row.accepted & (1u << kind)) == 0);
  // One time in ten kind 9 replaces the roll, whatever the mask says; the roll itself gives only 0
  // to 8.
  if (Random(10) == 5) kind = 9;
  return kind;
}

// Goes up to the next weapon with ammunition and falls back to 0 past the last: from 1, with
// weapons 2 and 3 empty, it picks 4. Weapon 0 needs no check, as Playing refills it.
void GameSession::NextWeapon() {
  if (Weapon >= 4) {
    Weapon = 0;
    return;
  }
  for (int w = Weapon + 1; w <= 4; ++w) {
    if (Ammo[static_cast<size_t>(w)] >= 1) {
      Weapon = static_cast<uint8_t>(w);
      return;
    }
  }
  Weapon = 0;
}

// Mirrors NextWeapon downwards but stops at 0 rather than going round to 4.
void GameSession::PreviousWeapon() {
  if (Weapon == 0) return;
  for (int w = Weapon - 1; w >= 1; --w) {
    if (Ammo[static_cast<size_t>(w)] >= 1) {
      Weapon = static_cast<uint8_t>(w);
      return;
    }
  }
  Weapon = 0;
}

int GameSession::GunForWeapon(int weapon) {
  switch (weapon) {
    case 1:
    case 2: return 1;
    case 3:
    case 4: return 2;
    default: return 0;
  }
}

void GameSession::ReadInput() {
  // A failed read leaves no stale keys behind: a held Ctrl or arrow would go on acting.
  plat::InputDevice* keyboard = host_.Keyboard();
  if (!keyboard || plat::Failed(keyboard->GetDeviceState(plat::kKeyboardStateSize, KeyState.data()))) KeyState.fill(0);
  MouseState = plat::MouseState{};
  if (plat::InputDevice* mouse = host_.Mouse()) {
    if (plat::Failed(mouse->GetDeviceState(plat::kMouseStateSize, &MouseState))) MouseState = plat::MouseState{};
  }
  outcome_.PointerHome = true;
}

void GameSession::Step() {
  // Cleared before ReadInput, which already sets PointerHome in it. A phase change made below
  // takes effect at the next Step; the current handler still finishes its frame.
  outcome_ = FrameOutcome{};
  picture_.Clear();
  FramePicture& picture = picture_;
  ReadInput();
  switch (Phase) {
    case PhaseClearing: Clearing(picture); break;
    case PhaseArriving: Arriving(picture); break;
    case PhaseBanner: Banner(picture); break;
    case PhasePlaying: Playing(picture); break;
    case PhaseOver: Over(picture); break;
    default: break;
  }
}

void GameSession::DrawTopPanel(FramePicture& picture) {
  if (plat::Surface* panel = host_.Pictures().ScreenPics[screen_slot::TopPanel].get())
    picture.Add([panel](plat::Surface& s) { s.BlitAt(0, 0, panel, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait); });
}

void GameSession::Clearing(FramePicture& picture) {
  Map->Draw(picture);
  DrawTopPanel(picture);
  // Only the first mark found advances in a frame, so leftover effects run out one after another,
  // and the new round is set up once every slot is empty.
  for (auto& h : Hits)
    if (h) {
      h->Update(picture);
      return;
    }
  // With no energy left the present map is kept.
  if (Energy > 0) Map->Generate();
  Engine->Clear();
  Engine->Active = true;
  Ship->Facing = 0;
  Ship->X = 0;
  Phase = PhaseArriving;
}

void GameSession::Arriving(FramePicture& picture) {
  Map->Draw(picture);
  Ship->Update(picture);
  DrawTopPanel(picture);
  Ship->X = static_cast<int16_t>(Ship->X + 5);
  DrawBanner(picture);
  // The drive starts at X 0; steps of 5 alone pass 310 at 315, on the 63rd frame.
  if (Ship->X > 310) {
    Phase = PhaseBanner;
    PhaseStart = host_.TickCount();
  }
}

void GameSession::Banner(FramePicture& picture) {
  Now = host_.TickCount();
  Map->Draw(picture);
  Ship->Update(picture);
  DrawTopPanel(picture);
  DrawBanner(picture);
  if (Now - PhaseStart > kBannerTime) Phase = PhasePlaying;
  Engine->Active = true;
}

void GameSession::Playing(FramePicture& picture) {
  // The rest of this frame still plays, now under the new level, so a kill made in it counts
  // towards that level. Losing the last life in the same frame replaces PhaseClearing with
  // PhaseOver, because that test comes later.
  if (Kills >= KillTarget()) {
    // Level 255 is the last: an 8-bit level would wrap to 0, a level with no kill target.
    if (Level < 255) Level = static_cast<uint8_t>(Level + 1);
    Kills = 0;
    Phase = PhaseClearing;
  }
  Now = host_.TickCount();
  if (Now - FreezeStart > kFreezeTime) Engine->Active = true;
  // Must precede the engine's update, which also steps the ship, so that an emptied weapon is not
  // still chosen there.
  if (Ammo[Weapon] < 1) Weapon = 0;
  Map->Draw(picture);
  Engine->Update(picture);
  // Refilled after the ship's step and before the display is recorded, so weapon 0 does not run
  // dry and shows 99.
  Ammo[0] = 99;
  DrawPanelAndHud(picture);
  if (Lives == 0) {
    outcome_.Song = SongWish::Silence;
    Phase = PhaseOver;
    host_.PlayEffect(effect::Lose);
    PhaseStart = host_.TickCount();
  }
}

void GameSession::Over(FramePicture& picture) {
  Now = host_.TickCount();
  DrawTopPanel(picture);
  picture.Add([](plat::Surface& s) { DrawOutlinedText(310, 300, 32, 20, "Game Over", &s, kYellow, kBannerOutline); });
  if (Now - PhaseStart > kOverTime) {
    outcome_.GameOver = true;
    outcome_.Song = SongWish::Menu;
    // Restarting the wait makes GameOver true for a single frame: the next Step clears the
    // outcome, and it would be raised again only after another kOverTime.
    PhaseStart = host_.TickCount();
  }
}

void GameSession::DrawBanner(FramePicture& picture) {
  const int32_t left = KillsLeft();
  // The numbers are captured by value because the draw runs after the step, when Level or Kills
  // may have moved on. Levels divisible by 3 get the extra line.
  picture.Add([level = Level, left](plat::Surface& s) {
    DrawOutlinedText(350, 300, 32, 20, "Level " + std::to_string(level), &s, kYellow, kBannerOutline);
    if (level % 3 != 0) {
      DrawOutlinedText(310, 332, 24, 12, "Enemies to kill: " + std::to_string(left), &s, kYellow, kBannerOutline);
    } else {
      DrawOutlinedText(240, 332, 32, 16, "VELKARRA", &s, kYellow, kBannerOutline);
      DrawOutlinedText(350, 364, 24, 12, "Need kill: " + std::to_string(left), &s, kYellow, kBannerOutline);
    }
  });
}

void GameSession::DrawHud(FramePicture& picture) {
  // Drawn from the numbers as they stand now; the pictures are the program's.
  picture.Add([this, pics = &host_.Pictures(), weapon = Weapon, ammo = Ammo, lives = Lives, energy = Energy,
               level = Level,
               score = Score](plat::Surface& s) { PaintHud(s, *pics, weapon, ammo, lives, energy, level, score); });
}

void GameSession::DrawPanelAndHud(FramePicture& picture) {
  plat::Surface* panel = host_.Pictures().ScreenPics[screen_slot::TopPanel].get();
  if (!panel) {
    DrawHud(picture);
    return;
  }
  const PictureTables* pics = &host_.Pictures();
  // Holds each number PaintHud is given, as well as the pictures; a new value shown there has to
  // join the key, or the cached panel could not tell that it changed.
  const PanelCache::Key key{panel, pics, Weapon, Ammo, Lives, Energy, Level, Score};
  picture.Add([this, panel, pics, key](plat::Surface& s) {
    panelCache_.Draw(s, *panel, key, [&](plat::Surface& t) {
      PaintHud(t, *pics, key.weapon, key.ammunition, key.lives, key.energy, key.level, key.score);
    });
  });
}

void GameSession::PaintHud(plat::Surface& surface, const PictureTables& pics, uint8_t weapon,
                           const std::array<uint16_t, 5>& ammunition, uint8_t lives, int8_t energy, uint8_t levelNumber,
                           int32_t scoreNumber) const {
  // The chosen weapon's well is lit, under its icon: warm light over the well down to the
  // panel's number in its corner, ringed in orange.
  const int32_t well = 616 + 35 * weapon;
  // The wells stand 35 pixels apart: weapon 2 has its well at 686, and the light covers x 688 to
  // 718.
  FillBox(well + 2, 8, 31, 32, plat::MakeRgb(255, 228, 150), &surface);
  for (int32_t i = 1; i <= 2; ++i)
    DrawRoundFrame(well + i, 6 + i, 35 - 2 * i, 51 - 2 * i, plat::MakeRgb(255, 150, 30), &surface);
  if (plat::Surface* icons = pics.SpritePics[sprite_slot::WeaponIcons].get())
    for (int i = 0; i < 5; ++i) {
      // A weapon without ammunition shows an empty well. The others take their cell from the
      // strip: weapon 3 is x 105 to 140, drawn at 721.
      if (ammunition[static_cast<size_t>(i)] == 0) continue;
      const plat::Rect cell{35 * i, 0, 35 * i + 35, 51};
      surface.BlitAt(616 + 35 * i, 6, icons, &cell, plat::kBlitAtKeyed | plat::kBlitAtWait);
    }
  // Drawn after the icons so that they do not cover the frame.
  DrawRoundFrame(616 + 35 * weapon, 6, 35, 51, 0x993300, &surface);
  if (plat::Surface* life = pics.SpritePics[sprite_slot::LifeIcon].get())
    for (int c = 0; c < lives; ++c)
      surface.BlitAt(342 + 23 * c, 21, life, nullptr, plat::kBlitAtKeyed | plat::kBlitAtWait);
  EnergyBar.Draw(surface, pics, energy);
  // Right-aligned in the panel's ammunition box (x 570 to 609), so that three digits fit in it
  // and never run into the weapon tray at x 613.
  const std::string ammo = std::to_string(ammunition[weapon]), level = std::to_string(levelNumber),
                    score = std::to_string(scoreNumber);
  // The left edge moves with the number of digits, so the x returned here is kept for the zero
  // slashes, which must repeat each number's exact position and size to land on its zeros.
  const int32_t ammoX = DrawShadowTextRight(kAmmoRight, 20, 16, 10, ammo, &surface, kWhite);
  DrawShadowText(72, 10, 42, 24, level, &surface, kWhite);
  DrawShadowText(180, 32, 24, 18, score, &surface, kWhite);
  // The face's zero is as round as its o: the numbers strike theirs.
  DrawZeroSlashes(ammoX, 20, 16, 10, ammo, &surface, kWhite);
  DrawZeroSlashes(72, 10, 42, 24, level, &surface, kWhite);
  DrawZeroSlashes(180, 32, 24, 18, score, &surface, kWhite);
}

}  // namespace brinwick
