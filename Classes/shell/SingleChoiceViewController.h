#pragma once
// The settings screens that pick one value from a list: a tap gives the option the checkmark, stores the
// value in the shared state and in the settings store at once, and runs what the choice changes in the
// rest of the program. Each screen is this template with its own table of options.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/SettingsNavigationLook.h"
#include "Classes/shell/SettingsScreen.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace veltrin {

class SingleChoiceViewController : public SettingsScreen,
                                   public SettingsNavigationLook,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
 public:
  struct Option {
    std::string text;
    int value;
  };
  // What a choice also does in the rest of the program.
  enum class AfterChoice { None, ResetTimer, ResetViews };
  struct Setting {
    std::string title;
    std::optional<std::string> header;
    std::optional<std::string> footer;
    std::vector<Option> options;
    const char* key;
    // The shared property the choice also sets; null when the setting has none.
    int VeltrinHDAppDelegate::*sharedValue = nullptr;
    AfterChoice after = AfterChoice::None;
  };

  explicit SingleChoiceViewController(Setting setting);

  void loadView() override;
  void viewDidLoad() override;

  int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(setting_.options.size()); }
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

  const Setting& setting() const { return setting_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

 protected:
  // The value that carries the checkmark.
  virtual int currentValue() const;
  // A tap on `row`: sets the shared property, moves the checkmark, stores, applies, deselects.
  virtual void choose(platform::ui::TableView& table, const platform::ui::IndexPath& path);
  // Runs between setting the shared property and moving the checkmark.
  virtual void willStoreChoice(int /*row*/) {}
  void storeValue(int value) const;

 private:
  Setting setting_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace veltrin
