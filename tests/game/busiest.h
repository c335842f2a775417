// The busiest game state the rules allow, built directly: level 15, the first whose layout has
// the long shore, all ten unit slots (the slot count grows with the level up to ten) and every
// kind of unit in its mix; ten units with barrels standing and firing, every gun's 21
// projectile slots full, all 20 hit effects playing, five allies, four bonuses, every weapon
// stocked. Shared by the frame benchmark and the screenshot player.
#pragma once

#include <memory>

#include "game/enemy.h"
#include "game/game.h"
#include "game/map.h"
#include "game/ship.h"

namespace game_test {

using namespace brinwick;

// Fills every projectile slot of a gun, spread over the water between the shore and the ship
// (with every hit slot taken, none of them can hit, so they all fly on and are drawn).
inline void FillProjectiles(GunMount& gun, int column) {
  for (int i = 0; i < GunMount::kSlots; ++i) {
    const int kind = i % 4;
    gun.Projectiles[static_cast<size_t>(i)].emplace(static_cast<uint8_t>(kind), kind == 3 ? 0.0 : 0.4 * i,
                                                    30 + 40 * column + (i % 3) * 11, 300 + 9 * i);
  }
}

inline void BuildBusiest(GameHost& host, std::unique_ptr<GameSession>& slot) {
  slot.reset();
  slot = std::make_unique<GameSession>(host);
  GameSession& g = *slot;
  const uint32_t now = host.TickCount();
  g.Level = 15;
  // The level's own layout and slot count.
  g.Map->Generate();
  g.Engine->Clear();
  g.Phase = PhasePlaying;
  g.Engine->Active = true;
  g.FreezeStart = now - 9000;
  g.Engine->LastSpawnCheck = now;
  g.Ammo = {99, 50, 50, 50, 50};
  g.Weapon = 4;
  g.Ship->X = 300;
  // Ten units with barrels: six ships on the water, four land units on the shore.
  const uint8_t kinds[10] = {0, 1, 2, 3, 1, 2, 4, 5, 6, 6};
  const int16_t xs[10] = {20, 200, 420, 600, 80, 500, 60, 250, 420, 700};
  const int16_t ys[10] = {300, 320, 330, 360, 420, 440, 100, 110, 120, 100};
  for (size_t i = 0; i < 10; ++i) {
    auto& u = g.Engine->Enemies[i];
    u = EnemyUnit::Create(g, kinds[i]);
    u->X = xs[i];
    u->Y = ys[i];
    u->Decision = 0;  // standing and firing
    u->LastDecision = now;
    u->HitPoints = 7;
    u->Gun->Angle = 0.3 * (static_cast<double>(i) - 4.5) / 4.5;
    FillProjectiles(*u->Gun, static_cast<int>(i));
  }
  for (int i = 0; i < 5; ++i) {
    g.Engine->AddAlly(static_cast<int16_t>(120 + 140 * i));
    EnemyUnit& a = *g.Engine->Allies[static_cast<size_t>(i)];
    a.Y = static_cast<int16_t>(380 + 10 * i);
    FillProjectiles(*a.Gun, 10 + i);
  }
  for (auto& gun : g.Ship->Guns) FillProjectiles(*gun, 15 + static_cast<int>(&gun - &g.Ship->Guns[0]));
  const int16_t bonusX[4] = {20, 100, 560, 660};
  for (size_t i = 0; i < 4; ++i) {
    g.DropBonus(bonusX[i]);
    g.Bonuses[i]->Kind = static_cast<uint8_t>(i * 2);
  }
  for (int i = 0; i < 20; ++i) {
    g.AddHit(static_cast<uint8_t>(1 + i % 5), static_cast<int16_t>(20 + 38 * i), static_cast<int16_t>(150 + 17 * i));
    g.Hits[static_cast<size_t>(i)]->AnimFrame = static_cast<uint8_t>(i % 14);
    g.Hits[static_cast<size_t>(i)]->LastFrame = now;
  }
}

}  // namespace game_test
