#pragma once
// The root list of the settings popover: every setting with its current value, four switches that write
// their setting at once, the choice screens, the bookmarklet page, About and clearing the cache.
#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/SettingsNavigationLook.h"
#include "Classes/shell/SettingsScreen.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace veltrin {

class SettingsViewController : public SettingsScreen,
                               public SettingsNavigationLook,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "SettingsViewController";
  static constexpr int kSectionCount = 7;
  static constexpr const char* kBookmarklet = "javascript:window.location='veltrin://'+window.location";
  static constexpr const char* kClearCacheMessage =
      "This will clear any excessive data stored locally on your device. Proceed?";
  // Row subview tag of both labels.
  static constexpr int kLabelTag = 1;

  SettingsViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override { tableView_.reset(); }

  int numberOfSections(platform::ui::TableView&) override { return kSectionCount; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;

  // The switches.
  void setScrollOption(platform::ui::Switch& control);
  void setBadgesOption(platform::ui::Switch& control);
  void setSoundOption(platform::ui::Switch& control);
  void setSplitViewOption(platform::ui::Switch& control);

  // The value a row shows; empty for rows without one.
  std::string valueText(int section, int row) const;
  // The address of the bookmarklet page.
  static std::string bookmarkletAddress();

  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  void setTableView(std::shared_ptr<platform::ui::TableView> table) { tableView_ = std::move(table); }

 private:
  std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace veltrin
