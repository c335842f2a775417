// The options, high-score and help panels with their buttons, the option marks and the dialog box.
#include <algorithm>
#include <cmath>

#include "screens_art.h"

namespace forge::screens {

using namespace forge::ui;

// The three panels share their left, right and bottom edges; only the score panel starts 3 pixels
// lower, at 126. PanelBody derives the sheet, ropes and rivets from this rectangle, but the
// contents use fixed frame coordinates, so changing it moves the board without moving the text.
Rect PanelRect(Panel panel) {
  switch (panel) {
    case Panel::Options: return {18, 123, 782, 588};
    case Panel::Scores: return {18, 126, 782, 588};
    case Panel::Help: return {18, 123, 782, 588};
  }
  // Reached only by a value that matches no enumerator; it then gets the same rectangle as the
  // options panel.
  return {18, 123, 782, 588};
}

namespace {

// The parchment sheet of every panel ends here; the wooden deck below carries the buttons.
constexpr double kSheetBottom = 505;
// Wood left visible beside and above the sheet. One more pixel on each side goes to the sheet's
// outline, so a panel at left 18 has its sheet start at 28.
constexpr double kFrame = 9;

const TextStyle kLabel{22, kTextBlue, 0, kOutline, 1.5, 0xFFFFFF, 0.8};
const TextStyle kNote{13, 0x7A5A30};

// PillWidth measures with this size, and Choice and RenderMark draw with it. All must use the same
// size, or the caption would no longer fit the pill measured for it.
double ChoiceTextSize(const Rect& r) { return r.Height() * 0.95; }

// Draws the heading centred on x = 400, the middle of the panels (18 to 782), and uses the width
// DrawText returns to place the anchors. A heading 120 wide puts them at 310 and 490, so they keep
// their distance whatever the text.
void Title(cairo_t* cr, const std::string& text, double baseline) {
  TextStyle style{36, kTextBlue, 0, kOutline, 2, 0xFFFFFF, 0.9};
  double w = DrawText(cr, 400, baseline, text, style, Align::Center);
  // Small anchors either side of the title.
  for (int side : {-1, 1}) {
    double ax = 400 + side * (w / 2 + 30), ay = baseline - 13;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.5);
    SetColor(cr, kTextBlue);
    cairo_move_to(cr, ax, ay - 12);
    cairo_line_to(cr, ax, ay + 12);
    cairo_move_to(cr, ax - 7, ay - 6);
    cairo_line_to(cr, ax + 7, ay - 6);
    cairo_stroke(cr);
    // Cairo's y axis points down, so angles between 0 and pi run below the centre and this arc
    // forms the anchor's curved arms.
    cairo_arc(cr, ax, ay + 2, 10, 0.15 * M_PI, 0.85 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, ax, ay - 15, 3.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

// The wooden board with rope trim and the parchment sheet, in frame coordinates.
void PanelBody(cairo_t* cr, const Rect& r) {
  const double x = r.left, y = r.top, w = r.Width(), h = r.Height();
  RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, 14);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  // The path is kept because it becomes the clip below. The planks then cover the inner half of
  // this 2-pixel line, leaving 1 pixel of outline that stays within the panel's rectangle.
  cairo_stroke_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  // Planks laid from a fixed frame row, so every panel shows the same wood round its buttons.
  WoodPlanks(cr, x, 123, w, 588 - 123, 16, kWood, 3);
  // Light from the top left along the board's edge.
  SetColor(cr, 0xFFFFFF, 0.25);
  // Both strips go into one path and one fill, so the spot where they cross is not lightened
  // twice.
  cairo_rectangle(cr, x, y + 2, w, 2);
  cairo_rectangle(cr, x + 2, y, 2, h);
  cairo_fill(cr);
  cairo_restore(cr);
  // The sheet, with an inner shadow on its top and left (it lies below the frame).
  const double sx = x + kFrame + 1, sy = y + kFrame + 1, sw = w - 2 * kFrame - 2, sh = kSheetBottom - sy;
  // A dark rectangle one pixel larger all round; the sheet painted over it leaves that pixel as
  // its border.
  cairo_rectangle(cr, sx - 1, sy - 1, sw + 2, sh + 2);
  SetColor(cr, kOutline);
  cairo_fill(cr);
  cairo_rectangle(cr, sx, sy, sw, sh);
  cairo_pattern_t* p = cairo_pattern_create_radial(400, 300, 80, 400, 320, 520);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.99, 0.96, 0.86);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.86, 0.68);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_save(cr);
  cairo_rectangle(cr, sx, sy, sw, sh);
  cairo_clip(cr);
  // Four nested one-pixel lines fade from the edge inwards, with opacities 0.10, 0.078, 0.056 and
  // 0.034. A fifth would still be faintly visible at 0.012, but a sixth would go below zero.
  for (int i = 0; i < 4; ++i) {
    SetColor(cr, 0x7A5A30, 0.10 - i * 0.022);
    cairo_rectangle(cr, sx, sy + i, sw, 1);
    cairo_rectangle(cr, sx + i, sy, 1, sh);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Rope along the top of the board and brass rivets in its corners.
  Rope(cr, x + 26, y + 5, x + w - 26, y + 5, 4);
  for (double rx : {x + 14, x + w - 14}) Rivet(cr, rx, y + 12, 3.5);
  Rope(cr, x + 210, kSheetBottom + 4, x + w - 236, kSheetBottom + 4, 4);
  Rivet(cr, x + w - 14, r.bottom - 14, 3.5);
}

// Back is on every panel, the others only on their own. A lit value for a button the panel does
// not have, such as Clear on the help panel, lights nothing.
void ButtonsOf(cairo_t* cr, Panel panel, Lit lit) {
  PaintPlaque(cr, kBackButton, kBackItem.caption, lit == Lit::Back);
  if (panel == Panel::Scores) {
    PaintPlaque(cr, kClearButton, kClearItem.caption, lit == Lit::Clear);
    PaintPlaque(cr, kWorldButton, kWorldItem.caption, lit == Lit::World);
  }
  if (panel == Panel::Help) {
    PaintPlaque(cr, kPreviousButton, kPreviousItem.caption, lit == Lit::Previous);
    PaintPlaque(cr, kNextButton, kNextItem.caption, lit == Lit::Next);
  }
}

// The rectangle a choice's pill takes: the two choices of a row (whose hit rectangles differ by
// a few pixels) share one pill height, the rows both rectangles cover.
Rect PillRect(const Rect& r) {
  // A choice is recognised by comparing its coordinates with these entries, so a new two-choice
  // row has to be added here to share a height. A rectangle that is not listed comes back
  // unchanged.
  static constexpr Rect kPairs[][2] = {
      {kWindowChoice, kFullScreenChoice}, {kMusicOn, kMusicOff}, {kSoundOn, kSoundOff}};
  auto same = [](const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  for (const auto& pair : kPairs)
    if (same(r, pair[0]) || same(r, pair[1]))
      return {r.left, std::max(pair[0].top, pair[1].top), r.right, std::min(pair[0].bottom, pair[1].bottom)};
  return r;
}

// A choice's pill: as wide as its caption needs, from the choice's left edge.
double PillWidth(cairo_t* cr, const Rect& pill, const std::string& caption) {
  // The pill's height is added because its two round ends together take up that much width, and 4
  // more pixels give air. With height 26, a caption 60 wide gives a pill of 90; the choice's own
  // width is the upper limit, so a long caption cannot push the pill outside it.
  return std::min<double>(pill.Width(), TextWidth(cr, caption, ChoiceTextSize(pill)) + pill.Height() + 4);
}

// An unlit choice: a faint pill with the caption in dark blue.
void Choice(cairo_t* cr, const Rect& choice, const std::string& caption) {
  const Rect r = PillRect(choice);
  const double w = PillWidth(cr, r, caption);
  // The half-pixel inset puts the one-pixel outline on whole pixels and inside the pill's bounds.
  // The lit pill from RenderMark is drawn at the full bounds and therefore covers this one
  // completely.
  RoundedRectPath(cr, r.left + 0.5, r.top + 0.5, w - 1, r.Height() - 1, r.Height() / 2.0);
  SetColor(cr, 0xFFFFFF, 0.6);
  cairo_fill_preserve(cr);
  SetColor(cr, 0x8FA6C8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle style{ChoiceTextSize(r), kTextBlue};
  DrawTextInBox(cr, r.left, r.top, w, r.Height(), caption, style, Align::Center);
}

// A ship's wheel: rim, eight spokes with handles and a brass hub, lit from the top left.
void ShipsWheel(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The offset of pi / 8 keeps every spoke off the vertical and horizontal. Each is stroked twice
  // along the same line, first 3 pixels wider in the outline colour, which leaves a 1.5-pixel dark
  // edge on both sides.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4 + M_PI / 8;
    const double x0 = cx + std::cos(a) * r * 0.2, y0 = cy + std::sin(a) * r * 0.2;
    const double x1 = cx + std::cos(a) * r * 1.28, y1 = cy + std::sin(a) * r * 1.28;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, r * 0.16 + 3);
    SetColor(cr, kOutline);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, r * 0.16);
    SetColor(cr, kWoodLight);
    cairo_stroke(cr);
  }
  // The rim follows the spokes so that it covers them where they cross, and the hub comes last to
  // hide their inner ends, which start at a fifth of the radius.
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, r * 0.2 + 3);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, r * 0.2);
  SetGradient(cr, cx - r, cy - r, cx + r, cy + r, 0xD8A060, 0x7A4A22);
  cairo_stroke(cr);
  // With y pointing down, angles from pi to 1.5 pi lie at the upper left, so this highlight agrees
  // with the direction of the rim's gradient.
  cairo_arc(cr, cx, cy, r * 0.93, M_PI * 1.05, M_PI * 1.45);
  cairo_set_line_width(cr, 2);
  SetColor(cr, 0xFFFFFF, 0.5);
  cairo_stroke(cr);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4 + M_PI / 8;
    Rivet(cr, cx + std::cos(a) * r, cy + std::sin(a) * r, 2.5);
  }
  cairo_restore(cr);
  Rivet(cr, cx, cy, r * 0.24);
}

