/*
 * Runs two tables through one data source: the picker's own list of all recent searches, and the
 * results table of the search display controller, which shows the matches while the user types.
 * Typing refills filteredList before the results table reloads, and a tapped row or the search
 * button ends in the delegate's updateSearch. recentSearches and foldedSearches have to change
 * together, because the filter pairs them by index. A rotation is handled in two halves,
 * performRotationActions before the turn and performSecond after it.
 */
#include "Classes/search/RecentSearchesView.h"

#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/SearchAppServices.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/store/TweetTextLayout.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

namespace ui = platform::ui;

void RecentSearchesView::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<RecentSearchesView>("RecentSearchesView");
}

std::shared_ptr<RecentSearchesView> RecentSearchesView::initWithDelegate(std::weak_ptr<SearchPickerDelegate> delegate) {
  // The constructor passes this name to ViewController, so the builder is registered before an
  // instance is made; the test keeps later pickers from registering it again.
  if (!ui::InterfaceFile::exists("RecentSearchesView")) registerInterfaceFile();
  auto picker = std::make_shared<RecentSearchesView>();
  picker->theDelegate = std::move(delegate);
  return picker;
}

RecentSearchesView::RecentSearchesView() : ViewController("RecentSearchesView") {}

void RecentSearchesView::buildInterface() {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 524));
  sBar = std::make_shared<ui::SearchBar>(ui::Rect(0, 0, 320, 44));
  sBar->setIsolateFinder(&TweetTextLayout::isolatedStretches);  // as the rows read a tag, name or link
  // Starts where the 44-high bar ends and takes the rest of the root: 44 + 480 = 524.
  tableView = std::make_shared<ui::TableView>(ui::Rect(0, 44, 320, 480));
  // The popover's navigation bar takes its share of the picker's height: the list gives it up.
  sBar->setAutoresizingMask(ui::View::FlexibleWidth);
  tableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(tableView);
  root->addSubview(sBar);
  setView(root);
  auto self = sharedAs<RecentSearchesView>();
  // Weak pointers here and below, since the picker owns these objects and strong ones back to it
  // would form a cycle.
  tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  searchDisplay = ui::SearchDisplayController::create(sBar, std::weak_ptr<ui::ViewController>(self));
  searchDisplay->setDelegate(std::weak_ptr<ui::SearchDisplayDelegate>(self));
  searchDisplay->setSearchResultsDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  searchDisplay->setSearchResultsDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

void RecentSearchesView::viewDidLoad() {
  setTitle("Recent Searches");
  filteredList.clear();
  recentSearches = RecentSearchesStore::load();
  foldedSearches = RecentSearchesStore::folded(recentSearches);
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  sBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(sharedAs<RecentSearchesView>()));
  isSearch = false;
  auto clear = ui::BarButtonItem::withTitle("Clear Recents", ui::BarButtonItem::Style::Bordered);
  std::weak_ptr<RecentSearchesView> weak = sharedAs<RecentSearchesView>();
  // The button hangs on the picker's own navigation item, so capturing a strong pointer would keep
  // the picker alive through itself.
  clear->setAction(std::weak_ptr<void>(weak.lock()), [weak](ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->clearRecentSearches();
  });
  navigationItem()->setRightBarButtonItem(clear);
}

void RecentSearchesView::clearRecentSearches() {
  // False means the key is absent. viewDidLoad's load has stored at least an empty list by then,
  // so this happens when the key was removed since.
  if (!RecentSearchesStore::clear()) return;
  recentSearches.clear();
  foldedSearches.clear();
  if (tableView) tableView->reloadData();
}

void RecentSearchesView::filterContentForSearchText(const std::string& text) {
  filteredList = RecentSearchesStore::filter(recentSearches, foldedSearches, text);
}

bool RecentSearchesView::shouldReloadTableForSearchString(ui::SearchDisplayController&, const std::string& text) {
  filterContentForSearchText(text);
  // True makes the results table reload, so the filter has to run before the return.
  return true;
}

bool RecentSearchesView::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto* app = TimelineAppServices::getDelegate();
  return !app || app->rotateMode() != 1 || orientation == 1;
}

// Goes by identity: any table other than the picker's own counts as the results table, and once
// tableView is reset that means any table at all.
bool RecentSearchesView::isResultsTable(const ui::TableView& table) const { return &table != tableView.get(); }

int RecentSearchesView::numberOfRows(ui::TableView& table, int) {
  if (!isResultsTable(table)) return static_cast<int>(recentSearches.size());
  // While there is typed text, one row for it stands ahead of the matches: "caf" with two matches
  // gives three rows, and an empty bar adds none.
  return static_cast<int>(filteredList.size()) + (sBar->text().empty() ? 0 : 1);
}

// didSelectRow repeats this mapping from rows to entries; a change to one has to be made in the
// other, or a tap searches something other than what the row shows.
std::shared_ptr<ui::TableViewCell> RecentSearchesView::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  const bool typedRow = isResultsTable(table) && indexPath.row == 0 && !sBar->text().empty();
  const std::string identifier = typedRow ? "cellid" : "recentSearchCell";
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, identifier);
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
  cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
  std::string text;
  if (!isResultsTable(table)) {
    text = recentSearches.at(static_cast<std::size_t>(indexPath.row));
  } else if (typedRow) {
    text = sBar->text();
  } else {
    // Steps over the typed row: with text in the bar, row 2 shows filteredList[1].
    const int match = indexPath.row - (sBar->text().empty() ? 0 : 1);
    text = filteredList.at(static_cast<std::size_t>(match));
  }
  cell->textLabel()->setText(text);
  return cell;
}

