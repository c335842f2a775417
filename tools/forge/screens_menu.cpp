// The main menu picture: the harbour scene, the title and the signpost boards of the menu items.
#include <cmath>

#include "screens_art.h"

namespace forge::screens {

using namespace forge::ui;

namespace {

// A cloud: overlapping puffs with one outline round the whole, shaded underneath.
void Cloud(cairo_t* cr, double x, double y, double s) {
  // Each row is a puff's centre offset and radius, multiplied by s. The 2.5 px outline is added
  // after scaling, so small and large clouds get an equally thick line.
  const double puffs[][3] = {{0, 0, 22}, {26, -12, 26}, {56, -4, 22}, {78, 6, 16}, {-20, 8, 15}, {30, 10, 20}};
  cairo_save(cr);
  SetColor(cr, 0x4A78A8);
  for (const auto& p : puffs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s + 2.5, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  for (const auto& p : puffs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 2 * M_PI);
  }
  SetGradient(cr, 0, y - 30 * s, 0, y + 28 * s, 0xFFFFFF, 0xCFE4F4);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Paints from back to front: gradient, sun, clouds, hills, houses. The gradient runs to y 390, 2
// px below where Sea begins, so no gap can show at the horizon.
void Sky(cairo_t* cr) {
  SetGradient(cr, 0, 0, 0, 390, kSkyTop, kSkyLow);
  cairo_rectangle(cr, 0, 0, kFrameWidth, 390);
  cairo_fill(cr);
  // The sun in the top left corner: the light of every picture comes from there.
  cairo_pattern_t* glow = cairo_pattern_create_radial(62, 62, 20, 62, 62, 150);
  // Both stops have the same colour and only the alpha falls to 0. Beyond the radius of 150 the
  // last stop carries on, so the cairo_paint over the whole canvas changes nothing outside the
  // glow.
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.85, 0.9);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 0.85, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so ours can be dropped once it has been
  // used.
  cairo_pattern_destroy(glow);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    // Twelve rays, 30 degrees apart, turned by 0.2 radians so that none lies exactly level or
    // upright. They run from radius 52 to 72, leaving a gap round the disc of radius 40.
    double a = i * M_PI / 6 + 0.2;
    cairo_set_line_width(cr, 6);
    SetColor(cr, 0xFFE27A, 0.8);
    cairo_move_to(cr, 62 + 52 * std::cos(a), 62 + 52 * std::sin(a));
    cairo_line_to(cr, 62 + 72 * std::cos(a), 62 + 72 * std::sin(a));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_arc(cr, 62, 62, 40, 0, 2 * M_PI);
  SetColor(cr, 0xC26A10);
  cairo_set_line_width(cr, 3);
  // Stroked before the fill, which then covers the inner half of the line; 1.5 px of the 3 stay
  // visible outside the disc.
  cairo_stroke_preserve(cr);
  // The inner circle is centred at (50, 50) instead of (62, 62), which moves the brightest spot to
  // the upper left and makes the disc look round.
  cairo_pattern_t* disc = cairo_pattern_create_radial(50, 50, 4, 62, 62, 40);
  cairo_pattern_add_color_stop_rgb(disc, 0, 1, 1, 0.85);
  cairo_pattern_add_color_stop_rgb(disc, 1, 1, 0.78, 0.18);
  cairo_set_source(cr, disc);
  cairo_fill(cr);
  cairo_pattern_destroy(disc);

  Cloud(cr, 640, 70, 1.1);
  Cloud(cr, 215, 150, 0.7);
  Cloud(cr, 735, 170, 0.6);
  Cloud(cr, 590, 300, 0.8);

  // Far hills and the town on the horizon.
  cairo_move_to(cr, 0, 392);
  cairo_curve_to(cr, 90, 330, 190, 360, 280, 352);
  cairo_curve_to(cr, 380, 342, 430, 372, 520, 366);
  cairo_curve_to(cr, 560, 362, 600, 380, 620, 392);
  cairo_close_path(cr);
  SetColor(cr, 0x5E8FA3);
  cairo_set_line_width(cr, 2);
  cairo_stroke_preserve(cr);
  SetGradient(cr, 0, 340, 0, 392, 0x8DC3B8, 0x6FA9A2);
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    // The second argument of Hash picks an independent value for each trait: 0 shift, 1 width, 2
    // height, 3 wall colour, 4 roof colour. If the first three gave 0.5, house i = 2 would stand
    // at x 280, 21 wide and 20 high.
    double hx = 225 + i * 26 + 6 * Hash(i, 0, 7), hw = 18 + 6 * Hash(i, 1, 7), hh = 14 + 12 * Hash(i, 2, 7);
    double base = 388;
    cairo_rectangle(cr, hx, base - hh, hw, hh);
    SetColor(cr, Mix(0xF4E6C8, 0xD9C2A0, Hash(i, 3, 7)));
    cairo_fill_preserve(cr);
    SetColor(cr, 0x5E6F7A);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The roof overhangs the wall by 2 px on each side and rises 9 px. It is drawn after the wall
    // to cover the wall's top edge.
    cairo_move_to(cr, hx - 2, base - hh);
    cairo_line_to(cr, hx + hw / 2, base - hh - 9);
    cairo_line_to(cr, hx + hw + 2, base - hh);
    cairo_close_path(cr);
    SetColor(cr, Hash(i, 4, 7) < 0.5 ? 0xC9553A : 0xA8462F);
    cairo_fill_preserve(cr);
    SetColor(cr, 0x5E3A30);
    cairo_stroke(cr);
  }
}

// Must follow Sky: it covers the feet of the hills, which reach down to y 392, and the lower edge
// of the houses standing on y 388.
void Sea(cairo_t* cr) {
  SetGradient(cr, 0, 388, 0, 600, 0x4FC4D0, kSeaDeep);
  cairo_rectangle(cr, 0, 388, kFrameWidth, 212);
  cairo_fill(cr);
  SetColor(cr, 0xDDF7F7, 0.85);
  cairo_rectangle(cr, 0, 388, kFrameWidth, 2);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 70; ++i) {
    double t = Hash(i, 0, 21);
    // Squaring t crowds the waves towards the horizon, as distance would. With t = 0.5 the wave
    // lies at y 446, not halfway down at 496; length, thickness and opacity grow with t too, so
    // near waves are larger and clearer.
    double y = 396 + 200 * t * t;
    double x = 800 * Hash(i, 1, 21);
    double w = 10 + 30 * t;
    cairo_set_line_width(cr, 1.5 + 2 * t);
    SetColor(cr, 0xFFFFFF, 0.35 + 0.35 * t);
    cairo_move_to(cr, x - w, y);
    cairo_curve_to(cr, x - w / 2, y - 4 * t - 1, x + w / 2, y - 4 * t - 1, x + w, y);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Works upwards from the rock, each part overlapping the one before: the rock hides no part of the
// tower, the gallery covers the tower's top edge, and the roof covers the top of the lantern room.
// The beams come last because they are translucent.
void Lighthouse(cairo_t* cr) {
  // Rock island.
  cairo_move_to(cr, 600, 452);
  cairo_curve_to(cr, 615, 412, 650, 400, 690, 398);
  cairo_curve_to(cr, 730, 394, 770, 405, 800, 420);
  cairo_line_to(cr, 800, 458);
  cairo_curve_to(cr, 740, 466, 660, 464, 600, 452);
  cairo_close_path(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  SetGradient(cr, 620, 398, 700, 470, 0xB9A58A, 0x7A6650);
  cairo_fill(cr);
  SetColor(cr, 0xE8DCC4, 0.7);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 628, 420);
  cairo_curve_to(cr, 650, 406, 690, 402, 720, 402);
  cairo_stroke(cr);
  // Foam round the rock.
  SetColor(cr, 0xFFFFFF, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 596, 455);
  cairo_curve_to(cr, 660, 470, 740, 470, 800, 462);
  cairo_stroke(cr);

  // Tower: tapering, red and white bands, shaded on the right.
  const double base = 405, top = 232, bx0 = 672, bx1 = 734, tx0 = 684, tx1 = 722;
  cairo_save(cr);
  cairo_move_to(cr, bx0, base);
  cairo_line_to(cr, tx0, top);
  cairo_line_to(cr, tx1, top);
  cairo_line_to(cr, bx1, base);
  cairo_close_path(cr);
  // Clips to the tower but keeps the path for the white fill. The red bands below can then be
  // plain rectangles far wider than the tower, trimmed to its taper by the clip.
  cairo_clip_preserve(cr);
  SetGradient(cr, bx0, 0, bx1, 0, 0xFFFFFF, 0xD8D2CC);
  cairo_fill(cr);
  for (int band = 0; band < 3; ++band) {
    // Bands start at y 250, 306 and 362, each 26 high, so the last ends at 388, above the foot at
    // 405.
    double y0 = top + 18 + band * 56;
    cairo_rectangle(cr, 600, y0, 200, 26);
    SetGradient(cr, bx0, 0, bx1, 0, 0xF0483A, 0xA82A22);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // The fill used up the path, so the sides are traced again, now without the clip that would cut
  // off the outer half of the line. The path is left open at the foot, so no line is drawn where
  // the tower meets the rock.
  cairo_move_to(cr, bx0, base);
  cairo_line_to(cr, tx0, top);
  cairo_line_to(cr, tx1, top);
  cairo_line_to(cr, bx1, base);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Door and windows.
  RoundedRectPath(cr, 697, 380, 12, 24, 5);
  SetColor(cr, 0x5A3A22);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The windows set no line width and use the 1.5 set for the door.
  for (double wy : {300.0, 345.0}) {
    RoundedRectPath(cr, 699, wy, 8, 12, 3);
    SetColor(cr, 0x244E7A);
    cairo_fill_preserve(cr);
    SetColor(cr, kOutline);
    cairo_stroke(cr);
  }
  // Gallery, lantern room and roof.
  cairo_rectangle(cr, 676, 224, 54, 9);
  SetColor(cr, 0x3A3F4A);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_rectangle(cr, 688, 196, 30, 28);
  SetColor(cr, 0xFFF3A0);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  for (double lx : {698.0, 708.0}) {
    cairo_move_to(cr, lx, 196);
    cairo_line_to(cr, lx, 224);
  }
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 682, 197);
  cairo_line_to(cr, 703, 178);
  cairo_line_to(cr, 724, 197);
  cairo_close_path(cr);
  SetColor(cr, 0xC93A2E);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Rivet(cr, 703, 176, 3);
  // Beams of light.
  cairo_move_to(cr, 688, 204);
  cairo_line_to(cr, 600, 180);
  cairo_line_to(cr, 600, 226);
  cairo_close_path(cr);
  cairo_move_to(cr, 718, 204);
  cairo_line_to(cr, 800, 182);
  cairo_line_to(cr, 800, 226);
  cairo_close_path(cr);
  cairo_pattern_t* beam = cairo_pattern_create_linear(600, 0, 800, 0);
  cairo_pattern_add_color_stop_rgba(beam, 0, 1, 0.97, 0.7, 0.0);
  cairo_pattern_add_color_stop_rgba(beam, 0.5, 1, 0.97, 0.7, 0.45);
  cairo_pattern_add_color_stop_rgba(beam, 1, 1, 0.97, 0.7, 0.0);
  cairo_set_source(cr, beam);
  cairo_fill(cr);
  cairo_pattern_destroy(beam);
}

// (x, y) is the foot of the mast on the deck line; the hull reaches 14 px below it. With y = 384
// the hull ends at 398, so the boat straddles the horizon at 388 and appears far off.
void Sailboat(cairo_t* cr, double x, double y) {
  cairo_move_to(cr, x - 34, y);
  cairo_line_to(cr, x + 36, y);
  cairo_line_to(cr, x + 26, y + 14);
  cairo_line_to(cr, x - 26, y + 14);
  cairo_close_path(cr);
  SetGradient(cr, 0, y, 0, y + 14, 0x3E6FB8, 0x1E3F7A);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The mast is stroked with the hull outline's colour and width, still set from above, and it is
  // drawn before the sails.
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x, y - 62);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 3, y - 58);
  cairo_curve_to(cr, x + 28, y - 40, x + 34, y - 20, x + 32, y - 6);
  cairo_line_to(cr, x + 3, y - 6);
  cairo_close_path(cr);
  SetGradient(cr, x, 0, x + 32, 0, 0xFFFFFF, 0xE6DCC8);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  cairo_move_to(cr, x - 3, y - 48);
  cairo_curve_to(cr, x - 18, y - 34, x - 24, y - 18, x - 24, y - 6);
  cairo_line_to(cr, x - 3, y - 6);
  cairo_close_path(cr);
  SetColor(cr, 0xF07A3A);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  SetColor(cr, 0xFFFFFF, 0.6);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x - 44, y + 16);
  cairo_curve_to(cr, x - 20, y + 20, x + 20, y + 20, x + 44, y + 16);
  cairo_stroke(cr);
}

