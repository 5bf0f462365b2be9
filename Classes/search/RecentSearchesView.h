#pragma once
// The "Recent Searches" picker: the stored recent searches, filtered as the user types (ignoring case and
// diacritics), a row that searches the typed text, and "Clear Recents". A choice goes to the delegate.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/search/SearchPickerDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationControllerDelegate.h"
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
                           public platform::ui::SearchDisplayDelegate,
                           public platform::ui::NavigationControllerDelegate {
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
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  // Both tables hidden while turning; the results table's middle row remembered when asked for.
  void performRotationActions();
  // The results table reloaded at the remembered row, both tables shown again.
  void performSecond();
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override;
  // As a navigation controller's delegate: its own navigation bar hidden, the given controller's toolbar
  // hidden, both bars tinted in the dark look. The picker keeps its bar, so nothing installs it.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
  static constexpr double kImageSide = 48;
  // A new 48×48 picture of the image drawn at its own size, clipped to corners of radius 3.
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);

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
  std::optional<platform::ui::IndexPath> ip;
  int midVis = 0;
  bool scrollToCellNotSet = false;

 private:
  // Adds the typed text to the store (once) and searches it; a blank text does neither.
  void searchTypedText(const std::string& text);
  bool isResultsTable(const platform::ui::TableView& table) const;
  std::weak_ptr<SearchPickerDelegate> theDelegate;
};

}  // namespace veltrin