void MonitorIcon(cairo_t* cr, double x, double y) {
  RoundedRectPath(cr, x - 14, y - 11, 28, 19, 3);
  SetColor(cr, 0x8FD0EA);
  cairo_fill_preserve(cr);
  SetColor(cr, kTextBlue);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_move_to(cr, x, y + 8);
  cairo_line_to(cr, x, y + 12);
  cairo_move_to(cr, x - 7, y + 13);
  cairo_line_to(cr, x + 7, y + 13);
  cairo_stroke(cr);
}

void NoteIcon(cairo_t* cr, double x, double y) {
  SetColor(cr, kTextBlue);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x - 5, y + 8);
  cairo_line_to(cr, x - 5, y - 11);
  cairo_line_to(cr, x + 10, y - 14);
  cairo_line_to(cr, x + 10, y + 5);
  cairo_stroke(cr);
  // The heads sit at the feet of the two stems. The left stem ends 3 pixels lower than the right
  // one, hence the different y offsets.
  for (double nx : {x - 9.0, x + 6.0}) {
    cairo_save(cr);
    cairo_translate(cr, nx, nx < x ? y + 9 : y + 6);
    cairo_scale(cr, 1.3, 1);
    cairo_arc(cr, 0, 0, 4, 0, 2 * M_PI);
    // Cairo stores path points already transformed, and restore does not touch the path. The
    // circle therefore stays an ellipse when it is filled after the scale has been undone.
    cairo_restore(cr);
    cairo_fill(cr);
  }
}

