#pragma once
// The Follow-Friday settings: the prefix text and how many random contacts the composer suggests behind
// it. The field shows the stored prefix; it is stored on Return and whenever the screen leaves, so going
// back keeps what was typed.
#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/SettingsScreen.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace veltrin {

class FFViewController : public SettingsScreen,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate,
                         public platform::ui::TextFieldDelegate {
 public:
  static constexpr int kLargestCount = 10;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;

  int numberOfSections(platform::ui::TableView&) override { return 2; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  // Close the notice panel over the screen (and, for the second, what it presents).
  void dismissError();
  void dismissErrorSuccess();

  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  // The prefix field; null until its row was built.
  std::shared_ptr<platform::ui::TextField> usernameValue() const { return usernameValue_.lock(); }

 private:
  void storePrefix(platform::ui::TextField& field);

  std::shared_ptr<platform::ui::TableView> tableView_;
  // Owned by its cell.
  std::weak_ptr<platform::ui::TextField> usernameValue_;
};

}  // namespace veltrin
