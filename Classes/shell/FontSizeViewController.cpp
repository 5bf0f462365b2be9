/*
 * Offers the point sizes as a single-choice list, built once by fontSizes() and handed to the base
 * class. The choice is held twice: in fontSet_, which the list marks as current, and in the stored
 * setting, which is read back into fontSet_ when the view loads.
 */
#include "FontSizeViewController.h"

#include "Classes/shell/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace veltrin {

namespace {

SingleChoiceViewController::Setting fontSizes() {
  SingleChoiceViewController::Setting setting{"Font Size", std::nullopt, std::nullopt, {}, SettingsKeys::fontsize,
                                              nullptr, SingleChoiceViewController::AfterChoice::None};
  // Both ends are included: row 0 is 15 pt and row 13 is 28 pt. choose() relies on this unbroken
  // run of sizes when it turns a row into a size.
  for (int size = FontSizeViewController::kSmallest; size <= 28; ++size) {
    setting.options.push_back({std::to_string(size) + " pt", size});
  }
  return setting;
}

}  // namespace

const char* const FontSizeViewController::kRestartMessage =
    "Font size will only take effect after a full restart of Veltrin:\n\n"
    " 1. Kill Veltrin via the Application Task Bar (Accessed by Double Clicking the Home Button) \n"
    " 2. Press and hold on the Veltrin icon within the task bar.\n"
    " 3. Press the red button at the top left corner of the Veltrin icon.\n"
    " 4. Now go ahead and start Veltrin again.";

FontSizeViewController::FontSizeViewController() : SingleChoiceViewController(fontSizes()) {}

void FontSizeViewController::viewDidLoad() {
  SingleChoiceViewController::viewDidLoad();
  // The view can load more than once, and without this the list would grow by 14 entries each
  // time.
  sizes_.clear();
  for (const auto& option : setting().options) sizes_.push_back(option.text);
  fontSet_ = static_cast<int>(platform::foundation::UserDefaults::standardUserDefaults().integerForKey(SettingsKeys::fontsize));
}

void FontSizeViewController::choose(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  auto alert = std::make_shared<platform::ui::AlertView>(kRestartTitle, kRestartMessage,
                                                         std::weak_ptr<platform::ui::AlertViewDelegate>(), "Done",
                                                         std::vector<std::string>{});
  alert->show();
  // Row 3 gives 18. This comes before the reload because currentValue() answers from fontSet_.
  fontSet_ = path.row + kSmallest;
  table.reloadSections({0}, platform::ui::TableView::RowAnimation::None);
  storeValue(path.row + kSmallest);
  table.deselectRow(path, true);
}

}  // namespace veltrin