// The line width and round cap set here stay on the context after the return, so code that strokes
// afterwards should set what it depends on.
void SpeakerIcon(cairo_t* cr, double x, double y) {
  cairo_move_to(cr, x - 12, y - 5);
  cairo_line_to(cr, x - 6, y - 5);
  cairo_line_to(cr, x + 2, y - 12);
  cairo_line_to(cr, x + 2, y + 12);
  cairo_line_to(cr, x - 6, y + 5);
  cairo_line_to(cr, x - 12, y + 5);
  cairo_close_path(cr);
  SetColor(cr, kTextBlue);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double rr : {6.0, 11.0}) {
    cairo_arc(cr, x + 3, y, rr, -0.8, 0.8);
    cairo_stroke(cr);
  }
}

// Paints each choice in its unlit form and marks no current setting; the lit pictures come from
// RenderMark, which uses this panel as its background.
void OptionsContent(cairo_t* cr) {
  ShipsWheel(cr, 672, 330, 62);
  MonitorIcon(cr, 76, 236);
  NoteIcon(cr, 54, 306);
  SpeakerIcon(cr, 54, 375);
  Title(cr, "Options", 176);
  // The label boxes all start at 40 and end just before their row's first choice. The notes below
  // begin 11 pixels past that end: 190 gives 201, 154 gives 165 and 162 gives 173. Move a label
  // and its note together.
  DrawTextInBox(cr, 40, 222, 150, 28, "Display:", kLabel, Align::Right);
  Choice(cr, kWindowChoice, "Window");
  Choice(cr, kFullScreenChoice, "Full screen");
  DrawText(cr, 201, 266, "Play in a window or on the whole screen.", kNote);
  DrawTextInBox(cr, 40, 292, 114, 28, "Music:", kLabel, Align::Right);
  Choice(cr, kMusicOn, "On");
  Choice(cr, kMusicOff, "Off");
  DrawText(cr, 165, 336, "The harbour tunes in the menus and at sea.", kNote);
  DrawTextInBox(cr, 40, 361, 122, 28, "Sound:", kLabel, Align::Right);
  Choice(cr, kSoundOn, "On");
  Choice(cr, kSoundOff, "Off");
  DrawText(cr, 173, 404, "Guns, explosions, bonuses and clicks.", kNote);
  DrawTextInBox(cr, 40, 424, 232, 28, "Your name:", kLabel, Align::Right);
  // The name field's well: the game writes the name in it and frames it when focused.
  const Rect& f = kNameField;
  RoundedRectPath(cr, f.left + 3, f.top + 3, f.Width() - 6, f.Height() - 6, 4);
  SetGradient(cr, 0, f.top, 0, f.bottom, 0xC9DCEE, 0xE6F0F8);
  cairo_fill_preserve(cr);
  SetColor(cr, 0x6F88AE);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle hint{13, 0x6A5A40};
  DrawText(cr, 400, 488, "Click an item, or use the arrow keys and Enter. Escape goes back.", hint, Align::Center);
}

