// TGame (unit Game): one game from the start button to "Game Over". The shell's game screen
// creates one per game, calls Frame once per drawn frame and the weapon keys between frames.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_host.h"
#include "platform/ddraw.h"

namespace brinwick {

// Session phases (Phase).
constexpr int8_t PhaseClearing = -2;
constexpr int8_t PhaseArriving = -1;
constexpr int8_t PhaseBanner = 0;
constexpr int8_t PhasePlaying = 1;
constexpr int8_t PhaseOver = 3;

class TGame {
 public:
  // A new session at level 1; hides the mouse pointer. The host must outlive the session.
  explicit TGame(GameHost& host);
  ~TGame();
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;

  // One frame: reads the input devices, steps the phase machine and draws the game screen
  // (everything but the water tiles, which the shell lays first).
  void Frame(plat::Surface& surface);
  // Weapon choice by the space bar and the mouse wheel; only meaningful while playing.
  void NextWeapon();
  void PreviousWeapon();
  // The ship's gun that fires a weapon: 0 -> 0, 1 and 2 -> 1, 3 and 4 -> 2, anything else -> 0.
  static int GunForWeapon(int weapon);

  // The numbers of the game, read (and Phase set on a confirmed quit) by the shell.
  uint8_t Level = 1;
  uint16_t Kills = 0;
  int32_t Score = 0;
  std::array<uint16_t, 5> Ammo{};
  int8_t Phase = PhaseClearing;
  uint32_t Now = 0;
  uint32_t PhaseStart = 0;
  uint32_t FreezeStart = 0;
  uint8_t Lives = 3;
  int8_t Energy = 100;
  uint8_t Weapon = 0;

 private:
  GameHost& host_;
};

}  // namespace brinwick