// Two mirrored curves meet at the body (x, y), and the wings span 20 * s. The line thickness is
// not scaled, so smaller gulls look relatively heavier.
void Gull(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - 10 * s, y);
  cairo_curve_to(cr, x - 6 * s, y - 6 * s, x - 2 * s, y - 5 * s, x, y);
  cairo_curve_to(cr, x + 2 * s, y - 5 * s, x + 6 * s, y - 6 * s, x + 10 * s, y);
  SetColor(cr, 0x23354A);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void Crate(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x, y, w, h);
  SetGradient(cr, x, y, x + w, y + h, 0xD9A060, 0x9C6A38);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_rectangle(cr, x + 5, y + 5, w - 10, h - 10);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The brace is drawn twice along the same line, dark and 4 wide, then light and 2 wide, which
  // leaves a 1 px dark edge on both sides. The inset of 5 px needs a crate wider and higher than
  // 10.
  cairo_move_to(cr, x + 5, y + 5);
  cairo_line_to(cr, x + w - 5, y + h - 5);
  cairo_set_line_width(cr, 4);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 5, y + 5);
  cairo_line_to(cr, x + w - 5, y + h - 5);
  cairo_set_line_width(cr, 2);
  SetColor(cr, 0xE8B474);
  cairo_stroke(cr);
}