// Draws only the table's headings, stripes and decoration; no names or scores are painted into the
// picture.
void ScoresContent(cairo_t* cr) {
  Title(cr, "High scores", 176);
  TextStyle head{17, 0x7A4A1A};
  DrawText(cr, 60, 210, "Rank", head);
  DrawText(cr, 126, 210, "Name", head);
  DrawText(cr, 430, 210, "Score", head);
  Rope(cr, 50, 218, 560, 218, 3);
  // Soft stripes under every other row of the table.
  for (int k = 0; k < 10; ++k) {
    // Rows are 26 pixels high: the first covers 222 to 248 and the tenth 456 to 482, which ends
    // above the sheet's bottom at 505. Text written over the table has to follow the same spacing
    // to match the stripes.
    double y = 222 + 26 * k;
    if (k % 2 == 0) {
      RoundedRectPath(cr, 50, y, 510, 26, 6);
      // The top row gets a stronger blue stripe; rows 3, 5, 7 and 9 get the pale tan one.
      SetColor(cr, k == 0 ? 0xD2E2F2 : 0xE9D9B0, k == 0 ? 0.9 : 0.45);
      cairo_fill(cr);
    }
  }
  // A trophy beside the table.
  const double tx = 668, ty = 330;
  cairo_save(cr);
  // Cup, stem and foot form one closed outline, mirrored about tx, so a change to a point on one
  // side needs the same change on the other.
  cairo_move_to(cr, tx - 40, ty - 60);
  cairo_line_to(cr, tx + 40, ty - 60);
  cairo_curve_to(cr, tx + 40, ty, tx + 14, ty + 16, tx + 8, ty + 22);
  cairo_line_to(cr, tx + 8, ty + 42);
  cairo_line_to(cr, tx + 26, ty + 58);
  cairo_line_to(cr, tx - 26, ty + 58);
  cairo_line_to(cr, tx - 8, ty + 42);
  cairo_line_to(cr, tx - 8, ty + 22);
  cairo_curve_to(cr, tx - 14, ty + 16, tx - 40, ty, tx - 40, ty - 60);
  cairo_close_path(cr);
  SetGradient(cr, tx - 40, ty - 60, tx + 40, ty + 40, 0xFFF0A0, 0xC88A18);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (int side : {-1, 1}) {
    // Cairo draws arcs towards increasing angles. The right handle passes through 0 and the left
    // one through pi, so both bulge away from the cup. The path is kept for a second, narrower
    // stroke that leaves a dark edge.
    cairo_arc(cr, tx + side * 44, ty - 38, 14, side > 0 ? -M_PI / 2 : M_PI / 2, side > 0 ? M_PI / 2 : 3 * M_PI / 2);
    cairo_set_line_width(cr, 7);
    SetColor(cr, kOutline);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 3.5);
    SetColor(cr, 0xE8B84A);
    cairo_stroke(cr);
  }
  cairo_rectangle(cr, tx - 34, ty + 58, 68, 16);
  SetGradient(cr, 0, ty + 58, 0, ty + 74, 0x8A5A30, 0x4E3018);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  TextStyle one{34, 0xFFFFFF, 2, 0x8A5A08};
  DrawText(cr, tx, ty - 14, "1", one, Align::Center);
  cairo_restore(cr);
  TextStyle note{14, 0x6A5A40};
  DrawText(cr, 668, 440, "The ten best", note, Align::Center);
  DrawText(cr, 668, 458, "captains of Brinwick", note, Align::Center);
}

