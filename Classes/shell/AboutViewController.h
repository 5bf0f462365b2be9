/*
 * Declares a settings screen that acts as its own table's data source and delegate. The table has
 * a fixed shape of four sections with one row each, so the section number alone identifies a row
 * and the row number within it is 0.
 */
#pragma once
// The About page: the version, what the name means, the phone edition's store page, and the credits.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/SettingsNavigationLook.h"
#include "Classes/shell/SettingsScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace veltrin {

class AboutViewController : public SettingsScreen,
                            public SettingsNavigationLook,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate {
 public:
  static constexpr double kFontSize = 16;
  static constexpr double kMinimumRowHeight = 44;
  static constexpr double kRowPadding = 50;
  static constexpr const char* kStorePage = "http://store.veltrin.example/veltrin-for-phone";

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Both counts ignore the table's state, so a new section needs this number raised together with
  // whatever the header, height, cell and selection methods do for each section number.
  int numberOfSections(platform::ui::TableView&) override { return 4; }
  int numberOfRows(platform::ui::TableView&, int) override { return 1; }
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath& path) override;

  // These return references to the members, not copies, so they hold only as long as the
  // controller lives; a caller that needs the table for longer copies the shared_ptr.
  const std::vector<std::string>& contentArray() const { return contentArray_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  // CFBundleVersion of the bundle's Info.plist.
  static std::string bundleVersion();

 private:
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::vector<std::string> contentArray_;
};

}  // namespace veltrin
