#pragma once
// What a search display controller asks and tells its delegate; every method is optional.
#include <string>

namespace platform::ui {

class SearchDisplayController;
class TableView;

class SearchDisplayDelegate {
 public:
  virtual ~SearchDisplayDelegate() = default;

  // The search starts and ends; the did-events come when the animation has run.
  virtual void willBeginSearch(SearchDisplayController&) {}
  virtual void didBeginSearch(SearchDisplayController&) {}
  virtual void willEndSearch(SearchDisplayController&) {}
  virtual void didEndSearch(SearchDisplayController&) {}

  // The results table was made (on first use), and it comes on and goes off screen.
  virtual void didLoadSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void willShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void didShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void willHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
  virtual void didHideSearchResultsTableView(SearchDisplayController&, TableView&) {}

  // Asked after each change of the text or the scope while the search is on; yes reloads the results.
  virtual bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string& /*text*/) {
    return true;
  }
  virtual bool shouldReloadTableForSearchScope(SearchDisplayController&, int /*scope*/) { return true; }
};

}  // namespace platform::ui