// Paints only the heading and leaves the rest of the sheet bare.
void HelpContent(cairo_t* cr) { Title(cr, "Help", 174); }

}  // namespace

// Draws one button face in either state. Everything is clipped to one pixel inside the rectangle,
// so the outermost ring of the button's area keeps whatever was painted before.
void PaintPlaque(cairo_t* cr, const Rect& r, const std::string& caption, bool lit) {
  const double x = r.left + 1, y = r.top + 1, w = r.Width() - 2, h = r.Height() - 2;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, 6);
  cairo_save(cr);
  // The shift is needed only while the path is built; the points keep it after the restore, which
  // places the shadow down and to the right.
  cairo_translate(cr, 1.5, 1.5);
  RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, 6);
  cairo_restore(cr);
  SetColor(cr, 0x000000, 0.3);
  cairo_fill(cr);
  // The face is 3 pixels narrower and lower than the clip area, which leaves a strip at the right
  // and bottom where the shadow shows.
  RoundedRectPath(cr, x + 1, y + 1, w - 3, h - 3, 6);
  if (lit) SetGradient(cr, 0, y, 0, y + h, 0x3A6CC0, kNavy);
  else SetGradient(cr, 0, y, 0, y + h, 0xFBEBC4, 0xDDBA82);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  SetColor(cr, 0xFFFFFF, lit ? 0.25 : 0.5);
  cairo_rectangle(cr, x + 5, y + 3, w - 11, 2);
  cairo_fill(cr);
  Rivet(cr, x + 7, y + h / 2 - 0.5, 2.3);
  Rivet(cr, x + w - 9, y + h / 2 - 0.5, 2.3);
  TextStyle style;
  // The caption's limit is 30 pixels less than the face area so that it stays clear of the rivets
  // near both ends. An area 150 wide gives a limit of 120, just inside the 121-pixel box used for
  // drawing.
  style.size = FitSize(cr, caption, h * 0.64, w - 30);
  if (lit) {
    style.fill = kTextOrange;
    style.shadow = 1;
    style.shadowAlpha = 0.6;
  } else {
    style.fill = kTextBlue;
    style.shadow = 1;
    style.shadowColor = 0xFFFFFF;
    style.shadowAlpha = 0.7;
  }
  DrawTextInBox(cr, x + 14, y, w - 29, h - 1, caption, style, Align::Center);
  cairo_restore(cr);
}

