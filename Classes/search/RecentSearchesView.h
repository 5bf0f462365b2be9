#pragma once
// The "Recent Searches" picker: the stored recent searches, filtered as the user types (ignoring case and
// diacritics), a row that searches the typed text, and "Clear Recents". A choice goes to the delegate.
#include <memory>
#include <string>
#include <vector>

#include "Classes/search/SearchPickerDelegate.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/SearchDisplayDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class RecentSearchesView : public platform::ui::ViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public platform::ui::SearchBarDelegate,
                           public platform::ui::SearchDisplayDelegate {
 public:
  static constexpr double kRowHeight = 57;

  static void registerInterfaceFile();
  static std::shared_ptr<RecentSearchesView> initWithDelegate(std::weak_ptr<SearchPickerDelegate> delegate);
  RecentSearchesView();
  void buildInterface();

  void viewDidLoad() override;
  void clearRecentSearches();
  void filterContentForSearchText(const std::string& text);
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  bool shouldReloadTableForSearchString(platform::ui::SearchDisplayController&, const std::string& text) override;
  void searchButtonClicked(platform::ui::SearchBar& bar) override;

  std::vector<std::string> filteredList;
  std::vector<std::string> recentSearches;
  // recentSearches folded once, for the filter.
  std::vector<std::string> foldedSearches;
  std::shared_ptr<platform::ui::SearchBar> sBar;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::SearchDisplayController> searchDisplay;
  bool isSearch = false;

 private:
  // Adds the typed text to the store (once) and searches it.
  void searchTypedText(const std::string& text);
  bool isResultsTable(const platform::ui::TableView& table) const;
  std::weak_ptr<SearchPickerDelegate> theDelegate;
};

}  // namespace veltrin
