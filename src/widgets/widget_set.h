// The seven widget instances of the program: three menus, the options group, the two dialog
// pairs and the name field of the high-score entry. Made once with the first picture load and
// kept across display rebuilds, so selections, choices and typed names survive.
#pragma once

#include <memory>

#include "widgets/buttons.h"
#include "widgets/edit.h"
#include "widgets/menu_layout.h"
#include "widgets/options_group.h"
#include "widgets/widget_host.h"

namespace brinwick {

// The name-entry field's box.
constexpr plat::Rect kNameEntryBox{kNameEntryField.left, kNameEntryField.top, kNameEntryField.right,
                                   kNameEntryField.bottom};

struct WidgetSet {
  std::unique_ptr<ButtonMenu> MainMenu;
  std::unique_ptr<ButtonMenu> ScoresMenu;
  std::unique_ptr<ButtonMenu> HelpMenu;
  std::unique_ptr<OptionRows> OptionsGroup;
  std::unique_ptr<DialogButtons> YesNoButtons;
  std::unique_ptr<DialogButtons> OkCancelButtons;
  std::unique_ptr<TextField> NameField;

  // Creates, in this order, each instance that does not exist yet: MainMenu, ScoresMenu,
  // HelpMenu, OptionsGroup, YesNoButtons, OkCancelButtons, NameField. Each menu clicks once as
  // it selects its first button. `host` must outlive the instances.
  void CreateMissing(WidgetHost& host);
  // Frees every instance.
  void Release();
  bool Created() const { return MainMenu != nullptr; }
};

}  // namespace brinwick
