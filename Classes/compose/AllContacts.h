#pragma once
// The composer's friends picker: the active account's stored friends in one section per first
// character with an index, a search over them, and the friends list fetched from the service page by
// page behind a cursor kept in the settings, so a picker closed mid-way resumes where it stopped. A pull
// walks the list again from the first page. A touched friend goes to the delegate as "@name"; "Random
// #FF" hands it a Follow Friday line. The new-message picker derives from it and changes its bar
// buttons, the search bar's tint and the pick.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/store/UserAccount.h"
#include "Classes/timeline/ContactIconDownloader.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class AlertView;
class Popover;
class SearchBar;
class SearchDisplayController;
class TableView;
}  // namespace platform::ui

namespace veltrin {

class PullRefreshNoTime;

// The composer: the picked text goes in at its remembered cursor.
class AllContactsDelegate {
 public:
  virtual ~AllContactsDelegate() = default;
  virtual void updateTextWithString(const std::optional<std::string>& text) = 0;
};

class AllContacts : public platform::ui::ViewController,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate,
                    public ContactIconDownloaderDelegate,
                    public platform::ui::SearchBarDelegate,
                    public platform::ui::SearchDisplayDelegate,
                    public platform::ui::NavigationControllerDelegate,
                    public platform::ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "AllContacts";
  static constexpr const char* kCellIdentifier = "StatusCell";
  static constexpr double kRowHeight = 58;
  static constexpr double kPullThreshold = -65;
  static constexpr double kLoadingInset = 60;
  static constexpr double kLoadingInsetSeconds = 0.3;
  static constexpr double kIdleInsetSeconds = 0.2;

  static std::shared_ptr<AllContacts> initWithDelegate(std::weak_ptr<AllContactsDelegate> delegate);
  AllContacts();
  ~AllContacts() override;

  // The settings key of the active account's paging cursor.
  static std::string cursorKey(const std::string& screenName);
  // The section of a screen name: its first character, upper-cased.
  static std::string sectionKey(const std::string& screenName);
  // The interface file's views: the table under a search bar with its search display controller.
  void buildInterface();

  // --- Screen
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                 platform::ui::ViewController& screen, bool animated) override;
  // "Random #FF": a Follow Friday line of random stored friends.
  void genFF();
  // Nothing here; the new-message picker's Cancel button closes it.
  virtual void dismissView() {}

  // --- Paging
  void getNextFriends();
  void friendsDidReceive(TwitterClient& client, TwitterClient::Result result);
  void dataSourceDidFinishLoadingNewData();

  // --- Table
  int numberOfSections(platform::ui::TableView& table) override;
  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView& table, int section) override;
  std::vector<std::string> sectionIndexTitles(platform::ui::TableView& table) override;
  int sectionForSectionIndexTitle(platform::ui::TableView& table, const std::string& title, int index) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

  // --- Avatars
  void startIconDownload(const std::shared_ptr<UserAccount>& contact, const platform::ui::IndexPath& indexPath);
  void loadImagesForOnscreenRows();
  void appImageDidLoad(const platform::ui::IndexPath& indexPath) override;

  // --- Search
  bool shouldReloadTableForSearchString(platform::ui::SearchDisplayController& controller,
                                        const std::string& text) override;
  void searchBarTextDidEndEditing(platform::ui::SearchBar& bar) override;
  void textDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void cancelButtonClicked(platform::ui::SearchBar& bar) override;

  // --- Pull to refresh
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

  // --- State, for the composer and tests
  const std::weak_ptr<AllContactsDelegate>& theDelegate() const { return theDelegate_; }
  void setTheDelegate(std::weak_ptr<AllContactsDelegate> delegate) { theDelegate_ = std::move(delegate); }
  std::int64_t nextCurser() const { return nextCurser_; }
  bool isReloading() const { return reloading_; }
  void setReloading(bool reloading) { reloading_ = reloading; }
  bool inSearch() const { return inSearch_; }
  bool isFetching() const { return twitterClient_ != nullptr; }
  const std::vector<std::string>& sortedKeys() const { return sortedKeys_; }
  const std::map<std::string, std::vector<std::shared_ptr<UserAccount>>>& letterArrays() const {
    return letterArrays_;
  }
  const std::vector<std::shared_ptr<UserAccount>>& searchResult() const { return searchResult_; }
  const std::map<platform::ui::IndexPath, std::shared_ptr<ContactIconDownloader>>& imageDownloadsInProgress() const {
    return imageDownloadsInProgress_;
  }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<platform::ui::SearchDisplayController>& searchController() const { return searchController_; }
  const std::shared_ptr<PullRefreshNoTime>& pullHeader() const { return PullRefreshNoTimeView_; }
  const std::shared_ptr<platform::ui::AlertView>& loadingAlert() const { return loadingAlert_; }
  // The alert shown while the picker loads goes over the popover that holds the picker and answers its
  // own taps, so one OK closes it (the popover would otherwise take the tap as one outside it).
  void keepLoadingAlertAbove(platform::ui::Popover& popover);

 protected:
  explicit AllContacts(const std::string& interfaceFile);

  // What the new-message picker changes: the bar buttons, the search bar's tint and the navigation bar's.
  virtual void setUpBarButtons();
  virtual void tintSearchBar();
  virtual bool tintsNavigationBar() const { return true; }

  // The friend of a row of the table that asks: the search results in search mode, else the section's.
  std::shared_ptr<UserAccount> contactAt(const platform::ui::IndexPath& indexPath) const;
  void colourTable(platform::ui::TableView& table) const;

 private:
  std::shared_ptr<AllContacts> self();
  void endPaging();
  void addFriends(const platform::foundation::Array& users);
  void sortKeys();

  std::map<platform::ui::IndexPath, std::shared_ptr<ContactIconDownloader>> imageDownloadsInProgress_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<TwitterClient> twitterClient_;
  std::int64_t nextCurser_ = -1;
  std::weak_ptr<AllContactsDelegate> theDelegate_;
  std::map<std::string, std::vector<std::shared_ptr<UserAccount>>> letterArrays_;
  std::vector<std::string> sortedKeys_;
  std::vector<std::shared_ptr<UserAccount>> searchResult_;
  bool inSearch_ = false;
  std::shared_ptr<PullRefreshNoTime> PullRefreshNoTimeView_;
  bool reloading_ = false;
  std::shared_ptr<platform::ui::SearchBar> searchBar_;
  std::shared_ptr<platform::ui::SearchDisplayController> searchController_;
  std::shared_ptr<platform::ui::AlertView> loadingAlert_;
};

}  // namespace veltrin
