#pragma once
// The composer's hashtag picker: the recent searches, filtered as the user types (ignoring case and
// accents), handed to the composer as a hashtag. A typed term chosen is remembered with the searches.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class SearchBar;
class SearchDisplayController;
class TableView;
}  // namespace platform::ui

namespace veltrin {

class ComposeView;

class AttachRecentSearchViewController : public platform::ui::ViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate,
                                         public platform::ui::SearchBarDelegate,
                                         public platform::ui::SearchDisplayDelegate,
                                         public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr const char* kRecentSearchesKey = "recentsearches";
  static constexpr double kRowHeight = 57;

  static std::shared_ptr<AttachRecentSearchViewController> initWithDelegate(std::weak_ptr<ComposeView> composer);
  AttachRecentSearchViewController();

  void loadView() override;
  void viewDidLoad() override;
  // Inside a navigation controller whose delegate it is, neither bar shows; the dark look tints both.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;

  // The recent searches holding the text, in stored order.
  void filterContentForSearchText(const std::string& text);
  // The typed-text row of the results: remembered when new, then "#" and the text to the composer.
  void chooseTypedText(const std::string& text);
  // A stored search: as it is when it starts with "#", else with "#" before it.
  void chooseRecentSearch(const std::string& term);
  // Whether `text` holds `part`, ignoring case and accents.
  static bool containsIgnoringCaseAndAccents(const std::string& text, const std::string& part);

  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void cancelButtonClicked(platform::ui::SearchBar&) override;
  // While text is typed the results table shows "#" and the text first, then the matching searches.
  bool shouldReloadTableForSearchString(platform::ui::SearchDisplayController&, const std::string& text) override;
  void didLoadSearchResultsTableView(platform::ui::SearchDisplayController&, platform::ui::TableView& table) override;

  // Rotation hides both tables and shows them again after it; a memory warning gives back unheld images.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override;

  const std::vector<std::string>& recentSearches() const { return recentSearches_; }
  const std::vector<std::string>& filteredList() const { return filteredList_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return sBar_; }
  const std::shared_ptr<platform::ui::SearchDisplayController>& searchController() const { return searchController_; }

 private:
  void hand(const std::optional<std::string>& hashtag);
  bool isResults(const platform::ui::TableView& table) const;
  void colourTable(platform::ui::TableView& table) const;

  std::weak_ptr<ComposeView> theDelegate_;
  std::vector<std::string> recentSearches_;
  std::vector<std::string> filteredList_;
  std::shared_ptr<platform::ui::SearchBar> sBar_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::SearchDisplayController> searchController_;
};

}  // namespace veltrin