// A wooden cask, unrelated to Sprites::Barrel, which draws guns. The side curves' control points
// lie 3 px outside the rectangle, but the curve itself bulges only about 1.25 px past it at
// mid-height.
void Barrel(cairo_t* cr, double x, double y, double w, double h) {
  cairo_move_to(cr, x + 4, y);
  cairo_curve_to(cr, x - 3, y + h * 0.3, x - 3, y + h * 0.7, x + 4, y + h);
  cairo_line_to(cr, x + w - 4, y + h);
  cairo_curve_to(cr, x + w + 3, y + h * 0.7, x + w + 3, y + h * 0.3, x + w - 4, y);
  cairo_close_path(cr);
  SetGradient(cr, x, 0, x + w, 0, 0xC98A4C, 0x7A4A22);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  for (double f : {0.22, 0.78}) {
    cairo_move_to(cr, x + 0.5, y + h * f);
    cairo_line_to(cr, x + w - 0.5, y + h * f);
    SetColor(cr, 0x4A4E58);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
}

void Pier(cairo_t* cr) {
  // Posts into the water, with their reflections.
  for (double px = 14; px < 470; px += 62) {
    // Posts are painted first and start at y 552, so the front beam, which ends at 554, covers
    // their tops. They run to the bottom of the frame.
    cairo_rectangle(cr, px, 552, 16, 48);
    SetGradient(cr, px, 0, px + 16, 0, 0x8A5A30, 0x4E3018);
    cairo_fill_preserve(cr);
    SetColor(cr, kOutline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    SetColor(cr, 0xFFFFFF, 0.55);
    cairo_move_to(cr, px - 6, 584);
    cairo_curve_to(cr, px + 2, 580, px + 14, 580, px + 22, 584);
    cairo_stroke(cr);
  }
  // Deck and front beam.
  WoodPlanks(cr, 0, 512, 478, 30, 10, kWoodLight, 5);
  cairo_rectangle(cr, 0, 542, 478, 12);
  SetGradient(cr, 0, 542, 0, 554, kWood, kWoodDark);
  cairo_fill(cr);
  // The path is left open on the left, where the pier runs out of the frame, so no line closes it
  // there.
  cairo_move_to(cr, 0, 512);
  cairo_line_to(cr, 478, 512);
  cairo_line_to(cr, 478, 554);
  cairo_line_to(cr, 0, 554);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, 542);
  cairo_line_to(cr, 478, 542);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Uses the same 62 px step as the posts, offset by half a post's width (14 + 8 = 22), so that
  // each rivet sits over the middle of a post.
  for (double bx = 22; bx < 470; bx += 62) Rivet(cr, bx, 548, 2.2);
  // Bollard with a coil of rope, crates and a barrel.
  Crate(cr, 22, 462, 54, 52);
  Crate(cr, 40, 420, 40, 42);
  Barrel(cr, 90, 470, 36, 44);
  cairo_rectangle(cr, 420, 490, 26, 24);
  SetGradient(cr, 420, 0, 446, 0, 0x5A6270, 0x2E343E);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The cap is 6 px wider than the bollard on each side and overlaps its top by 3 px.
  RoundedRectPath(cr, 414, 484, 38, 9, 4);
  SetColor(cr, 0x6A7280);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  Rope(cr, 418, 503, 448, 503, 5);
}

// The post runs from y 158 to 514 and ends on the deck, so it is painted after Pier. The boards
// are hung over it later by PaintMenuScene.
void Signpost(cairo_t* cr) {
  cairo_rectangle(cr, 160, 158, 20, 356);
  SetGradient(cr, 160, 0, 180, 0, 0xB07A44, 0x6A4020);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  SetColor(cr, 0xFFFFFF, 0.25);
  cairo_rectangle(cr, 163, 160, 3, 352);
  cairo_fill(cr);
  // A pointed cap with a brass knob.
  cairo_move_to(cr, 156, 160);
  cairo_line_to(cr, 170, 146);
  cairo_line_to(cr, 184, 160);
  cairo_close_path(cr);
  SetColor(cr, kWoodDark);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Rivet(cr, 170, 143, 4);
}

void Title(cairo_t* cr) {
  const std::string title = "Brinwick";
  // The letters, their outline and shadow end above y 123, where the options, scores and help
  // panels begin, so that a panel never cuts them.
  const double size = 104, x = 400, baseline = 110;
  // The first layer is a heavy navy version with its shadow. The coloured letters are laid over
  // it, so the navy shows just as a thick border round them.
  TextStyle back{size, kNavy, 9, kNavy, 6, 0x0A1A3A, 0.45};
  DrawText(cr, x, baseline, title, back, Align::Center);
  // Gradient fill from sunny yellow to orange, then a highlight on the upper half.
  cairo_save(cr);
  // The letters are needed as a path for the gradient and the clip, so the font is chosen directly
  // here. Face, weight and size have to agree with what DrawText uses, or the letters would slip
  // off their navy backing.
  cairo_select_font_face(cr, "Comfortaa", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, title.c_str(), &ext);
  double left = x - ext.x_advance / 2;
  cairo_move_to(cr, left, baseline);
  cairo_text_path(cr, title.c_str());
  SetColor(cr, 0xFFFFFF);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Half of the 3 px white line lies inside the letters and is covered by the fill that follows,
  // which leaves a thin white rim between the orange and the navy.
  cairo_stroke_preserve(cr);
  // y_bearing is negative, the distance from the baseline up to the top of the ink. If it were
  // -75, the gradient would run from y 35 to 110 and the highlight below would cover y 35 to 66.5,
  // the upper 42 percent.
  SetGradient(cr, 0, baseline + ext.y_bearing, 0, baseline, 0xFFE45A, 0xFF8A1A);
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, baseline + ext.y_bearing, kFrameWidth, -ext.y_bearing * 0.42);
  SetColor(cr, 0xFFFFFF, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
  // A rope underline swinging under the word.
  Rope(cr, 212, 130, 588, 130, 6);
  // The rivets sit on the rope's two ends, at x 212 and 588, and cover them.
  Rivet(cr, 210, 130, 5);
  Rivet(cr, 590, 130, 5);
}

// A signpost board filling the button rectangle less one pixel, its point to the right.
void Board(cairo_t* cr, const Rect& r, const std::string& caption, bool lit) {
  // The shape is inset by 2 px and its outline is 2 px wide, so the line's outer half ends exactly
  // one pixel inside the rectangle.
  const double x = r.left + 2, y = r.top + 2, w = r.Width() - 4, h = r.Height() - 4;
  // The point's length depends on the height: a button 50 high gives h = 46 and a tip of about 19
  // px.
  const double tip = h * 0.42, rad = 6;
  // Filling, stroking and clipping use up the path, so this rebuilds it each time. It starts with
  // a new path, so nothing left over from earlier drawing can get in.
  auto path = [&] {
    cairo_new_path(cr);
    cairo_move_to(cr, x + rad, y);
    cairo_line_to(cr, x + w - tip, y);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_line_to(cr, x + w - tip, y + h);
    cairo_line_to(cr, x + rad, y + h);
    cairo_arc(cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_line_to(cr, x, y + rad);
    cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  };
  // Everything stays inside the rectangle less one pixel, so the lit twin fits over it.
  cairo_save(cr);
  // The shadow needs this clip: moved by 2 px, it would reach the very edge of the rectangle.
  cairo_rectangle(cr, r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2);
  cairo_clip(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_save(cr);
  path();
  cairo_save(cr);
  // Cairo transforms points as they are added, so the path stays shifted after the restore and the
  // shadow is filled 2 px to the lower right.
  cairo_translate(cr, 2, 2);
  path();
  cairo_restore(cr);
  SetColor(cr, 0x000000, 0.25);
  cairo_fill(cr);
  path();
  if (lit) {
    SetGradient(cr, 0, y, 0, y + h, 0x3A6CC0, kNavy);
  } else {
    SetGradient(cr, 0, y, 0, y + h, 0xFBEBC4, 0xDDBA82);
  }
  cairo_fill_preserve(cr);
  // Grain, highlight and glow are all drawn as plain full-width shapes and rely on this clip to
  // keep to the board's outline.
  cairo_clip(cr);
  // Painted-over plank grain.
  for (int i = 0; i < 5; ++i) {
    // Seeding with r.top gives boards at different heights different grain, while the lit and
    // unlit pictures of one board get identical lines and match when one replaces the other.
    double gy = y + 4 + (h - 8) * Hash(r.top, i, 11);
    SetColor(cr, lit ? 0x000000 : 0xB08A58, lit ? 0.18 : 0.28);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x, gy);
    for (double gx = x; gx <= x + w; gx += 8) cairo_line_to(cr, gx, gy + std::sin(gx / 23.0 + i) * 0.8);
    cairo_stroke(cr);
  }
  SetColor(cr, 0xFFFFFF, lit ? 0.25 : 0.4);
  cairo_rectangle(cr, x, y + 2, w, 3);
  cairo_fill(cr);
  if (lit) {
    // Lamplight glowing from the centre of the lit board.
    cairo_pattern_t* g = cairo_pattern_create_radial(x + w / 2, y + h / 2, 2, x + w / 2, y + h / 2, w / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.75, 0.3, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.75, 0.3, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  }
  // Drops the clip to the board's shape, which would halve the outline, but keeps the outer clip
  // to the rectangle.
  cairo_restore(cr);
  path();
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Rivet(cr, x + 9, y + h / 2, 3.2);

  // The text starts to the right of the rivet, which ends near x + 12, and stops 6 px before the
  // point begins, so the caption is centred on the flat part of the board.
  const double textLeft = x + 20, textWidth = w - tip - 26;
  // One text size for all six boards, whatever their heights.
  double size = FitSize(cr, caption, 24, textWidth);
  TextStyle style;
  style.size = size;
  // Light text on the dark lit board keeps TextStyle's own shadow colour; blue text on the pale
  // board gets a white one instead.
  if (lit) {
    style.fill = kTextOrange;
    style.shadow = 1.5;
    style.shadowAlpha = 0.6;
  } else {
    style.fill = kTextBlue;
    style.shadow = 1.5;
    style.shadowColor = 0xFFFFFF;
    style.shadowAlpha = 0.7;
  }
  DrawTextInBox(cr, textLeft, y, textWidth, h, caption, style, Align::Center);
  cairo_restore(cr);
}

}  // namespace

// The order of calls is the depth order, from the sky to the boards, and each painter covers what
// came before. A litButton of -1 equals no index, so every board is drawn unlit.
void PaintMenuScene(cairo_t* cr, int litButton, Sprites& sprites) {
  Sky(cr);
  Sea(cr);
  Lighthouse(cr);
  Sailboat(cr, 590, 384);
  // The player's gunship on patrol in front of the lighthouse.
  sprites.PlayerShip(cr, 540, 505);
  Gull(cr, 478, 254, 1.0);
  Gull(cr, 506, 240, 0.8);
  Gull(cr, 770, 128, 0.9);
  Pier(cr);
  Signpost(cr);
  Title(cr);
  for (int i = 0; i < kMainButtonCount; ++i)
    Board(cr, MainButton(i), kMainItems[static_cast<size_t>(i)].caption, i == litButton);
}

}  // namespace forge::screens
