// Where the menus' items lie on the frame, in one table each, with their names and pictures. The
// widgets are made from these tables, the forge paints the menus' pictures at the same places and
// the headless runner prints them (--layout) for the scripts that click them. Plain data: no type
// of another folder, so that the forge includes it as it is.
#pragma once

#include <array>
#include <cstdint>

namespace brinwick {

// A frame rectangle: left, top, right, bottom in pixels; right and bottom exclusive.
struct LayoutRect {
  int32_t left, top, right, bottom;
};

// One item of a menu: its name (as the runner prints it), its hit rectangle, the screen picture
// slot of its lit look and its caption (painted into the pictures by the forge).
struct LayoutItem {
  const char* name;
  LayoutRect rect;
  uint8_t picture;
  const char* caption;
};

// The main menu's items in their order on the screen (the keys walk it in this order).
enum class MainMenuItem : int8_t { StartGame, Options, HighScores, Help, WebSite, Exit };
inline constexpr std::array<LayoutItem, 6> kMainMenuItems = {{
    {"StartGame", {184, 171, 547, 209}, 1, "Start game"},
    {"Options", {184, 228, 434, 274}, 2, "Options"},
    {"HighScores", {184, 285, 529, 332}, 3, "High scores"},
    {"Help", {184, 343, 360, 390}, 4, "Help"},
    {"WebSite", {184, 399, 578, 439}, 5, "Visit our web site"},
    {"Exit", {184, 457, 357, 497}, 6, "Exit"},
}};

// The high-score screen's buttons, painted on its panel.
enum class ScoresMenuItem : int8_t { ClearTable, WorldPage, Back };
inline constexpr std::array<LayoutItem, 3> kScoresMenuItems = {{
    {"ClearTable", {364, 522, 573, 549}, 11, "Clear table"},
    {"WorldPage", {264, 558, 573, 584}, 12, "World high scores"},
    {"Back", {19, 558, 143, 582}, 14, "Back"},
}};

// The help pages' buttons, painted on their panel.
enum class HelpMenuItem : int8_t { Previous, Next, Back };
inline constexpr std::array<LayoutItem, 3> kHelpMenuItems = {{
    {"Previous", {18, 510, 195, 534}, 15, "\xE2\x80\xB9 Previous"},
    {"Next", {446, 510, 567, 533}, 16, "Next \xE2\x80\xBA"},
    {"Back", {19, 558, 143, 582}, 14, "Back"},
}};

// The options screen: its three toggles, two choices each (the picture is the mark of the
// choice in force), and its Back button; in the order of OptionRows' positions.
inline constexpr std::array<LayoutItem, 7> kOptionsItems = {{
    {"Windowed", {201, 227, 337, 245}, 9, "Window"},
    {"FullScreen", {352, 229, 562, 242}, 17, "Full screen"},
    {"MusicOn", {165, 299, 223, 313}, 8, "On"},
    {"MusicOff", {239, 299, 294, 311}, 18, "Off"},
    {"SoundOn", {173, 369, 231, 382}, 8, "On"},
    {"SoundOff", {248, 369, 303, 381}, 18, "Off"},
    {"Back", {19, 558, 143, 582}, 14, "Back"},
}};
// The options screen's name field, which a press starts or stops editing.
inline constexpr LayoutRect kOptionsNameField{284, 420, 562, 455};

// The dialogs' text button pairs (their captions are drawn, not pictures).
inline constexpr std::array<LayoutItem, 2> kYesNoItems = {{
    {"Yes", {280, 340, 352, 380}, 0, "Yes"},
    {"No", {460, 340, 510, 380}, 0, "No"},
}};
inline constexpr std::array<LayoutItem, 2> kOkCancelItems = {{
    {"Ok", {280, 340, 330, 380}, 0, "Ok"},
    {"Cancel", {420, 340, 540, 380}, 0, "Cancel"},
}};
// The high-score entry's name field.
inline constexpr LayoutRect kNameEntryField{236, 280, 564, 314};

// The item's place in its table, for an item named by its enum.
template <typename Item>
constexpr size_t Place(Item item) {
  return static_cast<size_t>(item);
}

}  // namespace brinwick
