/*
 * Runs a search for one term and shows the results in a table with pull-to-refresh, a "Load More"
 * row and a button that saves or removes the search. twitterClient is both the request in flight
 * and the busy flag: refreshing, paging and saving return early while it is set, and both reply
 * callbacks clear it. Search replies end in timelineDidReceive, which merges them into
 * filteredList through paging; the table callbacks then answer from that list and hasMore. Timers
 * and button actions hold the screen weakly, so they do nothing once it is gone.
 */
#include "Classes/search/SearchResultsViewController.h"

#include "Classes/api/StringUtils.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/search/SearchAgeText.h"
#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchView.h"
#include "Classes/store/NumberText.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::Value;
using platform::graphics::Color;
using ui::IndexPath;
using ui::Rect;
using ui::TableView;

namespace {
// Needs the app services delegate to exist, as its pointer is dereferenced directly. The search
// services, by contrast, are checked for null wherever this code uses them.
TimelineAppServices& shell() { return *TimelineAppServices::getDelegate(); }

Color searchBackground() {
  auto* search = SearchAppServices::getDelegate();
  return search ? search->tBackGround() : SearchAppServices::defaultTableBackground(shell().theTheme());
}

}  // namespace

void SearchResultsViewController::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<SearchResultsViewController>("SearchResultsViewController");
}

// "%23news" becomes "#news"; if the decoder returns nothing, the term is used as given. The
// builder is registered here on first use, so callers need no setup step.
std::shared_ptr<SearchResultsViewController> SearchResultsViewController::initWithTerm(const std::string& term) {
  if (!ui::InterfaceFile::exists("SearchResultsViewController")) registerInterfaceFile();
  auto screen = std::make_shared<SearchResultsViewController>();
  // A tag link's escapes are decoded once here; title, query and saved search use that text.
  screen->searchTerm = platform::foundation::text::replacePercentEscapes(term).value_or(term);
  return screen;
}

std::shared_ptr<SearchResultsViewController> SearchResultsViewController::initWithSavedTerm(const std::string& term,
                                                                                          std::int64_t savedID) {
  auto screen = initWithTerm(term);
  // Set before the view loads, so that the button is first built as "Remove Saved Search". termID
  // is what a later removal sends to the service.
  screen->isSaved = true;
  screen->termID = savedID;
  return screen;
}

SearchResultsViewController::SearchResultsViewController() : ViewController("SearchResultsViewController") {}

SearchResultsViewController::~SearchResultsViewController() {
  cancelRequest();
  // Takes the screen out of the table's links, in case something else still holds the table.
  if (tableView) {
    tableView->setDataSource({});
    tableView->setDelegate({});
  }
}

void SearchResultsViewController::buildInterface() {
  // The table's 532 points and the toolbar's 44 below it add up to the root's 576.
  auto root = std::make_shared<ui::View>(Rect(0, 0, 540, 576));
  tableView = std::make_shared<TableView>(Rect(0, 0, 540, 532));
  tableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  toolB = std::make_shared<ui::Toolbar>(Rect(0, 532, 540, 44));
  root->addSubview(tableView);
  root->addSubview(toolB);
  setView(root);
  auto me = self();
  tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
  tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
}

void SearchResultsViewController::cancelRequest() {
  if (twitterClient) twitterClient->cancel();
  // Dropping the client also clears the busy flag; without this, doRefresh would go on returning
  // early after a cancel.
  twitterClient.reset();
}

void SearchResultsViewController::viewDidLoad() {
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  // The view can load more than once in a screen's life, and viewDidUnload leaves the list and
  // paging alone. They are emptied here, and the timer at the end starts a new search.
  hasMore = false;
  tableView->setSeparatorColor(shell().CellSep());
  const Color background = searchBackground();
  tableView->setBackgroundColor(background);
  view()->setBackgroundColor(background);
  filteredList.clear();
  std::weak_ptr<SearchResultsViewController> weak = self();
  auto close = ui::BarButtonItem::withTitle("Close", ui::BarButtonItem::Style::Bordered);
  close->setAction(std::weak_ptr<void>(self()), [weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  setCancelItem(close);
  paging.clear();
  // The header lies just above the content, at y = -h, so it shows only when the table is pulled
  // down past its top. viewDidUnload releases it with the table, so a newly loaded table gets its
  // own.
  if (!PullRefreshNoTimeView) {
    const double h = tableView->bounds().size.height;
    PullRefreshNoTimeView = std::make_shared<PullRefreshNoTime>(Rect(0, -h, 320, h));
    PullRefreshNoTimeView->setBackgroundColor(shell().theTheme() == 0 ? Color::fromWhite(40 / 255.0)
                                                                      : Color::fromWhite(235 / 255.0));
    tableView->addSubview(PullRefreshNoTimeView);
    tableView->setShowsVerticalScrollIndicator(true);
  }
  if (shell().theTheme() == 0) {
    toolB->setTintColor(shell().navBarTintColor());
    if (auto* navigation = navigationController()) navigation->navigationBar()->setTintColor(shell().navBarTintColor());
  }
  navigationControllerWillShow();
  // Puts the first search off until after viewDidLoad has returned; it fires once.
  refreshTimer = platform::foundation::Timer::schedule(0.1, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->doRefresh();
  });
}

// Makes the save button anew on each call, so its title follows isSaved. The same items go to the
// navigation controller's toolbar and to the screen's own toolB; the flexible space pushes the
// button to the right.
void SearchResultsViewController::navigationControllerWillShow() {
  std::weak_ptr<SearchResultsViewController> weak = self();
  saveButton = ui::BarButtonItem::withTitle(isSaved ? "Remove Saved Search" : "Save Search",
                                            ui::BarButtonItem::Style::Bordered);
  saveButton->setAction(std::weak_ptr<void>(self()), [weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->saveUnsaveSearch();
  });
  auto space = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace);
  setToolbarItems({space, saveButton});
  toolB->setItems({space, saveButton});
}

