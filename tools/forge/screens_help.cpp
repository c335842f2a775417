// The six help pages: text and small sprite pictures over the help panel's sheet.
#include <cmath>

#include "screens_art.h"

namespace forge::screens {

using namespace forge::ui;

namespace {

// Values are positional: size and fill come first, and the last three are shadow offset, colour
// and alpha. The heading's white shadow lifts it off the sheet, while the styles below stop after
// the fill and leave the rest to TextStyle's defaults.
const TextStyle kHeading{24, kTextBlue, 0, kOutline, 1.5, 0xFFFFFF, 0.9};
const TextStyle kBody{15, 0x2A2A3A};
const TextStyle kName{17, kTextBlue};
const TextStyle kSmall{13, 0x3A3A4A};
const TextStyle kKey{15, 0x7A3A00};

// The title, the rope and the page number share the margins x 44 and 756, 24 px inside kHelpPage
// on both sides, and the pages align their blocks to them. The "6" is fixed text, so adding a page
// means changing it here as well as the switch in PaintHelpPage.
void Heading(cairo_t* cr, const std::string& text, int page) {
  DrawText(cr, 44, 216, text, kHeading);
  Rope(cr, 44, 228, 756, 228, 3);
  TextStyle pageStyle{12, 0x7A5A30};
  DrawText(cr, 756, 496, "Page " + std::to_string(page) + " of 6", pageStyle, Align::Right);
}

void Page1(cairo_t* cr, Sprites& sprites) {
  Heading(cr, "Guard the harbour of Brinwick", 1);
  DrawParagraph(cr, 44, 252, 420, 20,
                "Enemy ships, land units and aircraft attack the harbour. Sail your gunship along the bottom, "
                "aim its guns and sink them before they sink you. Each level asks for five kills per level "
                "number.",
                kBody);
  const char* const keys[][2] = {
      {"Left, Right or the mouse", "sail left and right"},
      {"Up, Down or the mouse", "turn the gun of your weapon"},
      {"Ctrl or the left button", "fire"},
      {"Space or the wheel", "change weapon"},
      {"P", "pause the game"},
      {"Escape", "leave the game"},
  };
  // The baseline of the first key row. Six rows 26 px apart put the last at 476, its plate ending
  // at 482, above the page number at 496. A seventh would reach 508 and leave the sheet, which
  // ends at 505.
  double y = 346;
  for (const auto& k : keys) {
    // The plate is placed from the text baseline: 16 px above it and 6 below, which leaves 4 px
    // between rows. It ends at x 258, so the action text at 272 stays clear of it.
    RoundedRectPath(cr, 44, y - 16, 214, 22, 6);
    SetColor(cr, 0xFFFFFF, 0.55);
    cairo_fill_preserve(cr);
    SetColor(cr, 0xC8A878);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawText(cr, 52, y, k[0], kKey);
    DrawText(cr, 272, y, k[1], kBody);
    y += 26;
  }
  // The ship as the game shows it, facing right, with its three guns named.
  sprites.PlayerShip(cr, 540, 262);
  DrawText(cr, 623, 372, "Your gunship", kName, Align::Center);
  DrawParagraph(cr, 520, 396, 230, 19,
                "Three guns: shell gun at the bow, machine gun in the middle, heavy gun at the stern. The "
                "gun of the chosen weapon follows your aim.",
                kSmall);
}

// The weapons table is in the frame order of record 34, because the same index picks both the
// words and the icon. Reordering one without the other would put the wrong picture beside a name.
void Page2(cairo_t* cr, Sprites& sprites) {
  Heading(cr, "Your five weapons", 2);
  const char* const weapons[][2] = {
      {"Machine gun", "Fast bullets from the middle gun. It never runs out."},
      {"Shell", "A shell from the front gun, harder than bullets."},
      {"Double shells", "Two shells at once from the front gun."},
      {"Heavy shell", "Hits hard from the rear gun, but reloads slowly."},
      {"Triple heavy shells", "Three heavy shells in a fan from the rear gun."},
  };
  for (int i = 0; i < 5; ++i) {
    // Icons are 51 px high on a pitch of 53, so 2 px separate them. The fifth starts at 236 + 212
    // = 448 and ends at 499, just inside the sheet's 505.
    double y = 236 + 53 * i;
    // Record 34 is read as a strip of frames 35 px wide, so i = 2 takes columns 70 to 104.
    sprites.Draw(cr, 34, 35 * i, 0, 35, 51, 50, y);
    DrawText(cr, 100, y + 22, weapons[i][0], kName);
    DrawText(cr, 100, y + 42, weapons[i][1], kBody);
  }
  // The card keeps to the right margin, 560 + 196 = 756. The descriptions on the left are single
  // lines starting at x 100 and get no wrapping width, so a longer one would run into the card.
  RoundedRectPath(cr, 560, 250, 196, 220, 10);
  SetColor(cr, 0xFFFFFF, 0.5);
  cairo_fill_preserve(cr);
  SetColor(cr, 0xC8A878);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  DrawParagraph(cr, 572, 276, 176, 19,
                "Space or the wheel changes the weapon. Ammunition for the shells comes in supply crates; "
                "the top panel shows the rounds left. An empty weapon falls back to the machine gun.",
                kSmall);
}

void Page3(cairo_t* cr, Sprites& sprites) {
  Heading(cr, "Enemy ships", 3);
  // turretX and turretY are the gun's pivot measured from the top left of the unmirrored sprite.
  // Drawing a ship mirrored would need turretX counted from the other side.
  struct Ship {
    int record;
    const char* name;
    const char* text;
    int gunType, turretX, turretY;
  };
  const Ship ships[] = {{0, "Patrol boat", "10 points. Fires bullets.", 0, 67, 11},
                        {1, "Gunboat", "15 points. Fires shells.", 1, 36, 13},
                        {2, "Twin-gun cruiser", "30 points. Fires double shells.", 1, 46, 18},
                        {3, "Battleship", "50 points. Fires heavy shells.", 2, 47, 23}};
  for (int i = 0; i < 4; ++i) {
    const double y = 240 + 62 * i;
    const Ship& s = ships[i];
    int w = sprites.Width(s.record), h = sprites.Height(s.record);
    // Ships are centred on x 136 and stand on a common line at y + 54, whatever their size. A
    // sprite 60 wide and 40 high would go to x 106 and y + 14, so its bottom is again at y + 54.
    const double sx = 136 - w / 2.0, sy = y + 54 - h;
    sprites.Draw(cr, s.record, 0, 0, w, h, sx, sy);
    // The gun turned a little towards the player below.
    sprites.Barrel(cr, s.gunType, sx + s.turretX, sy + s.turretY, 0.6);
    DrawText(cr, 246, y + 24, s.name, kName);
    DrawText(cr, 246, y + 45, s.text, kSmall);
  }
  // Painted after the ship rows, with its text inset 12 px on the left and 8 on the right (552 to
  // 748).
  RoundedRectPath(cr, 540, 250, 216, 200, 10);
  SetColor(cr, 0xFFFFFF, 0.5);
  cairo_fill_preserve(cr);
  SetColor(cr, 0xC8A878);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  DrawParagraph(cr, 552, 276, 196, 19,
                "Ships enter from the sides and cruise the water. Now and then they stop, swing their gun "
                "a random amount to one side and fire. The bar over an enemy shows how much more it can take.",
                kSmall);
}

void Page4(cairo_t* cr, Sprites& sprites) {
  Heading(cr, "Land units and aircraft", 4);
  // frameWidth is stated here instead of being taken from Sprites::Width, so that just the first
  // frame's columns of the record are drawn. The gun fields have defaults because the aircraft
  // rows leave them out; the loop over those never calls Barrel, so the -1 is not used as a gun
  // type.
  struct Unit {
    int record, frameWidth;
    const char* name;
    const char* text;
    int gunType = -1, turretX = 0, turretY = 0;
  };
  const Unit land[] = {{4, 40, "Armoured car", "10 points, bullets", 3, 16, 13},
                       {5, 44, "Tank", "15 points, shells", 4, 20, 10},
                       {6, 39, "Assault gun", "15 points, heavy shells", 5, 18, 13}};
  for (int i = 0; i < 3; ++i) {
    const double y = 244 + 62 * i;
    int h = sprites.Height(land[i].record);
    // As with the ships, the units are centred, here on x 64, and share a ground line at y + 40.
    // The turret offsets are then added to this corner, so the barrel follows the sprite if the
    // row moves.
    const double ux = 64 - land[i].frameWidth / 2.0, uy = y + 40 - h;
    sprites.Draw(cr, land[i].record, 0, 0, land[i].frameWidth, h, ux, uy);
    sprites.Barrel(cr, land[i].gunType, ux + land[i].turretX, uy + land[i].turretY, 0.5);
    DrawText(cr, 100, y + 16, land[i].name, kName);
    DrawText(cr, 100, y + 36, land[i].text, kSmall);
  }
  DrawParagraph(cr, 44, 446, 300, 19, "They crawl over the shores and islands and shoot from there.", kSmall);
  const Unit air[] = {{7, 66, "Bomber", "10 points. Dives fast from the top and drops bombs."},
                      {8, 62, "Helicopter", "25 points. Comes down slowly and fires heavy shells."}};
  for (int i = 0; i < 2; ++i) {
    // The wide pitch of 112 leaves room for the wrapped description under each name. The sprites
    // are aligned by their tops here, not by a ground line.
    const double y = 240 + 112 * i;
    int h = sprites.Height(air[i].record);
    sprites.Draw(cr, air[i].record, 0, 0, air[i].frameWidth, h, 400, y);
    DrawText(cr, 486, y + 28, air[i].name, kName);
    DrawParagraph(cr, 486, y + 50, 262, 18, air[i].text, kSmall);
  }
  DrawParagraph(cr, 400, 480, 350, 18, "Bombs lie a moment, then burst. Keep moving!", kSmall);
}

// As on the weapons page, the crates table must keep the frame order of its icon strip, record 32,
// since one index serves both.
void Page5(cairo_t* cr, Sprites& sprites) {
  Heading(cr, "Supply crates", 5);
  sprites.Draw(cr, 9, 0, 0, 99, 96, 52, 244);
  DrawParagraph(cr, 44, 370, 200, 19,
                "A friendly supply plane flies up from the bottom and drops a crate. Sail over it within "
                "8 seconds to take it.",
                kSmall);
  const char* const crates[][2] = {
      {"Heavy shells", "+10 heavy shells"},
      {"Shells", "+10 shells"},
      {"Triple heavy", "+10 triple shots"},
      {"Double shells", "+10 double shots"},
      {"Repair", "+50 energy"},
      {"Freeze", "enemies stop for 8 s"},
      {"Points", "+100 points"},
      {"Ally", "a friendly bomber"},
  };
  for (int i = 0; i < 8; ++i) {
    // The cells fill row by row in two columns: i = 5 gives column 1 and row 2, hence x 516 and y
    // 368. The integer division i / 2 is needed to get whole rows.
    const double x = 268 + 248 * (i % 2), y = 240 + 64 * (i / 2);
    RoundedRectPath(cr, x - 4, y - 3, 236, 46, 8);
    SetColor(cr, 0xFFFFFF, 0.45);
    cairo_fill(cr);
    sprites.Draw(cr, 32, 40 * i, 0, 40, 38, x, y + 1);
    DrawText(cr, x + 50, y + 17, crates[i][0], kName);
    DrawText(cr, x + 50, y + 35, crates[i][1], kSmall);
  }
}

// The cloud is built in two passes over the same puffs: dark discs 2.5 px larger, then the shaded
// discs on top. This leaves one outline round the whole shape and hides the circles' edges where
// they overlap.
void StormCloud(cairo_t* cr, double x, double y) {
  const double puffs[][3] = {{0, 0, 24}, {30, -14, 28}, {62, -2, 24}, {84, 10, 16}, {-22, 10, 16}, {32, 12, 22}};
  SetColor(cr, kOutline);
  for (const auto& p : puffs) {
    // Without a new subpath, cairo_arc would join each puff to the end of the previous one with a
    // straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + p[0], y + p[1], p[2] + 2.5, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  for (const auto& p : puffs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + p[0], y + p[1], p[2], 0, 2 * M_PI);
  }
  SetGradient(cr, 0, y - 40, 0, y + 34, 0x9AA6B8, 0x4E5A70);
  cairo_fill(cr);
  // The bolt starts at y + 26, inside the lowest puffs, and is painted after them so that it seems
  // to come out of the cloud. Its tip is at y + 94.
  cairo_move_to(cr, x + 34, y + 26);
  cairo_line_to(cr, x + 20, y + 62);
  cairo_line_to(cr, x + 34, y + 60);
  cairo_line_to(cr, x + 24, y + 94);
  cairo_line_to(cr, x + 50, y + 50);
  cairo_line_to(cr, x + 36, y + 52);
  cairo_line_to(cr, x + 46, y + 26);
  cairo_close_path(cr);
  SetColor(cr, 0xFFE040);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, 0x3A7AB8);
  for (int i = 0; i < 6; ++i) {
    double rx = x - 14 + 18 * i;
    cairo_move_to(cr, rx, y + 40);
    cairo_line_to(cr, rx - 6, y + 56);
  }
  cairo_stroke(cr);
}

void Page6(cairo_t* cr) {
  Heading(cr, "Levels, storms and scores", 6);
  const char* const points[] = {
      "Each level needs five kills per level number: 5 at level 1, 10 at level 2, and so on. More enemies "
      "come at once as the levels rise.",
      "Every third level is a storm level: one long shore lies across the top. Storms at levels 3, 6 "
      "and 9 bring only land units and aircraft; from level 12 ships come too, except at levels ending "
      "in 3, 6 or 9.",
      "A destroyed enemy adds its points to your score. Enemy hits drain your energy bar; when it is empty "
      "your ship is lost. You have three ships.",
      "Beat the tenth score of the table to enter your name among the high scores, then send it to the "
      "world high-score page if you like.",
  };
  double y = 256;
  for (const char* p : points) {
    Rivet(cr, 52, y - 5, 4);
    // DrawParagraph returns the y from which the next paragraph goes on, so longer text pushes the
    // following ones down. The column ends at x 586, clear of the cloud, whose outline starts near
    // 619.
    y = DrawParagraph(cr, 66, y, 520, 20, p, kBody) + 10;
  }
  StormCloud(cr, 660, 300);
  TextStyle storm{16, kTextBlue};
  DrawText(cr, 690, 430, "Storm ahead!", storm, Align::Center);
}

}  // namespace

// Draws content only: the panel's sheet must already be on the canvas. Page 6 is the default case,
// so a number outside 1 to 5 also shows it instead of leaving the sheet blank.
void PaintHelpPage(cairo_t* cr, int page, Sprites& sprites) {
  switch (page) {
    case 1: Page1(cr, sprites); break;
    case 2: Page2(cr, sprites); break;
    case 3: Page3(cr, sprites); break;
    case 4: Page4(cr, sprites); break;
    case 5: Page5(cr, sprites); break;
    default: Page6(cr); break;
  }
}

}  // namespace forge::screens
