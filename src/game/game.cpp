// TGame: the session's numbers, weapon choice and phase machine.
#include "game/game.h"

namespace brinwick {

TGame::TGame(GameHost& host) : host_(host) {
  host_.ShowCursor(false);
  PhaseStart = host_.TickCount();
}

TGame::~TGame() = default;

void TGame::Frame(plat::Surface&) {}

void TGame::NextWeapon() {
  if (Weapon >= 4) {
    Weapon = 0;
    return;
  }
  for (int w = Weapon + 1; w <= 4; ++w) {
    if (Ammo[w] >= 1) {
      Weapon = static_cast<uint8_t>(w);
      return;
    }
  }
  Weapon = 0;
}

void TGame::PreviousWeapon() {
  if (Weapon == 0) return;
  for (int w = Weapon - 1; w >= 1; --w) {
    if (Ammo[w] >= 1) {
      Weapon = static_cast<uint8_t>(w);
      return;
    }
  }
  Weapon = 0;
}

int TGame::GunForWeapon(int weapon) {
  switch (weapon) {
    case 1:
    case 2:
      return 1;
    case 3:
    case 4:
      return 2;
    default:
      return 0;
  }
}

}  // namespace brinwick
