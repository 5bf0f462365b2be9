#pragma once
// A pushed list of the search results for one term (a tag from a tweet, "@name" from a profile): 40 a
// page with a "Load More" row while the service offers more, a small pull-to-refresh header, and a
// toolbar button that saves the term or removes it again, keeping the shell's saved searches in step.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/search/SearchItemMini.h"
#include "Classes/search/SearchPaging.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class SearchResultsViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::NavigationControllerDelegate,
                                    public platform::ui::SearchBarDelegate {
 public:
  static constexpr double kPullThreshold = -65;
  static constexpr double kLoadingInset = 60;
  static constexpr double kLoadMoreHeight = 57;
  static constexpr double kExternalSearchDelay = 0.4;

  static void registerInterfaceFile();
  static std::shared_ptr<SearchResultsViewController> initWithTerm(const std::string& term);
  static std::shared_ptr<SearchResultsViewController> initWithSavedTerm(const std::string& term, std::int64_t savedID);
  SearchResultsViewController();
  ~SearchResultsViewController() override;
  void buildInterface();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void performRotationActions();
  void performSecond();
  void dismissView();
  // The toolbar as the navigation controller shows it: a flexible space and the save button.
  void navigationControllerWillShow();
  // As a navigation controller's delegate: both bars shown and, in the dark look, tinted; the toolbar's items.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
  // A composer for a new tweet, as a page sheet over the navigation controller.
  void composeMessage();
  // A new term: not saved, searched 0.4 s later (resignRes).
  void externalSearch(const std::string& term);
  void resignRes();
  void setSearchTerm(const std::string& term) { searchTerm = term; }
  // A search bar of the layout, when it has one: its text searched; cancel empties the list.
  void searchButtonClicked(platform::ui::SearchBar& bar) override;
  void cancelButtonClicked(platform::ui::SearchBar& bar) override;

  void doRefresh();
  void doSearchWithTerm(const std::string& term);
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void saveUnsaveSearch();
  void didChangeSaveState(TwitterClient& client, TwitterClient::Result result);
  void dismissError();
  static std::string getPostedTime(std::string_view time);

  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView&) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;
  void dataSourceDidFinishLoadingNewData();

  std::vector<std::shared_ptr<SearchItemMini>> filteredList;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::Toolbar> toolB;
  std::shared_ptr<platform::ui::BarButtonItem> saveButton;
  std::optional<platform::ui::IndexPath> ip;
  int midVis = 0;
  bool scrollToCellNotSet = false;
  std::string searchTerm;
  std::shared_ptr<TwitterClient> twitterClient;
  SearchPaging paging;
  bool hasMore = false;
  bool isSaved = false;
  std::int64_t termID = 0;
  std::shared_ptr<PullRefreshNoTime> PullRefreshNoTimeView;
  bool _reloading = false;
  bool isReloading() const { return _reloading; }
  std::shared_ptr<platform::foundation::Timer> refreshTimer, errorTimer, externalSearchTimer;
  // A search bar of the layout; none in this screen's own.
  std::shared_ptr<platform::ui::SearchBar> searchBar;

 private:
  std::shared_ptr<SearchResultsViewController> self() { return sharedAs<SearchResultsViewController>(); }
  // A result's row height by the rule of the row that draws it, worked out once per result and kept
  // while the table's width and the rows' text font stay.
  double rowHeight(const SearchItemMini& item, double tableWidth);
  void sendFirstPage(const std::string& term);
  void cancelRequest();

  struct RowHeights {
    double width = -1, fontSize = -1;
    std::unordered_map<std::uint64_t, float> byID;
  };
  RowHeights rowHeights_;
};

}  // namespace veltrin
