// The screen pictures' shared layout and scene painters (used only by the screens units).
#pragma once

#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "image.h"
#include "pictures.h"
#include "ui_art.h"
#include "widgets/menu_layout.h"

namespace forge::screens {

// A frame rectangle: left, top, right, bottom, right and bottom exclusive.
struct Rect {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

// A rectangle of the game's menu layout (widgets/menu_layout.h), where the widgets hit-test.
constexpr Rect FromLayout(const brinwick::LayoutRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The main menu's items in button order, their boards painted where the menu presses them.
inline constexpr auto& kMainItems = brinwick::kMainMenuItems;
constexpr int kMainButtonCount = static_cast<int>(kMainItems.size());
constexpr Rect MainButton(int i) { return FromLayout(kMainItems[static_cast<size_t>(i)].rect); }

// The three panels, placed at their frame positions; each is 764 wide and ends at y 588.
enum class Panel { Options, Scores, Help };
Rect PanelRect(Panel panel);

// Buttons painted on the panels (frame rectangles), and their captions.
using brinwick::HelpMenuItem;
using brinwick::Place;
using brinwick::ScoresMenuItem;
inline constexpr const brinwick::LayoutItem& kBackItem = brinwick::kScoresMenuItems[Place(ScoresMenuItem::Back)];
inline constexpr const brinwick::LayoutItem& kClearItem = brinwick::kScoresMenuItems[Place(ScoresMenuItem::ClearTable)];
inline constexpr const brinwick::LayoutItem& kWorldItem = brinwick::kScoresMenuItems[Place(ScoresMenuItem::WorldPage)];
inline constexpr const brinwick::LayoutItem& kPreviousItem = brinwick::kHelpMenuItems[Place(HelpMenuItem::Previous)];
inline constexpr const brinwick::LayoutItem& kNextItem = brinwick::kHelpMenuItems[Place(HelpMenuItem::Next)];
inline constexpr Rect kBackButton = FromLayout(kBackItem.rect);
inline constexpr Rect kClearButton = FromLayout(kClearItem.rect);
inline constexpr Rect kWorldButton = FromLayout(kWorldItem.rect);
inline constexpr Rect kPreviousButton = FromLayout(kPreviousItem.rect);
inline constexpr Rect kNextButton = FromLayout(kNextItem.rect);

// The options choices (frame rectangles) and the name field, in the order of the options rows.
inline constexpr Rect kWindowChoice = FromLayout(brinwick::kOptionsItems[0].rect);
inline constexpr Rect kFullScreenChoice = FromLayout(brinwick::kOptionsItems[1].rect);
inline constexpr Rect kMusicOn = FromLayout(brinwick::kOptionsItems[2].rect);
inline constexpr Rect kMusicOff = FromLayout(brinwick::kOptionsItems[3].rect);
inline constexpr Rect kSoundOn = FromLayout(brinwick::kOptionsItems[4].rect);
inline constexpr Rect kSoundOff = FromLayout(brinwick::kOptionsItems[5].rect);
inline constexpr Rect kNameField = FromLayout(brinwick::kOptionsNameField);

// Where help pages go on the help panel.
inline constexpr Rect kHelpPage{20, 185, 780, 505};

// Which button of a panel is drawn lit; None draws all unlit.
enum class Lit { None, Back, Clear, World, Previous, Next };

// Draws game sprites (records 0-39) into the screen pictures, magenta kept transparent.
class Sprites {
 public:
  explicit Sprites(const std::filesystem::path& assets);
  ~Sprites();
  Sprites(const Sprites&) = delete;
  Sprites& operator=(const Sprites&) = delete;

  // Frame rectangle (sx, sy, sw, sh) of the record at (x, y); mirrored turns it to face right.
  void Draw(cairo_t* cr, int record, int sx, int sy, int sw, int sh, double x, double y, bool mirrored = false);
  // A gun barrel (records 19-24) as the game turns it: the pivot on (x, y), angle pi upright,
  // angle 0 hanging straight down.
  void Barrel(cairo_t* cr, int gunType, double x, double y, double angle);
  // The player's gunship facing right with its three guns at rest, top-left at (x, y).
  void PlayerShip(cairo_t* cr, double x, double y);
  int Width(int record) const { return list_.at(record).width; }
  int Height(int record) const { return list_.at(record).height; }

 private:
  cairo_surface_t* Canvas(int record);
  std::filesystem::path assets_;
  std::vector<PackEntry> list_;
  std::map<int, cairo_surface_t*> canvases_;
};

// Menu background of the whole frame with its six buttons, one of them lit (or -1 for none).
void PaintMenuScene(cairo_t* cr, int litButton, Sprites& sprites);
// The menu background with a panel over it, as the frame shows them, one button lit.
void PaintPanelScene(cairo_t* cr, Panel panel, Lit lit, Sprites& sprites);
// The content of help page 1-6 over the help panel area it covers (frame coordinates).
void PaintHelpPage(cairo_t* cr, int page, Sprites& sprites);

// Option marks: the choice's look when it is in force, magenta outside its pill.
Image RenderMark(const Rect& choice, const std::string& caption, Sprites& sprites);
Image RenderDialogBox(int width, int height);
Image RenderWater(int width, int height);
Image RenderTopPanel(int width, int height);
Image RenderSpare(int width, int height, int variant);

// An opaque button plaque with its caption filling the rectangle less one pixel all round.
void PaintPlaque(cairo_t* cr, const Rect& r, const std::string& caption, bool lit);

// Draws a frame scene on an 800 x 600 canvas and crops the rectangle out of it.
template <typename Paint>
Image CropScene(const Rect& r, Paint paint) {
  cairo_surface_t* canvas = NewCanvas(kFrameWidth, kFrameHeight);
  cairo_t* cr = cairo_create(canvas);
  paint(cr);
  cairo_destroy(cr);
  Image out = ui::CropOpaque(canvas, r.left, r.top, r.Width(), r.Height());
  cairo_surface_destroy(canvas);
  return out;
}

}  // namespace forge::screens
