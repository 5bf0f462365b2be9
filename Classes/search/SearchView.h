#pragma once
// The search tab: the timeline screen over search results. A term from the bar, a tag link or a picker
// runs a query of 40 results a page with server-driven paging through a "Load More" row; a pull runs it
// again. The toolbar opens the recent, saved and trend pickers, saves the term, finds a user and starts
// a tweet with the term. Results live only here, never in the cache.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchCell.h"
#include "Classes/search/SearchIconDownloader.h"
#include "Classes/search/SearchPaging.h"
#include "Classes/search/SearchPickerDelegate.h"
#include "Classes/store/SearchItem.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "Classes/timeline/SearchStatusPane.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/views/EmptyListWord.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopoverDelegate.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin {

class SearchView : public TimeLineView,
                   public SearchIconDownloaderDelegate,
                   public SearchCellDelegate,
                   public SearchPickerDelegate {
  // The search bar's and the result page's delegate interfaces come with the timeline template.
 public:
  using SearchList = std::vector<std::shared_ptr<SearchItem>>;

  static constexpr double kPullThreshold = -90;
  static constexpr double kLoadingInset = 85;
  static constexpr int kResultsPerPage = 40;
  static constexpr double kLoadMoreHeight = 60;

  // Registers the interface file "SearchView".
  static void registerInterfaceFile();
  static std::shared_ptr<SearchView> create();
  SearchView();
  ~SearchView() override;
  void buildInterface();
  void loadView() override;

  // --- entry from other screens, the pickers and the shell
  // Searches the term (percent escapes decoded, the blanks around its words left out); a blank one searches
  // nothing and leaves the screen as it is.
  void updateSearch(const std::string& term) override;
  // Forgets the saved searches, the results and the pane's result; the term stays.
  void changeAccounts() override;
  void reloadTable();

  // --- the query
  void doRefresh() override;
  void doSearchWithTerm(const std::string& term);
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void saveSearch();
  void didChangeSaveState(TwitterClient& client, TwitterClient::Result result);
  void findUser();
  void fetchUserInfo(const std::string& screenName);
  void userInfoFetched(TwitterClient& client, TwitterClient::Result result);
  void newTweet();
  void dismissError();
  // The form body of a first page: "q=<term encoded>&rpp=40".
  static std::string firstPageBody(const std::string& term);

  // --- pickers
  void showSavedSearches();
  void showRecentsView();
  void showTrends();

  // --- table
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void doascroll(const IndexPath& indexPath);

  // --- pane
  void showSearchTweet(const std::shared_ptr<SearchItem>& item, bool slide);
  void hideTopView() override;
  void goToPreviousTweet();
  void goToNextTweet();
  // The page the pane shows for a result: its page, with a map link when it names a place.
  static std::string paneHTML(SearchItem& item);
  // The pane's link router: "hash://" searches here; the rest is the search pane's.
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest&, int, bool) override;

  // --- the search pane's actions, carried out by the pane on the shown result or a row's result
  void replyToTweet();
  void toggleFave();
  void retweet();
  void dmTweet();
  void emailTweet();
  void translateTweet();
  void normalReplyWithStatus(const std::shared_ptr<SearchItem>& result) override;
  void replyAllWithStatus(const std::shared_ptr<SearchItem>& result) override;
  void dmTweetWithStatus(const std::shared_ptr<SearchItem>& result) override;
  void retweetQuoteWithStatus(const std::shared_ptr<SearchItem>& result) override;
  void retweetNormalWithStatus(const std::shared_ptr<SearchItem>& result) override;
  void emailTweetWithStatus(const std::shared_ptr<SearchItem>& result) override;
  void translateTweet2(const std::shared_ptr<SearchItem>& result) override;
  void showMyProfile(const std::shared_ptr<UserAccount>& account) override;
  void showProfile(const std::string& screenName) override;
  using TimeLineView::showProfile;
  using TimeLineView::showMyProfile;

  // --- scrolling, pull and avatars
  void scrollViewDidScroll(platform::ui::ScrollView&) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override {}
  void dataSourceDidFinishLoadingNewData() override;
  void startIconDownload(const std::shared_ptr<SearchItem>& item, const IndexPath& indexPath);
  void loadImagesForOnscreenRows();
  void appImageDidLoad(const IndexPath& indexPath) override;
  void appImageDidLoadRT(const IndexPath&) override {}

  // --- search bar
  void searchButtonClicked(platform::ui::SearchBar& bar) override;
  bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override { return true; }
  // The search bar holds the term, not a filter: editing it changes nothing until a search.
  void searchBarTextDidBeginEditing(platform::ui::SearchBar&) override {}
  void searchBarTextDidEndEditing(platform::ui::SearchBar&) override {}
  void textDidChange(platform::ui::SearchBar&, const std::string&) override {}
  void cancelButtonClicked(platform::ui::SearchBar&) override {}

  // --- life, look and rotation
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void setTheme() override;
  void performSecond();
  // The pane's page keeps the pane as its delegate: a selection of the tab changes nothing.
  void handleTabBarAction() override {}
  void startLoading() override {}
  void autoRefresh() override {}
  // Drops the results and the views; the next load starts with an empty list.
  void viewDidUnload() override;

  // --- outlets (the pane's views, its buttons and the picker popover are the template's members)
  std::shared_ptr<platform::ui::Toolbar> toolBar;
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  std::shared_ptr<platform::ui::BarButtonItem> bookmarkButton, saveButton, recentSearches, findUserButton, trendsButton,
      composeButton;
  std::shared_ptr<platform::ui::Button> b1, b2, b3, b4, b5;
  std::shared_ptr<PlainPull> PullRefreshNoTimeView;
  // Over the empty list after a failed search, saying so until the service answers a search of the tab again.
  std::shared_ptr<EmptyListWord> failureWord;

  // --- state (public for the shell's adapter and for tests)
  // The template's list, active status and avatar loads hold statuses; the tab's hold search results.
  std::map<IndexPath, std::shared_ptr<SearchIconDownloader>> resultIconDownloads;
  SearchList searchResults;
  std::shared_ptr<SearchItem> activeResult;
  std::vector<std::string> recentSearchesArray;
  bool hasMore = false;
  std::optional<std::string> searchTerm;
  // The members of the last reply: only next_page is read again.
  SearchPaging paging;
  bool showingTrends = false, showingSaved = false, showingRecents = false;
  std::shared_ptr<platform::ui::AlertView> alert;
  std::shared_ptr<platform::foundation::Timer> errorTimer;
  // The result pane: its actions, sheets, link routing, mail and translation. It shares the screen's one
  // request with the searches, so neither starts while the other is in flight.
  std::shared_ptr<SearchStatusPane> pane;

 protected:
  // The pane's sheet and photo viewer close with the screen's own (a turn, the toolbar).
  void closeSheet() override;
  void closePopover() override;
  // A failed search's notice is timed too.
  void closeTimedNotice() override;

 private:
  std::shared_ptr<SearchView> searchSelf() { return std::static_pointer_cast<SearchView>(shared_from_this()); }
  SearchAppServices* searchApp() const { return SearchAppServices::getDelegate(); }
  void dismissPopover();
  void buildPane();
  bool requestInFlight() const { return twitterClient || (pane && pane->twitterClient); }
  void startRequest(std::shared_ptr<TwitterClient> client);
  void endRequest();
  void dropResults();
  void sendFirstPage(const std::string& term);
  void resetPull();
  void showPicker(bool& flag, const std::shared_ptr<platform::ui::ViewController>& picker,
                  const std::shared_ptr<platform::ui::BarButtonItem>& from);
  void showAlert(const std::string& title, const std::string& message);
  void buildSidePanel();
  void themeSidePanel(bool light);
};

}  // namespace veltrin
