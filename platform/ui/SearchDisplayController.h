#pragma once
// Runs a search over a screen (the contents controller): it owns the search bar and a results table.
// A person starting to edit the bar (or setActive from code) begins the search: the bar shows its cancel
// button (and its scope bar when it has scopes), a navigation bar above the screen moves away, and the
// contents are dimmed. While the bar has text the results table covers the contents below the bar; after
// every change of the text or the scope the delegate is asked whether the results should reload. The
// cancel button, or a tap on the dimmed contents, ends the search: the bar is emptied (without a change
// notice) and gives up the keyboard, and the screen is as it was.
//
// The bar tells this controller of its events whoever the bar's delegate is, after that delegate.
#include <memory>
#include <string>

#include "platform/ui/GraphicsTypes.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayDelegate.h"

namespace platform::ui {

class Control;
class SearchBar;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class View;
class ViewController;

class SearchDisplayController : public std::enable_shared_from_this<SearchDisplayController>,
                                private SearchBarDelegate {
 public:
  // How long the bar and the contents take to change when the search begins or ends animated.
  static constexpr double kAnimationDuration = 0.3;

  // The contents controller is not retained.
  static std::shared_ptr<SearchDisplayController> create(std::shared_ptr<SearchBar> searchBar,
                                                         std::weak_ptr<ViewController> contentsController);
  ~SearchDisplayController() override;
  SearchDisplayController(const SearchDisplayController&) = delete;
  SearchDisplayController& operator=(const SearchDisplayController&) = delete;

  SearchDisplayDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
  std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }

  bool isActive() const { return active_; }
  // Begins or ends the search; the will-events come at once, the did-events after the animation.
  void setActive(bool active, bool animated = false);

  // The results table, made on first use.
  std::shared_ptr<TableView> searchResultsTableView();
  bool isSearchResultsTableViewLoaded() const { return resultsTable_ != nullptr; }
  // The results table is on screen: the search is on and the bar has text.
  bool isShowingSearchResults() const { return showingResults_; }
  TableViewDataSource* searchResultsDataSource() const { return resultsDataSource_.lock().get(); }
  void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  TableViewDelegate* searchResultsDelegate() const { return resultsDelegate_.lock().get(); }
  void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // The layer over the contents while the search is on without text (null before the first search);
  // a tap on it ends the search.
  const std::shared_ptr<Control>& dimmingView() const { return dimmingView_; }

 private:
  SearchDisplayController(std::shared_ptr<SearchBar> searchBar, std::weak_ptr<ViewController> contentsController);

  // The bar's events.
  void searchBarTextDidBeginEditing(SearchBar&) override;
  void textDidChange(SearchBar&, const std::string& text) override;
  void cancelButtonClicked(SearchBar&) override;
  void selectedScopeButtonIndexDidChange(SearchBar&, int index) override;

  void beginSearch(bool animated);
  void endSearch(bool animated);
  // Tells the delegate that the search began or ended, after the animation when there is one.
  void finishTransition(bool began, bool animated);
  // Shows the results table or the dimming layer as the state and the bar's text ask.
  void updateCovering();
  void showResults();
  void hideResults();
  void showDimming();
  View* contentsView() const;
  // The part of the contents view below the bar, which the results table and the dimming layer cover.
  Rect coveredFrame(const View& contentsView) const;
  std::shared_ptr<SearchDisplayDelegate> delegateRef() const { return delegate_.lock(); }

  std::shared_ptr<SearchBar> searchBar_;
  std::weak_ptr<ViewController> contents_;
  std::weak_ptr<SearchDisplayDelegate> delegate_;
  std::shared_ptr<TableView> resultsTable_;
  std::weak_ptr<TableViewDataSource> resultsDataSource_;
  std::weak_ptr<TableViewDelegate> resultsDelegate_;
  std::shared_ptr<Control> dimmingView_;
  bool active_ = false;
  bool showingResults_ = false;
  bool shownScopeBar_ = false;     // the scope bar was shown for this search
  bool hidNavigationBar_ = false;  // the navigation bar was moved away for this search
};

}  // namespace platform::ui
