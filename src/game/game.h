// GameSession: one game from the start button to "Game Over". The shell's game screen
// creates one per game, calls Frame once per drawn frame and the weapon keys between frames.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "game/frame_picture.h"
#include "game/game_host.h"
#include "game/panel_cache.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "widgets/progress.h"

namespace brinwick {

class GameMap;
class PlayerShipUnit;
class EnemyForce;
class HitMark;
class BonusCrate;

// Session phases (Phase).
constexpr int8_t PhaseClearing = -2;
constexpr int8_t PhaseArriving = -1;
constexpr int8_t PhaseBanner = 0;
constexpr int8_t PhasePlaying = 1;
constexpr int8_t PhaseOver = 3;

// Phase timings, ms of the tick count (a phase ends once more than this has passed).
constexpr uint32_t kBannerTime = 2000;
constexpr uint32_t kOverTime = 4000;
constexpr uint32_t kFreezeTime = 8000;

// The text colours of the game screen.
constexpr plat::Rgb kYellow = 0x00F3F3;
constexpr plat::Rgb kWhite = 0xFFFFFF;

// The right edge of the ammunition number in the top panel's box, frame x (the box spans 570 to
// 609, 4 px clear of the weapon tray).
constexpr int32_t kAmmoRight = 605;

// The music a session asks for.
enum class SongWish : uint8_t {
  Keep,     // no change
  Silence,  // the last life is lost: the game's song stops
  Menu,     // the game is over: the menus' song, when music is on
};

// Where the pointer is put back after every frame has read the mouse, window pixels from its
// top-left corner: far enough from every edge that a frame's motion never reaches one.
inline constexpr int32_t kPointerHomeX = 200;
inline constexpr int32_t kPointerHomeY = 200;

// What one frame of the session asks of the program, which acts on it after the frame: the
// session chooses no screen, song file or pointer place itself.
struct FrameOutcome {
  // "Game Over" has stood its time: the game screen is left (for the name entry when Score
  // makes the table, for the menu otherwise) and the pointer shown again.
  bool GameOver = false;
  SongWish Song = SongWish::Keep;
  // The frame read the mouse: the pointer goes back to (kPointerHomeX, kPointerHomeY).
  bool PointerHome = false;
};

class GameSession {
 public:
  // A new session at level 1. The host must outlive the session; the caller hides the pointer.
  explicit GameSession(GameHost& host);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // One frame's rules: reads the input devices and steps the phase machine, recording what the
  // frame shows (Picture) and what it asks of the program (Outcome). Nothing is drawn.
  void Step();
  // Draws what the last Step recorded: the game screen but the water tiles, which the shell lays
  // first. Called once after every Step, before the next one.
  void Draw(plat::Surface& surface) const { picture_.Paint(surface); }
  // Step, then Draw: one whole frame.
  void Frame(plat::Surface& surface) {
    Step();
    Draw(surface);
  }
  // What the last Step recorded to be drawn.
  const FramePicture& Picture() const { return picture_; }
  // What the last Step asked of the program; cleared by the next Step.
  const FrameOutcome& Outcome() const { return outcome_; }
  // Weapon choice by the space bar and the mouse wheel; only meaningful while playing.
  void NextWeapon();
  void PreviousWeapon();
  // The ship's gun that fires a weapon: 0 -> 0, 1 and 2 -> 1, 3 and 4 -> 2, anything else -> 0.
  static int GunForWeapon(int weapon);

  // Unit kind 0-9 for the next spawn, by the mix of Level mod 10.
  uint8_t ChooseEnemyKind();
  // A ship (kinds 0-3) below a, a land unit (4-6) between a and a + b, an aircraft (7-8) above.
  uint8_t RollEnemyClass(int a, int b);

  // Random(n): 0 to n - 1 from the host's generator, (mt() * n) >> 32, the same on every
  // standard library. RandomSign: -1 or +1.
  uint32_t Random(uint32_t n);
  int RandomSign();

  // A hit effect in the first empty slot of Hits; false when all 20 run.
  bool AddHit(uint8_t kind, int32_t x, int32_t y);
  bool HasFreeHit() const;
  // A bonus crate at x in the first empty slot of Bonuses; nothing when all four lie.
  void DropBonus(int16_t x);
  // Damage to the ship's energy, stopping at the bottom of its 8-bit range.
  void TakeDamage(int32_t damage);
  // Kills needed to finish the level.
  int32_t KillTarget() const { return 5 * static_cast<int32_t>(Level); }
  // What the banner shows as left to kill: never below 0 (a kill in the frame that ended the
  // level counts for the next one before its banner).
  int32_t KillsLeft() const { return std::max<int32_t>(0, KillTarget() - Kills); }

  GameHost& Host() { return host_; }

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

  // What the session owns. The ship and units hold references into each other's fields, so
  // they stay where they are made; created by the constructor in this order.
  std::unique_ptr<GameMap> Map;
  std::unique_ptr<EnemyForce> Engine;
  std::unique_ptr<PlayerShipUnit> Ship;
  ProgressBar EnergyBar{442, 35};
  std::array<std::unique_ptr<HitMark>, 20> Hits;
  std::array<std::unique_ptr<BonusCrate>, 4> Bonuses;

  // The input snapshot of this frame: 256 key bytes (0x80 down) and the mouse's motion.
  std::array<uint8_t, plat::kKeyboardStateSize> KeyState{};
  plat::MouseState MouseState{};

  // The heads-up display for these numbers (DrawHud's draw), inside the top panel's rows.
  void PaintHud(plat::Surface& surface, const PictureTables& pics, uint8_t weapon,
                const std::array<uint16_t, 5>& ammunition, uint8_t lives, int8_t energy, uint8_t levelNumber,
                int32_t scoreNumber) const;

 private:
  void ReadInput();
  void DrawTopPanel(FramePicture& picture);
  void DrawBanner(FramePicture& picture);
  void DrawHud(FramePicture& picture);
  // The top panel and the display over it, as DrawTopPanel then DrawHud, kept while the
  // numbers stay the same (PanelCache).
  void DrawPanelAndHud(FramePicture& picture);
  void Clearing(FramePicture& picture);
  void Arriving(FramePicture& picture);
  void Banner(FramePicture& picture);
  void Playing(FramePicture& picture);
  void Over(FramePicture& picture);

  GameHost& host_;
  FrameOutcome outcome_;
  FramePicture picture_;
  PanelCache panelCache_;
};

}  // namespace brinwick
