// The instances' rectangles, pictures and captions.
#include "widgets/widget_set.h"

#include <vector>

namespace brinwick {

namespace {

// Main menu: start, options, high scores, help, web site, exit.
const std::vector<plat::Rect> kMainMenuRects = {{184, 171, 547, 209}, {184, 228, 434, 274}, {184, 285, 529, 332},
                                                {184, 343, 360, 390}, {184, 399, 578, 439}, {184, 457, 357, 497}};
const std::vector<uint8_t> kMainMenuPictures = {1, 2, 3, 4, 5, 6};
// High-score screen: clear, world page, back.
const std::vector<plat::Rect> kScoresMenuRects = {{364, 522, 573, 549}, {264, 558, 573, 584}, {19, 558, 143, 582}};
const std::vector<uint8_t> kScoresMenuPictures = {11, 12, 14};
// Help pages: previous, next, back.
const std::vector<plat::Rect> kHelpMenuRects = {{18, 510, 195, 534}, {446, 510, 567, 533}, {19, 558, 143, 582}};
const std::vector<uint8_t> kHelpMenuPictures = {15, 16, 14};
// Options: window / full screen, music on / off, sound on / off, back.
constexpr std::array<plat::Rect, 7> kOptionsRects = {{{201, 227, 337, 245},
                                                      {352, 229, 562, 242},
                                                      {165, 299, 223, 313},
                                                      {239, 299, 294, 311},
                                                      {173, 369, 231, 382},
                                                      {248, 369, 303, 381},
                                                      {19, 558, 143, 582}}};
constexpr std::array<uint8_t, 7> kOptionsPictures = {9, 17, 8, 18, 8, 18, 14};
constexpr std::array<plat::Rect, 2> kYesNoRects = {{{280, 340, 352, 380}, {460, 340, 510, 380}}};
constexpr std::array<plat::Rect, 2> kOkCancelRects = {{{280, 340, 330, 380}, {420, 340, 540, 380}}};

}  // namespace

void WidgetSet::CreateMissing(WidgetHost& host) {
  if (!MainMenu) MainMenu = std::make_unique<ButtonMenu>(host, kMainMenuRects, kMainMenuPictures);
  if (!ScoresMenu) ScoresMenu = std::make_unique<ButtonMenu>(host, kScoresMenuRects, kScoresMenuPictures);
  if (!HelpMenu) HelpMenu = std::make_unique<ButtonMenu>(host, kHelpMenuRects, kHelpMenuPictures);
  if (!OptionsGroup) OptionsGroup = std::make_unique<OptionRows>(host, kOptionsRects, kOptionsPictures);
  if (!YesNoButtons)
    YesNoButtons = std::make_unique<DialogButtons>(host, kYesNoRects, std::array<std::string, 2>{"Yes", "No"});
  if (!OkCancelButtons)
    OkCancelButtons = std::make_unique<DialogButtons>(host, kOkCancelRects, std::array<std::string, 2>{"Ok", "Cancel"});
  if (!NameField) NameField = std::make_unique<TextField>(kNameEntryBox, true, true);
}

void WidgetSet::Release() {
  MainMenu.reset();
  ScoresMenu.reset();
  HelpMenu.reset();
  OptionsGroup.reset();
  YesNoButtons.reset();
  OkCancelButtons.reset();
  NameField.reset();
}

}  // namespace brinwick