// Paints from back to front, and each layer covers part of the one before: the menu scene, the
// board with its sheet, the panel's contents, then the buttons on the wooden deck.
void PaintPanelScene(cairo_t* cr, Panel panel, Lit lit, Sprites& sprites) {
  PaintMenuScene(cr, -1, sprites);
  PanelBody(cr, PanelRect(panel));
  switch (panel) {
    case Panel::Options: OptionsContent(cr); break;
    case Panel::Scores: ScoresContent(cr); break;
    case Panel::Help: HelpContent(cr); break;
  }
  ButtonsOf(cr, panel, lit);
}

// Makes the lit picture of one option in two passes: the pill is painted over the real panel, then
// the same shape is drawn alone as a mask that decides which pixels survive.
Image RenderMark(const Rect& choice, const std::string& caption, Sprites& sprites) {
  // The picture covers the choice's rectangle; the pill in it is as high as its partner's.
  const Rect p = PillRect(choice);
  double width = 0;
  auto pill = [&](cairo_t* cr) {
    // Measuring needs a cairo context, so the width is found on the first call and then reused.
    // Picture and mask thus share exactly one shape, and the zero start value simply means not
    // measured yet.
    if (width == 0) width = PillWidth(cr, p, caption);
    RoundedRectPath(cr, p.left, p.top, width, p.Height(), p.Height() / 2.0);
  };
  // Drawn over the options panel so its soft edge blends with the sheet, never with magenta.
  Image img = CropScene(choice, [&](cairo_t* cr) {
    PaintPanelScene(cr, Panel::Options, Lit::None, sprites);
    pill(cr);
    SetGradient(cr, 0, p.top, 0, p.bottom, 0x2E5FB0, kNavy);
    cairo_fill_preserve(cr);
    SetColor(cr, kOutline);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    SetColor(cr, 0xFFFFFF, 0.3);
    cairo_rectangle(cr, p.left + p.Height() / 2.0, p.top + 1.5, width - p.Height(), 1);
    cairo_fill(cr);
    TextStyle style{ChoiceTextSize(p), kTextOrange};
    DrawTextInBox(cr, p.left, p.top, width, p.Height(), caption, style, Align::Center);
  });
  // Key out everything the pill covers by less than half.
  cairo_surface_t* mask = NewCanvas(choice.Width(), choice.Height());
  cairo_t* cr = cairo_create(mask);
  // The pill is given in frame coordinates, so the choice's corner is moved to the mask's origin
  // to line the mask up with the cropped picture pixel by pixel.
  cairo_translate(cr, -choice.left, -choice.top);
  pill(cr);
  SetColor(cr, 0xFFFFFF);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Cairo may hold back drawing, so the surface must be flushed before its pixels are read
  // directly.
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // The stride counts bytes and can exceed the width times four, so the row is found in bytes
      // before indexing pixels. Alpha is the top byte of the 32-bit value whatever the machine's
      // byte order.
      uint32_t a = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] >> 24;
      // A pixel with alpha 127 becomes magenta and one with 128 keeps its blended colour, giving a
      // hard edge. The parts of the choice beside, above or below the pill are keyed out as well.
      if (a < 128) img.At(x, y) = kMagenta;
    }
  // The pixel pointer belongs to the surface, so this has to wait until the loop is done.
  cairo_surface_destroy(mask);
  return img;
}

