#pragma once
// The form for the user's own URL-shortener login and API key, built by its interface file. Stores what
// is typed, unchecked (Save, or Return in the key field); Cancel stores nothing.
#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/ShellScreen.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace veltrin {

class BitLyApiKeyViewController : public ShellScreen,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::TextFieldDelegate {
 public:
  static constexpr const char* kLoginKey = "bitlyLogin";
  static constexpr const char* kAPIKeyKey = "bitlyAPIKey";
  static constexpr const char* kSavedNotice = "Saved!";
  static constexpr double kSavedNoticeSeconds = 1.0;
  static constexpr double kAlertSeconds = 2.0;
  static constexpr double kPortraitBarHeight = 44;
  static constexpr double kLandscapeBarHeight = 32;
  // Where the user finds the login and key.
  static constexpr const char* kFooter = "You can find your Login and API Key at http://bitly.example/account/your_api_key";

  BitLyApiKeyViewController();

  // What the interface file "BitLyApiKeyViewController" builds and connects.
  struct Outlets {
    std::shared_ptr<platform::ui::TableViewCell> loginCell, passwordCell;
    std::shared_ptr<platform::ui::TextField> usernameValue, passwordValue;
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::ActivityIndicator> checkingAccount;
    std::shared_ptr<platform::ui::View> dimmedBackground;
    std::shared_ptr<platform::ui::BarButtonItem> cancel, save;
    std::shared_ptr<platform::ui::NavigationBar> navBar;
  };
  void setOutlets(Outlets outlets);

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int numberOfSections(platform::ui::TableView&) override { return 1; }
  int numberOfRows(platform::ui::TableView&, int section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView&, int section) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  // Save: stores both fields, shows "Saved!" and closes a second later.
  void verifyAccount();
  // Cancel: closes storing nothing.
  void dismissView();
  // `text` over the form for two seconds, then dismissAlert().
  void showAlert(const std::string& text);
  // Closes the notice and the form.
  void dismissAlert();
  // Closes the notice.
  void dismissError();

  const std::shared_ptr<platform::ui::TextField>& usernameValue() const { return usernameValue_; }
  const std::shared_ptr<platform::ui::TextField>& passwordValue() const { return passwordValue_; }
  const std::shared_ptr<platform::ui::NavigationBar>& navBar() const { return navBar_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& cancel() const { return cancel_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& save() const { return save_; }
  const std::shared_ptr<platform::ui::ActivityIndicator>& checkingAccount() const { return checkingAccount_; }
  const std::shared_ptr<platform::ui::View>& dimmedBackground() const { return dimmedBackground_; }

 private:
  // `text` over the form, closed with the form after `seconds`.
  void showNoticeThenClose(const std::string& text, double seconds);

  std::shared_ptr<platform::ui::TableViewCell> loginCell_;
  std::shared_ptr<platform::ui::TableViewCell> passwordCell_;
  std::shared_ptr<platform::ui::TextField> usernameValue_;
  std::shared_ptr<platform::ui::TextField> passwordValue_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::ActivityIndicator> checkingAccount_;
  std::shared_ptr<platform::ui::View> dimmedBackground_;
  std::shared_ptr<platform::ui::BarButtonItem> cancel_;
  std::shared_ptr<platform::ui::BarButtonItem> save_;
  std::shared_ptr<platform::ui::NavigationBar> navBar_;
};

}  // namespace veltrin
