// The screen pictures, records 40-69: chooses the painter for each record by its source name.
#include <functional>
#include <map>
#include <stdexcept>

#include "pictures.h"
#include "screens_art.h"

namespace forge {

namespace {

using screens::CropScene;
using screens::Lit;
using screens::Panel;
using screens::Rect;

using screens::Sprites;

// Maps a source name from the pack list to the function that paints that picture, and runs just
// that one. Menu, panel, lit button and help page pictures go through CropScene with a rectangle
// and a scene painter, while the others call a render routine of their own. Painters that need
// sprites share one Sprites object made for the call. The record number plays no part in the
// choice and appears only in the error message.
Image PanelPicture(Panel panel, Sprites& sprites) {
  return CropScene(screens::PanelRect(panel),
                   [&](cairo_t* cr) { screens::PaintPanelScene(cr, panel, Lit::None, sprites); });
}

// Uses the same scene painter as PanelPicture, but with one button lit and the button's rectangle
// in place of the panel's. A change to the panel scene therefore reaches both the panel and its
// lit buttons.
Image LitPanelButton(Panel panel, Lit lit, const Rect& r, Sprites& sprites) {
  return CropScene(r, [&](cairo_t* cr) { screens::PaintPanelScene(cr, panel, lit, sprites); });
}

// The one number picks both the rectangle and the button to light, so the two cannot disagree. The
// table below passes 0 to 5.
Image LitMenuButton(int button, Sprites& sprites) {
  return CropScene(screens::MainButton(button), [&](cairo_t* cr) { screens::PaintMenuScene(cr, button, sprites); });
}

Image HelpPage(int page, Sprites& sprites) {
  return CropScene(screens::kHelpPage, [&](cairo_t* cr) {
    // The panel has to come first, since cairo lays later drawing over earlier drawing and the
    // page belongs on top.
    screens::PaintPanelScene(cr, Panel::Help, Lit::None, sprites);
    screens::PaintHelpPage(cr, page, sprites);
  });
}

}  // namespace

// Throws std::runtime_error when no painter has the entry's source name. The entry's width and
// height reach only the painters that take a size; the others ignore them, so a mismatch there
// shows up later in CheckRecord.
Image RenderScreenRecord(const PackEntry& entry, const std::filesystem::path& assets) {
  using Painter = std::function<Image()>;
  Sprites sprites(assets);
  // Filling the table draws nothing. Its functions hold references to sprites and entry, so they
  // must not be kept beyond this call.
  const std::map<std::string, Painter> painters = {
      {"code:menu-background",
       [&] {
         // The -1 matches none of the button numbers 0 to 5, so this picture lights none of them.
         return CropScene({0, 0, 800, 600}, [&](cairo_t* cr) { screens::PaintMenuScene(cr, -1, sprites); });
       }},
      {"code:menu-lit-start", [&] { return LitMenuButton(0, sprites); }},
      {"code:menu-lit-options", [&] { return LitMenuButton(1, sprites); }},
      {"code:menu-lit-scores", [&] { return LitMenuButton(2, sprites); }},
      {"code:menu-lit-help", [&] { return LitMenuButton(3, sprites); }},
      {"code:menu-lit-web", [&] { return LitMenuButton(4, sprites); }},
      {"code:menu-lit-exit", [&] { return LitMenuButton(5, sprites); }},
      {"code:options-panel", [&] { return PanelPicture(Panel::Options, sprites); }},
      {"code:scores-panel", [&] { return PanelPicture(Panel::Scores, sprites); }},
      {"code:help-panel", [&] { return PanelPicture(Panel::Help, sprites); }},
      {"code:mark-on", [&] { return screens::RenderMark(screens::kMusicOn, "On", sprites); }},
      {"code:mark-off", [&] { return screens::RenderMark(screens::kMusicOff, "Off", sprites); }},
      {"code:mark-window", [&] { return screens::RenderMark(screens::kWindowChoice, "Window", sprites); }},
      {"code:mark-full-screen",
       [&] { return screens::RenderMark(screens::kFullScreenChoice, "Full screen", sprites); }},
      {"code:lit-clear", [&] { return LitPanelButton(Panel::Scores, Lit::Clear, screens::kClearButton, sprites); }},
      {"code:lit-world-scores",
       [&] { return LitPanelButton(Panel::Scores, Lit::World, screens::kWorldButton, sprites); }},
      {"code:lit-back", [&] { return LitPanelButton(Panel::Options, Lit::Back, screens::kBackButton, sprites); }},
      {"code:lit-previous",
       [&] { return LitPanelButton(Panel::Help, Lit::Previous, screens::kPreviousButton, sprites); }},
      {"code:lit-next", [&] { return LitPanelButton(Panel::Help, Lit::Next, screens::kNextButton, sprites); }},
      {"code:dialog-box", [&] { return screens::RenderDialogBox(entry.width, entry.height); }},
      {"code:spare-0", [&] { return screens::RenderSpare(entry.width, entry.height, 0); }},
      {"code:spare-1", [&] { return screens::RenderSpare(entry.width, entry.height, 1); }},
      {"code:water", [&] { return screens::RenderWater(entry.width, entry.height); }},
      {"code:top-panel", [&] { return screens::RenderTopPanel(entry.width, entry.height); }},
      {"code:help-page-1", [&] { return HelpPage(1, sprites); }},
      {"code:help-page-2", [&] { return HelpPage(2, sprites); }},
      {"code:help-page-3", [&] { return HelpPage(3, sprites); }},
      {"code:help-page-4", [&] { return HelpPage(4, sprites); }},
      {"code:help-page-5", [&] { return HelpPage(5, sprites); }},
      {"code:help-page-6", [&] { return HelpPage(6, sprites); }},
  };
  auto it = painters.find(entry.source);
  if (it == painters.end())
    throw std::runtime_error("record " + std::to_string(entry.record) + ": no screen painter for " + entry.source);
  return it->second();
}

}  // namespace forge
