#pragma once
// The accounts screen: lists the signed-in accounts, switches the active one (its stored data read on a
// thread of its own and swapped in on the main thread), removes accounts with their cached data, refreshes
// their profiles and adds accounts through the sign-in sheet. With no account stored it opens the sheet by
// itself each time it shows.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/shell/OAuth.h"
#include "Classes/shell/ShellScreen.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class AccountsViewController : public ShellScreen,
                               public platform::ui::NavigationControllerDelegate,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public TwitterLoginPopupDelegate,
                               public TwitterLoginUiFeedback,
                               public VeltrinHDAppDelegate::SignInCallbackReceiver {
 public:
  static constexpr double kRowHeight = 140;
  static constexpr double kNoticeCloseDelay = 0.2;
  static constexpr const char* kLoadingNotice = "Loading Account";
  static constexpr const char* kAccountsLabelText = "Accounts";
  static constexpr const char* kFooterText = "Tap on the Account you wish to activate.";
  static constexpr const char* kNoticeTitle = "Notice";
  static constexpr const char* kSignAgainMessage =
      "Twitter has recently changed the way third party clients access Direct Messages. Due to this, you will "
      "have to sign in to each of your accounts once again. \nSorry for the inconvenience.";
  // Row subview tags.
  static constexpr int kNameTag = 1;
  static constexpr int kScreenNameTag = 2;
  static constexpr int kBioTag = 67;
  static constexpr int kFollowingTag = 57;
  static constexpr int kFollowersTag = 58;
  static constexpr int kUpdatesTag = 60;
  static constexpr int kFavoritesTag = 62;
  // A row's avatar view is tagged with this plus its row.
  static constexpr int kAvatarTagBase = 200;
  static constexpr int kFooterLines = 8;

  // `makeExchange` makes the stop switch of each exchange its sign-in sheets start (a plain one when empty).
  explicit AccountsViewController(OAuthExchange::Maker makeExchange = {});
  ~AccountsViewController() override;

  // What the interface file "Accounts" builds and connects.
  struct Outlets {
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::Toolbar> toolBar;
    std::shared_ptr<platform::ui::BarButtonItem> editButton;
    std::shared_ptr<platform::ui::BarButtonItem> refreshButton;
    std::shared_ptr<platform::ui::BarButtonItem> addButton;
    std::shared_ptr<platform::ui::BarButtonItem> doneButton;
    std::shared_ptr<platform::ui::Label> accountsLabel;
  };
  void setOutlets(Outlets outlets);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void addAccount();
  void presentLoginWithFlowType(int flowType, const std::string& targetUserName);
  void handleOAuthVerifier(const std::string& token, const std::string& verifier) override;
  void twitterLoginPopupDidCancel(TwitterLoginPopup& sheet) override;
  void twitterLoginPopupDidAuthorize(TwitterLoginPopup& sheet) override;
  void authorizationRequestDidSucceed(TwitterLoginPopup& sheet) override;
  void reloadTable() override;
  void setNeedsReloading() override { needsReloading_ = true; }
  void dismissView();
  void refreshAccounts();
  void accountInfoReceived(TwitterClient& request, TwitterClient::Result reply);
  void startOrStopEditing();
  // The background body of a switch to the account `name`: its stored data read on a thread of its own and
  // swapped in on the main thread, which then ends the switch with enableUI (the screen stays) or
  // enableUI2 (the screen closes).
  void switchingAccount(const std::string& name);
  void switchingAccount2(const std::string& name);
  void enableUI();
  void enableUI2();
  // An avatar from the image cache drawn into the rounded 72 × 72 square rows show.
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);

  int numberOfSections(platform::ui::TableView&) override { return 1; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;
  bool canMoveRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return false; }
  void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCell::EditingStyle,
                          const platform::ui::IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  std::optional<double> heightForFooter(platform::ui::TableView&, int) override { return 0.0; }
  void didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath&) override;

  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::Toolbar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& editButton() const { return editButton_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& refreshButton() const { return refreshButton_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& doneButton() const { return doneButton_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& addButton() const { return addButton_; }
  const std::shared_ptr<platform::ui::Label>& accountsLabel() const { return accountsLabel_; }
  const std::shared_ptr<TwitterLoginPopup>& loginPopup() const { return loginPopup_; }
  const std::shared_ptr<OAuth>& oAuth() const { return oAuth_; }
  bool isSwitching() const { return switching_; }

 private:
  // The main-thread half of a switch to account `index`; the stored data loads on a thread of its own.
  void beginSwitch(int index, bool setSavedAccount, bool dismissWhenDone);
  void loadAccountOffMainThread(const std::string& name, bool dismissWhenDone);
  void close();
  void applyTheme();

  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::Toolbar> toolBar_;
  std::shared_ptr<platform::ui::BarButtonItem> editButton_;
  std::shared_ptr<platform::ui::BarButtonItem> refreshButton_;
  std::shared_ptr<platform::ui::BarButtonItem> doneButton_;
  std::shared_ptr<platform::ui::BarButtonItem> addButton_;
  std::shared_ptr<platform::ui::Label> accountsLabel_;
  bool needsReloading_ = false;
  int lastVisited_ = -1;
  std::shared_ptr<OAuth> oAuth_;
  OAuthExchange::Maker makeExchange_;
  std::shared_ptr<TwitterLoginPopup> loginPopup_;
  bool switching_ = false;
};

}  // namespace veltrin