void SearchResultsViewController::navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                                          ui::ViewController&, bool) {
  navigation.setNavigationBarHidden(false, true);
  navigation.setToolbarHidden(false, true);
  if (shell().theTheme() == 0) {
    navigation.toolbar()->setTintColor(shell().navBarTintColor());
    navigation.navigationBar()->setTintColor(shell().navBarTintColor());
  }
  // The items go into toolB, which exists only while the view is loaded.
  if (isViewLoaded()) navigationControllerWillShow();
}

void SearchResultsViewController::composeMessage() {
  auto* search = SearchAppServices::getDelegate();
  if (!search) return;
  if (auto* navigation = navigationController()) search->openComposer(*navigation, std::string());
  else search->openComposer(*this, std::string());
}

void SearchResultsViewController::externalSearch(const std::string& term) {
  searchTerm = term;
  // The new term is not known to be a saved search, so the old one's state and id must not carry
  // over to it.
  isSaved = false;
  termID = 0;
  std::weak_ptr<SearchResultsViewController> weak = self();
  // Restarting the timer folds calls that come in quick succession into one search, for the last
  // term given.
  if (externalSearchTimer) externalSearchTimer->invalidate();
  externalSearchTimer = platform::foundation::Timer::schedule(kExternalSearchDelay, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->resignRes();
  });
}

void SearchResultsViewController::resignRes() {
  externalSearchTimer.reset();
  if (searchBar) searchBar->resignFirstResponder();
  doRefresh();
}

void SearchResultsViewController::searchButtonClicked(ui::SearchBar& bar) {
  searchTerm = bar.text();
  doRefresh();
}

void SearchResultsViewController::cancelButtonClicked(ui::SearchBar&) {
  cancelRequest();
  paging.clear();
  // hasMore needs no reset here: numberOfRows answers 0 for an empty list before it looks at the
  // flag.
  filteredList.clear();
  if (tableView) {
    tableView->setHidden(false);
    tableView->reloadData();
  }
}

void SearchResultsViewController::viewWillAppear(bool) {
  setTitle(searchTerm);
  if (auto* navigation = navigationController()) navigation->setToolbarHidden(true, false);
  if (tableView && !filteredList.empty()) tableView->reloadData();
}

void SearchResultsViewController::viewWillDisappear(bool) { cancelRequest(); }

void SearchResultsViewController::dismissView() { dismissModalViewControllerAnimated(true); }

// Overwrites twitterClient, so a caller must first make sure that none is running, as doRefresh
// and doSearchWithTerm do.
void SearchResultsViewController::sendFirstPage(const std::string& term) {
  twitterClient = TwitterClient::create(self(), &SearchResultsViewController::timelineDidReceive);
  twitterClient->searchForTerm(SearchView::firstPageBody(term));
}

void SearchResultsViewController::doRefresh() {
  if (twitterClient) return;
  // mergeReply takes a next_page left from the last reply as the sign to append. Clearing it makes
  // the coming results replace the list; the old rows stay in sight until then.
  paging.clear();
  shell().showNotification("Searching", *view());
  sendFirstPage(searchTerm);
}

// Leaves paging as it is, so that the reply to a next-page request is appended. The term is used
// only when there is no next-page body to send.
void SearchResultsViewController::doSearchWithTerm(const std::string& term) {
  if (twitterClient) return;
  shell().showNotification("Searching", *view());
  if (auto body = paging.nextPageBody()) {
    twitterClient = TwitterClient::create(self(), &SearchResultsViewController::timelineDidReceive);
    twitterClient->searchForTerm(*body);
  } else {
    sendFirstPage(term);
  }
}

