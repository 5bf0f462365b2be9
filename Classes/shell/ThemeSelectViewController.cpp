/*
 * Offers Dark as 0 and Light as 1 with no shared property, so the checkmark is read from the user
 * defaults.
 */
#include "ThemeSelectViewController.h"

#include "Classes/shell/SettingsKeys.h"

namespace veltrin {

ThemeSelectViewController::ThemeSelectViewController()
    : SingleChoiceViewController({"Theme", std::nullopt, std::nullopt, {{"Dark", 0}, {"Light", 1}}, SettingsKeys::theme,
                                  nullptr, AfterChoice::None}) {}

void ThemeSelectViewController::choose(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  // The row serves as the value because the two match, and it is stored before the reload that
  // reads it back.
  storeValue(path.row);
  table.deselectRow(path, true);
  table.reloadSections({0}, platform::ui::TableView::RowAnimation::None);
  shared().setTheme(path.row);
}

}  // namespace veltrin
