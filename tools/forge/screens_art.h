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

namespace forge::screens {

// A frame rectangle: left, top, right, bottom, right and bottom exclusive.
struct Rect {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

// Main menu buttons, in button order, and their captions.
inline constexpr Rect kMainButtons[6] = {{184, 171, 547, 209}, {184, 228, 434, 274}, {184, 285, 529, 332},
                                         {184, 343, 360, 390}, {184, 399, 578, 439}, {184, 457, 357, 497}};

// The three panels, placed at their frame positions; each is 764 wide and ends at y 588.
enum class Panel { Options, Scores, Help };
Rect PanelRect(Panel panel);

// Buttons painted on the panels (frame rectangles).
inline constexpr Rect kBackButton{19, 558, 143, 582};
inline constexpr Rect kClearButton{364, 522, 573, 549};
inline constexpr Rect kWorldButton{264, 558, 573, 584};
inline constexpr Rect kPreviousButton{18, 510, 195, 534};
inline constexpr Rect kNextButton{446, 510, 567, 533};

// The options choices (frame rectangles) and the name field.
inline constexpr Rect kWindowChoice{201, 227, 337, 245};
inline constexpr Rect kFullScreenChoice{352, 229, 562, 242};
inline constexpr Rect kMusicOn{165, 299, 223, 313};
inline constexpr Rect kMusicOff{239, 299, 294, 311};
inline constexpr Rect kSoundOn{173, 369, 231, 382};
inline constexpr Rect kSoundOff{248, 369, 303, 381};
inline constexpr Rect kNameField{284, 420, 562, 455};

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
