/*
 * Makes the screen both data source and delegate of its own table, so the row count, the cells and
 * the taps have to agree on one order: row 0 is Instapaper, row 1 is Read It Later. The table
 * comes in through setTableView() and is let go of in viewDidUnload().
 */
#pragma once
// The two read-later services: each row shows whether a login is stored and opens that service's login
// form.
#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/SettingsNavigationLook.h"
#include "Classes/shell/SettingsScreen.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace veltrin {

class ReadLaterViewController : public SettingsScreen,
                                public SettingsNavigationLook,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
 public:
  // Used by both the constructor and the table builder's registration, which is how the two find
  // each other.
  static constexpr const char* kInterfaceFile = "ReadLaterViewController";

  ReadLaterViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override { tableView_.reset(); }

  // A third row would need its own case in cellForRow(), which takes every row but 0 for Read It
  // Later, and in didSelectRow(), which ignores rows past 1.
  int numberOfRows(platform::ui::TableView&, int) override { return 2; }
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  void setTableView(std::shared_ptr<platform::ui::TableView> table) { tableView_ = std::move(table); }

 private:
  std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace veltrin