void RecentSearchesView::searchTypedText(const std::string& text) {
  if (RecentSearchesStore::isBlank(text)) return;
  // add reads the stored list afresh, so this also brings in entries that other writers have
  // stored since the picker loaded.
  recentSearches = RecentSearchesStore::add(text);
  foldedSearches = RecentSearchesStore::folded(recentSearches);
  // The delegate gets the text as typed, surrounding blanks included; trimming applies to the
  // stored entry.
  if (auto delegate = theDelegate.lock()) delegate->updateSearch(text);
}

void RecentSearchesView::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  isSearch = true;
  table.deselectRow(indexPath, true);
  auto delegate = theDelegate.lock();
  if (!isResultsTable(table)) {
    // The range test covers a tap on a row that the list no longer has, for example after it was
    // cleared.
    if (delegate && indexPath.row < static_cast<int>(recentSearches.size()))
      delegate->updateSearch(recentSearches[static_cast<std::size_t>(indexPath.row)]);
    return;
  }
  const std::string typed = sBar->text();
  if (!typed.empty() && indexPath.row == 0) {
    searchTypedText(typed);
    return;
  }
  const int match = indexPath.row - (typed.empty() ? 0 : 1);
  if (delegate && match >= 0 && match < static_cast<int>(filteredList.size()))
    delegate->updateSearch(filteredList[static_cast<std::size_t>(match)]);
}

void RecentSearchesView::searchButtonClicked(ui::SearchBar& bar) {
  isSearch = true;
  searchTypedText(bar.text());
}

// --- rotation, memory and the navigation controller

namespace {
void takeTableBackground(ui::View& view) {
  if (auto* search = SearchAppServices::getDelegate()) view.setBackgroundColor(search->tBackGround());
}
}  // namespace

void RecentSearchesView::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (auto* app = timelineShell()) {
    if (orientation == 1 || orientation == 2) app->setOrientationFlag(0);
    else if (orientation == 3 || orientation == 4) app->setOrientationFlag(1);
  }
  performRotationActions();
}

void RecentSearchesView::didRotateFromInterfaceOrientation(int) { performSecond(); }

void RecentSearchesView::performRotationActions() {
  // With both tables hidden the root view shows through, so it takes the table's colour first.
  takeTableBackground(*view());
  auto results = searchDisplay ? searchDisplay->searchResultsTableView() : nullptr;
  if (results) results->setHidden(true);
  if (tableView) tableView->setHidden(true);
  if (!results) return;
  auto visible = results->indexPathsForVisibleRows();
  // A row is remembered just for a turn that begins with scrollToCellNotSet set. performSecond
  // clears the flag, so a request lasts for one turn.
  if (visible.empty() || !scrollToCellNotSet) return;
  // Integer division: seven visible rows give index 3, the fourth and middle one.
  midVis = static_cast<int>(visible.size()) / 2;
  ip.reset();
  // When the first visible row is row 0 the table stands at its top, so ip stays empty and
  // performSecond does not scroll.
  if (visible.front().row != 0) ip = visible[static_cast<std::size_t>(midVis)];
}

void RecentSearchesView::performSecond() {
  auto results = searchDisplay ? searchDisplay->searchResultsTableView() : nullptr;
  if (results) {
    // Reloading and scrolling without animation happen while the table is still hidden, so the
    // jump is not seen.
    results->reloadData();
    // The reloaded table may be shorter than before the turn; a remembered row past its end is not
    // scrolled to.
    if (ip && ip->row < results->numberOfRowsInSection(0))
      results->scrollToRow(*ip, ui::TableView::ScrollPosition::Middle, false);
    results->setHidden(false);
  }
  scrollToCellNotSet = false;
  if (tableView) tableView->setHidden(false);
  takeTableBackground(*view());
}

void RecentSearchesView::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  if (auto* app = timelineShell()) UnheldImages::purge(app->imageStore());
}

void RecentSearchesView::viewDidUnload() {
  ViewController::viewDidUnload();
  // Gives up the picker's references to the old views. buildInterface makes new ones at the next
  // load, and until then the rotation code finds tableView null.
  sBar.reset();
  tableView.reset();
}

void RecentSearchesView::navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                                   ui::ViewController&, bool) {
  if (auto* own = navigationController()) own->setNavigationBarHidden(true, true);
  auto* app = timelineShell();
  if (app && app->theTheme() == 0) {
    navigation.toolbar()->setTintColor(app->navBarTintColor());
    navigation.navigationBar()->setTintColor(app->navBarTintColor());
  }
  navigation.setToolbarHidden(true, true);
}

platform::graphics::Image RecentSearchesView::convertImage(const platform::graphics::Image& image) {
  return DBHandlerUpdate::convertImage(image, kImageSide);
}

}  // namespace veltrin
