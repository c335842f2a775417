// The three picture tables and their load from the pack, reload after lost surfaces, and release.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/ddraw.h"

namespace brinwick {

// Every picture of the program, addressed by table and slot. Owned by the program state and
// passed by reference; a slot may be empty (a surface the display refused).
struct PictureTables {
  std::array<std::unique_ptr<plat::Surface>, 30> ScreenPics;    // slot i = record 40 + i
  std::array<std::unique_ptr<plat::Surface>, 40> SpritePics;    // slot i = record i
  std::array<std::unique_ptr<plat::Surface>, 12> MirroredPics;  // SpritePics 0-11 facing the other way

  // Number of filled slots over the three tables.
  int FilledCount() const;
};

// Called by LoadAllPictures after every table was filled: creates the widget groups and the name
// field if they do not exist yet (they keep their state on a reload). Called by
// ReleaseAllPictures to free them.
using WidgetHook = std::function<void()>;

// Fills all three tables from the pack at `path` (records 40-69, then 0-39, then 0-11 again,
// mirrored: 82 reads), then calls createWidgets. Each slot's old surface is replaced only once
// its new picture was read; a surface the display refuses leaves the slot empty. A PackError
// leaves this call at the failing record: earlier slots keep their new pictures, the failing
// and later ones keep what they had, and createWidgets is not called. Called by the window's
// creation after the display set-up and by the restore after lost surfaces.
void LoadAllPictures(plat::DirectDraw& ddraw, PictureTables& pictures, const WidgetHook& createWidgets = {},
                     const std::string& path = "Data/Data.pp");

// Empties the three tables, then calls freeWidgets. Called once when the main window is
// destroyed, before the display object goes.
void ReleaseAllPictures(PictureTables& pictures, const WidgetHook& freeWidgets = {});

}  // namespace brinwick