// A faint compass rose printed on the dialog's sheet.
void CompassRose(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  for (int i = 0; i < 8; ++i) {
    // Starting at -pi / 2 makes the first point face up. Even points reach the full radius and odd
    // ones 0.55 of it; for a radius of 74 that is 74 and about 41, with all shoulders about 21
    // from the centre.
    const double a = i * M_PI / 4 - M_PI / 2, len = i % 2 ? r * 0.55 : r, half = i % 2 ? 0.22 : 0.16;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a - half) * r * 0.28, cy + std::sin(a - half) * r * 0.28);
    cairo_line_to(cr, cx + std::cos(a) * len, cy + std::sin(a) * len);
    cairo_line_to(cr, cx + std::cos(a + half) * r * 0.28, cy + std::sin(a + half) * r * 0.28);
    cairo_close_path(cr);
  }
  SetColor(cr, 0x8A6A3A, 0.07);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r * 0.78, 0, 2 * M_PI);
  cairo_set_line_width(cr, 2);
  SetColor(cr, 0x8A6A3A, 0.07);
  cairo_stroke(cr);
  cairo_restore(cr);
}

Image RenderDialogBox(int width, int height) {
  cairo_surface_t* canvas = NewCanvas(width, height);
  cairo_t* cr = cairo_create(canvas);
  // Square outer edge: the box is drawn opaque over menus, paused games and the sea alike.
  // The dialogs write from 6 pixels inside the left edge, so the sides stay thin; the wood is
  // wider above and below, where no text goes.
  WoodPlanks(cr, 0, 0, width, height, 12, kWood, 9);
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const double side = 4, top = 16, bottom = 14;
  // The sheet sits one pixel inside the wood's margins to leave room for its outline. A box of 300
  // by 200 gets a sheet at 5, 17 that is 290 wide and 168 high.
  const double sx = side + 1, sy = top + 1, sw = width - 2 * side - 2, sh = height - top - bottom - 2;
  cairo_rectangle(cr, sx - 1, sy - 1, sw + 2, sh + 2);
  SetColor(cr, kOutline);
  cairo_fill(cr);
  cairo_rectangle(cr, sx, sy, sw, sh);
  cairo_pattern_t* p =
      cairo_pattern_create_radial(width / 2.0, height / 2.0, 30, width / 2.0, height / 2.0, width * 0.7);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.99, 0.96, 0.87);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.86, 0.69);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // The rose has a fixed size and is not clipped to the sheet. The box must be at least 182 high
  // and 158 wide for its points to stay off the wood.
  CompassRose(cr, width / 2.0, height / 2.0 + 2, 74);
  for (int i = 0; i < 3; ++i) {
    SetColor(cr, 0x7A5A30, 0.09 - i * 0.025);
    cairo_rectangle(cr, sx, sy + i, sw, 1);
    cairo_rectangle(cr, sx + i, sy, 1, sh);
    cairo_fill(cr);
  }
  // Rope and rivets run along the middle of the wooden bands: 8 is half of the 16-pixel top, and 7
  // up from the bottom is half of the 14-pixel lower one.
  Rope(cr, 24, 8, width - 24, 8, 5);
  for (double cx : {11.0, width - 11.0}) Rivet(cr, cx, 8, 4);
  for (double cx : {11.0, width - 11.0}) Rivet(cr, cx, height - 7, 3.5);
  Rope(cr, 60, height - 7, width - 60, height - 7, 3);
  cairo_destroy(cr);
  Image out = CropOpaque(canvas, 0, 0, width, height);
  cairo_surface_destroy(canvas);
  return out;
}

// Any nonzero variant selects the lighter wood, and the number also goes into the last plank
// argument: variants 1 and 2 share a colour but pass 41 and 42. The rivet scales with the shorter
// side, so a 60 by 40 piece gets size 8.
Image RenderSpare(int width, int height, int variant) {
  cairo_surface_t* canvas = NewCanvas(width, height);
  cairo_t* cr = cairo_create(canvas);
  WoodPlanks(cr, 0, 0, width, height, 8, variant ? kWoodLight : kWood, 40 + variant);
  Rivet(cr, width / 2.0, height / 2.0, std::min(width, height) / 5.0);
  cairo_destroy(cr);
  Image out = CropOpaque(canvas, 0, 0, width, height);
  cairo_surface_destroy(canvas);
  return out;
}

}  // namespace forge::screens
