/*
 * Shows a one-row table whose row holds a text field, and serves as that table's data source and
 * delegate and as the field's delegate. The table asks this object for its row, header and footer,
 * while the field asks it what to do on Return. Both controls are kept in shared pointers.
 */
#pragma once
// The form for the user's link-saving service ID: stored on Return and whenever the form leaves.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "Classes/shell/ShellScreen.h"
#include "platform/ui/TextFieldDelegate.h"

namespace veltrin {

class WacchenView : public ShellScreen,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate,
                    public platform::ui::TextFieldDelegate {
 public:
  static constexpr const char* kIDKey = "wacchenid";
  static constexpr const char* kFooter = "You can get your Wacchen ID by visiting http://wacchen.example/show-my-id";

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The section is ignored, so a table with more sections would show one row in each.
  int numberOfRows(platform::ui::TableView&, int) override { return 1; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int) override { return std::string(kFooter); }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  // The reference is to the member itself, so copy the pointer to keep the table beyond this
  // screen's life.
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  // The row's field; null until the row was drawn.
  const std::shared_ptr<platform::ui::TextField>& wacchenID() const { return wacchenID_; }

 private:
  void store();

  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::TextField> wacchenID_;
};

}  // namespace veltrin