void SearchResultsViewController::dismissError() {
  if (isViewLoaded()) shell().hideNotification(*view());
}

void SearchResultsViewController::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Both flags are cleared ahead of the early return below; otherwise a reply arriving without a
  // view would block the searches that follow.
  twitterClient.reset();
  _reloading = false;
  // A view a memory warning took searches afresh when it loads again; nothing to show it on until then.
  if (!tableView) return;
  tableView->setHidden(false);
  shell().hideNotification(*view());
  // A failed request leaves the rows already in the list untouched.
  if (client.hasError()) {
    SearchPaging::showFailure(shell(), self(), client, errorTimer);
  } else if (result && result->isDictionary()) {
    // Paging must still hold the previous reply's members here, since mergeReply reads the old
    // next_page before replacing it. With 15 results and a "Load More" row (16 rows), a further
    // page of 15 inserts 15 rows and gives 31.
    paging.mergeReply(*result, *tableView, filteredList, hasMore);
  }
  // Takes back the inset that a pull added to keep the header in view.
  ui::View::animate(0.2, [this] { tableView->setContentInset({}); });
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

std::string SearchResultsViewController::getPostedTime(std::string_view time) {
  return SearchAgeText::compactForSearchTime(time);
}

// With 15 results and hasMore set there are 16 rows, and row 15 is "Load More". An empty list
// gives 0, so that row does not stand alone.
int SearchResultsViewController::numberOfRows(TableView&, int) {
  if (filteredList.empty()) return 0;
  return static_cast<int>(filteredList.size()) + (hasMore ? 1 : 0);
}

double SearchResultsViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
  if (filteredList.empty() || indexPath.row >= static_cast<int>(filteredList.size())) return kLoadMoreHeight;
  return rowHeight(*filteredList[static_cast<std::size_t>(indexPath.row)], table.frame().size.width);
}

// Keeps measured heights by result ID, valid for one table width and font size; a change in either
// drops them all. Since the key is not the row number, the heights stay usable when a refresh
// moves results to other rows.
double SearchResultsViewController::rowHeight(const SearchItemMini& item, double tableWidth) {
  const double fontSize = FirstLastExampleTableViewCell::look().textFont.pointSize();
  if (tableWidth != rowHeights_.width || fontSize != rowHeights_.fontSize) rowHeights_ = {tableWidth, fontSize, {}};
  // try_emplace puts in a placeholder of 0 and reports whether the ID was new, so the text is
  // measured only the first time.
  auto [kept, added] = rowHeights_.byID.try_emplace(item.ID(), 0.0f);
  if (added)
    kept->second =
        static_cast<float>(FirstLastExampleTableViewCell::rowHeight(item.tweetText(), false, tableWidth, false));
  return kept->second;
}

std::shared_ptr<ui::TableViewCell> SearchResultsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(filteredList.size())) return SearchPaging::loadMoreCell(table, shell().CellBackGround());
  const SearchItemMini& item = *filteredList[static_cast<std::size_t>(indexPath.row)];
  // The avatar address serves as the reuse identifier, so a recycled cell was last used for the
  // same address.
  const std::string identifier = item.SearchResultRecord::pImageURL().text();
  auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) cell = std::make_shared<FirstLastExampleTableViewCell>(Rect(0, 0, 540, 92), identifier);
  // Rows are shared by avatar: every field of this result is set each time.
  cell->setFirstText(item.SearchResultRecord::screenname().text());
  cell->setTextOffSet(item.textOffSet());
  cell->setHasAttachments(item.hasAttachments());
  cell->setIsGeo(item.geoEnabled());
  cell->setIsRT(false);
  cell->setRtImageUrl("");
  cell->setRetweetedBy("");
  cell->setIsFave(false);
  cell->setIsMyownpost(item.isMyPost());
  cell->setIsMen(item.isMentioned());
  cell->setPimageUrl(identifier);
  cell->setLastText(item.SearchResultRecord::tweetText().text());
  cell->setIsUnread(false);
  cell->setTimePosted(getPostedTime(item.sinceTime().text()));
  cell->setNeedsDisplay();
  return cell;
}

void SearchResultsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  // The row past the end of the list is "Load More". With a next page known it asks for it;
  // otherwise the row has nothing left to offer and is taken away.
  if (indexPath.row >= static_cast<int>(filteredList.size())) {
    if (paging.next_page) {
      doSearchWithTerm(searchTerm);
    } else if (hasMore) {
      // Must change before the deletion: the table asks numberOfRows again, and the answer has to
      // be one less, say 15 after 16, to match the removed row.
      hasMore = false;
      table.beginUpdates();
      table.deleteRows({indexPath}, TableView::RowAnimation::Left);
      table.endUpdates();
    }
    table.deselectRow(indexPath, true);
    return;
  }
  if (auto* search = SearchAppServices::getDelegate())
    search->openSearchResult(*this, filteredList[static_cast<std::size_t>(indexPath.row)]);
  table.deselectRow(indexPath, true);
}

void SearchResultsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Follows the finger only, not the table's own scrolling, and leaves the header alone while a
  // pulled refresh is loading.
  if (!scrollView.isDragging() || !PullRefreshNoTimeView || _reloading) return;
  PullRefreshNoTimeView->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void SearchResultsViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
  // The offset turns negative as the table is pulled below its top, hence "at or under" the
  // threshold. A running client must be ruled out here: doRefresh would return without sending,
  // after _reloading had already been set.
  if (scrollView.contentOffset().y <= kPullThreshold && !_reloading && !twitterClient) {
    _reloading = true;
    doRefresh();
    if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderLoading);
    // Holds the table down so that the header stays visible while loading; timelineDidReceive
    // removes the inset.
    ui::View::animate(0.3, [this] { tableView->setContentInset({kLoadingInset, 0, 0, 0}); });
  }
}

void SearchResultsViewController::dataSourceDidFinishLoadingNewData() {
  _reloading = false;
  ui::View::animate(5.0, [this] { tableView->setContentInset({}); });
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

// Uses the same twitterClient as the searches, so a tap during a search does nothing, and no
// search can start until the change is answered or cancelled. The button is disabled meanwhile
// against a second tap.
void SearchResultsViewController::saveUnsaveSearch() {
  if (twitterClient) return;
  if (saveButton) saveButton->setEnabled(false);
  twitterClient = TwitterClient::create(self(), &SearchResultsViewController::didChangeSaveState);
  if (isSaved)
    twitterClient->unSaveSearch(static_cast<std::uint64_t>(termID));
  else
    twitterClient->saveSearch(searchTerm);
}

void SearchResultsViewController::didChangeSaveState(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  if (saveButton) saveButton->setEnabled(true);
  // On a failure isSaved and the title stay as they were, so the button still offers the same
  // action.
  if (client.hasError() || !result || !result->isDictionary()) return;
  auto* search = SearchAppServices::getDelegate();
  // isSaved still tells the state before the request, so true means that a removal has just
  // succeeded. It is flipped last, after the button and the search services' list have been
  // brought into line.
  if (isSaved) {
    if (search) removeSavedSearchPair(*search, std::to_string(termID));
    if (saveButton) saveButton->setTitle("Save Search");
  } else {
    const Value& id = (*result)["id"];
    // Without a numeric id the search could not be removed later, so nothing is recorded as saved;
    // a Bool is refused as well.
    if (!id.isNumber() || id.type() == Value::Type::Bool) return;
    termID = id.longLongValue();
    if (saveButton) saveButton->setTitle("Remove Saved Search");
    if (search) appendSavedSearchPair(*search, searchTerm, numberText(id));
  }
  isSaved = !isSaved;
}

// With rotateMode 1 only orientation 1 is accepted; other modes accept them all.
bool SearchResultsViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return shell().rotateMode() != 1 || orientation == 1;
}

void SearchResultsViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  shell().setOrientationFlag(orientation == 3 || orientation == 4 ? 1 : 0);
}

// First half of a rotation: hides the table and notes the row to return to. performSecond is meant
// to follow, as it reloads, scrolls back and shows the table again.
void SearchResultsViewController::performRotationActions() {
  tableView->setHidden(true);
  auto visible = tableView->indexPathsForVisibleRows();
  if (!visible.empty() && scrollToCellNotSet) {
    // With 7 rows visible, 7 / 2 = 3 picks the fourth. If row 0 is among them at the top, ip stays
    // empty and performSecond does not scroll.
    midVis = static_cast<int>(visible.size()) / 2;
    ip.reset();
    if (visible.front().row != 0) ip = visible[static_cast<std::size_t>(midVis)];
  }
}

void SearchResultsViewController::performSecond() {
  tableView->reloadData();
  // Checked after the reload, because the noted row may lie beyond the end of a list that has
  // since become shorter.
  if (ip && ip->row < tableView->numberOfRowsInSection(0))
    tableView->scrollToRow(*ip, TableView::ScrollPosition::Middle, false);
  scrollToCellNotSet = false;
  tableView->setHidden(false);
}

void SearchResultsViewController::viewDidUnload() {
  ViewController::viewDidUnload();
  if (tableView) {
    tableView->setDataSource({});
    tableView->setDelegate({});
  }
  // The null table is what timelineDidReceive tests to drop a reply that arrives while no view is
  // loaded.
  tableView.reset();
  PullRefreshNoTimeView.reset();
  toolB.reset();
}

void SearchResultsViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  // Sweeps the shared image store only; this override leaves the results, the paging and the kept
  // row heights in place.
  UnheldImages::purge(shell().imageStore());
}

}  // namespace veltrin
