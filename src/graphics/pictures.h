// The three picture tables and their load from the pack, reload after lost surfaces, and release.
#pragma once

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/bitmap.h"
#include "platform/display.h"

namespace brinwick {

// The slots of SpritePics that the game and the widgets draw from (slot i = pack record i;
// assets/pack.txt lists what each record holds). A "First" slot begins a row of pictures
// indexed by a kind.
namespace sprite_slot {
constexpr int PlayerShip = 11;   // two frames, one above the other; mirrored too
constexpr int LandBase = 11;     // a land piece draws LandBase + 2 * piece + variant (piece 0: variant 1)
constexpr int FirstBarrel = 19;  // + gun type 0-5
constexpr int FirstHit = 25;     // + hit kind 0-5
constexpr int MuzzleFlash = 31;
constexpr int BonusCrates = 32;  // one cell per bonus kind
constexpr int EnergyBar = 33;
constexpr int WeaponIcons = 34;  // one cell per weapon
constexpr int LifeIcon = 35;
constexpr int FirstProjectile = 36;  // + projectile kind 0-3
}  // namespace sprite_slot

// The slots of ScreenPics that the screens draw from (slot i = pack record 40 + i).
namespace screen_slot {
constexpr int Background = 0;
constexpr int OptionsPanel = 7;
constexpr int ScoresPanel = 10;
constexpr int HelpPanel = 13;
constexpr int DialogBox = 19;
constexpr int Water = 22;
constexpr int TopPanel = 23;
// The six help pages in the order the help screens show them.
constexpr int HelpPages[6] = {24, 25, 26, 28, 29, 27};
}  // namespace screen_slot

// Every picture of the program, addressed by table and slot. Owned by the program state and
// passed by reference; a slot may be empty (a surface the display refused).
struct PictureTables {
  std::array<std::unique_ptr<plat::Surface>, 30> ScreenPics;    // slot i = record 40 + i
  std::array<std::unique_ptr<plat::Surface>, 40> SpritePics;    // slot i = record i
  std::array<std::unique_ptr<plat::Surface>, 12> MirroredPics;  // SpritePics 0-11 facing the other way

  // Number of filled slots over the three tables.
  int FilledCount() const;
};

// The pack's 70 records read, decoded and drawn into surfaces of their own on a thread of its
// own from its making, ahead of the first LoadAllPictures, which then takes their pixels from
// here instead of reading the pack: the program's start makes it before it opens the display,
// so that the reading goes on beside that. The pack is opened once, by this thread; a record
// that could not be read or decoded keeps its error, given when the record is taken.
class PicturePrefetch {
 public:
  explicit PicturePrefetch(std::string path);
  // Stops after the record being read and waits for the thread.
  ~PicturePrefetch();
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  const std::string& Path() const { return path_; }
  // Waits until record `record` (0-69) was read; its picture, as a surface of the picture's
  // size holding its pixels (no colour key), or the PackError its reading gave, thrown again.
  // A record has as many pictures as the load takes: two of records 0-11 (the second for the
  // mirror image), one of the others; one more take is a std::logic_error.
  std::unique_ptr<plat::Surface> Take(int record);

  static int TakesOf(int record) { return record < 12 ? 2 : 1; }

 private:
  struct Result {
    bool done = false;
    std::array<std::unique_ptr<plat::Surface>, 2> pictures;
    int taken = 0;
    std::string error;
  };
  void Run();

  const std::string path_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::array<Result, 70> results_;  // guarded by mu_
  bool stop_ = false;               // guarded by mu_
  std::thread thread_;
};

// Called by LoadAllPictures after every table was filled: creates the widget groups and the name
// field if they do not exist yet (they keep their state on a reload). Called by
// ReleaseAllPictures to free them.
using WidgetHook = std::function<void()>;

// Fills all three tables from the pack at `path` (records 40-69, then 0-39, then 0-11 again,
// mirrored: 82 reads from one open of the file), then calls createWidgets. Each slot's old
// surface is replaced only once its new picture was read; a surface the display refuses leaves
// the slot empty. A PackError leaves this call at the failing record: earlier slots keep their
// new pictures, the failing and later ones keep what they had, and createWidgets is not called.
// Called by the window's creation after the display set-up and by the restore after lost
// surfaces. With a prefetch (of the same pack), the records come from it and the pack is not
// opened again.
void LoadAllPictures(plat::DisplayDevice& video, PictureTables& pictures, const WidgetHook& createWidgets = {},
                     const std::string& path = "Data/Data.pp", PicturePrefetch* prefetch = nullptr);

// Empties the three tables, then calls freeWidgets. Called once when the main window is
// destroyed, before the display object goes.
void ReleaseAllPictures(PictureTables& pictures, const WidgetHook& freeWidgets = {});

}  // namespace brinwick
