#pragma once
// The form for the user's own URL-shortener login and API key. Stores what is typed, unchecked; Cancel
// stores nothing.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class BitLyApiKeyViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::TextFieldDelegate {
 public:
  static constexpr const char* kLoginKey = "bitlyLogin";
  static constexpr const char* kAPIKeyKey = "bitlyAPIKey";
  static constexpr const char* kSavedNotice = "Saved!";
  static constexpr double kSavedNoticeSeconds = 1.0;
  static constexpr double kPortraitBarHeight = 44;
  static constexpr double kLandscapeBarHeight = 32;
  // Where the user finds the login and key.
  static constexpr const char* kFooter = "You can find your Login and API Key at http://bitly.example/account/your_api_key";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int numberOfRows(platform::ui::TableView&, int section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int section) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  // Save: stores both fields, shows "Saved!" and closes a second later.
  void verifyAccount();
  // Cancel: closes storing nothing.
  void dismissView();

  const std::shared_ptr<platform::ui::TextField>& usernameValue() const { return usernameValue_; }
  const std::shared_ptr<platform::ui::TextField>& passwordValue() const { return passwordValue_; }
  const std::shared_ptr<platform::ui::NavigationBar>& navBar() const { return navBar_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

 private:
  std::shared_ptr<platform::ui::TableViewCell> loginCell_;
  std::shared_ptr<platform::ui::TableViewCell> passwordCell_;
  std::shared_ptr<platform::ui::TextField> usernameValue_;
  std::shared_ptr<platform::ui::TextField> passwordValue_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::View> dimmedBackground_;
  std::shared_ptr<platform::ui::NavigationBar> navBar_;
};

}  // namespace veltrin
