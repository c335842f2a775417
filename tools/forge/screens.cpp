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

Image PanelPicture(Panel panel) {
  return CropScene(screens::PanelRect(panel), [&](cairo_t* cr) { screens::PaintPanelScene(cr, panel, Lit::None); });
}

Image LitPanelButton(Panel panel, Lit lit, const Rect& r) {
  return CropScene(r, [&](cairo_t* cr) { screens::PaintPanelScene(cr, panel, lit); });
}

Image LitMenuButton(int button) {
  return CropScene(screens::kMainButtons[button], [&](cairo_t* cr) { screens::PaintMenuScene(cr, button); });
}

Image HelpPage(int page, const std::filesystem::path& assets) {
  return CropScene(screens::kHelpPage, [&](cairo_t* cr) {
    screens::PaintPanelScene(cr, Panel::Help, Lit::None);
    screens::PaintHelpPage(cr, page, assets);
  });
}

}  // namespace

Image RenderScreenRecord(const PackEntry& entry, const std::filesystem::path& assets) {
  using Painter = std::function<Image()>;
  const std::map<std::string, Painter> painters = {
      {"code:menu-background",
       [] { return CropScene({0, 0, 800, 600}, [](cairo_t* cr) { screens::PaintMenuScene(cr, -1); }); }},
      {"code:menu-lit-start", [] { return LitMenuButton(0); }},
      {"code:menu-lit-options", [] { return LitMenuButton(1); }},
      {"code:menu-lit-scores", [] { return LitMenuButton(2); }},
      {"code:menu-lit-help", [] { return LitMenuButton(3); }},
      {"code:menu-lit-web", [] { return LitMenuButton(4); }},
      {"code:menu-lit-exit", [] { return LitMenuButton(5); }},
      {"code:options-panel", [] { return PanelPicture(Panel::Options); }},
      {"code:scores-panel", [] { return PanelPicture(Panel::Scores); }},
      {"code:help-panel", [] { return PanelPicture(Panel::Help); }},
      {"code:mark-on", [] { return screens::RenderMark(screens::kMusicOn, "On"); }},
      {"code:mark-off", [] { return screens::RenderMark(screens::kMusicOff, "Off"); }},
      {"code:mark-window", [] { return screens::RenderMark(screens::kWindowChoice, "Window"); }},
      {"code:mark-full-screen", [] { return screens::RenderMark(screens::kFullScreenChoice, "Full screen"); }},
      {"code:lit-clear", [] { return LitPanelButton(Panel::Scores, Lit::Clear, screens::kClearButton); }},
      {"code:lit-world-scores", [] { return LitPanelButton(Panel::Scores, Lit::World, screens::kWorldButton); }},
      {"code:lit-back", [] { return LitPanelButton(Panel::Options, Lit::Back, screens::kBackButton); }},
      {"code:lit-previous", [] { return LitPanelButton(Panel::Help, Lit::Previous, screens::kPreviousButton); }},
      {"code:lit-next", [] { return LitPanelButton(Panel::Help, Lit::Next, screens::kNextButton); }},
      {"code:dialog-box", [&] { return screens::RenderDialogBox(entry.width, entry.height); }},
      {"code:spare-0", [&] { return screens::RenderSpare(entry.width, entry.height, 0); }},
      {"code:spare-1", [&] { return screens::RenderSpare(entry.width, entry.height, 1); }},
      {"code:water", [&] { return screens::RenderWater(entry.width, entry.height); }},
      {"code:top-panel", [&] { return screens::RenderTopPanel(entry.width, entry.height); }},
      {"code:help-page-1", [&] { return HelpPage(1, assets); }},
      {"code:help-page-2", [&] { return HelpPage(2, assets); }},
      {"code:help-page-3", [&] { return HelpPage(3, assets); }},
      {"code:help-page-4", [&] { return HelpPage(4, assets); }},
      {"code:help-page-5", [&] { return HelpPage(5, assets); }},
      {"code:help-page-6", [&] { return HelpPage(6, assets); }},
  };
  auto it = painters.find(entry.source);
  if (it == painters.end())
    throw std::runtime_error("record " + std::to_string(entry.record) + ": no screen painter for " + entry.source);
  return it->second();
}

}  // namespace forge

