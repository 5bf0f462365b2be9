/*
 * Shows the statuses of one picked list in the timeline screen, held only in filteredList. A pick
 * in the popover arrives at getListStatuses, which empties the screen and starts a refresh; the
 * answer goes in at the front, while the Load More row appends older pages at the end. Both kinds
 * of load share twitterClient, so a refresh or page request is turned down while another is
 * running. An answer is checked against the account it was requested for and dropped after a
 * change of account.
 */
#include "Classes/lists/ListsView.h"

#include <algorithm>

#include "Classes/lists/ListStatusPages.h"
#include "Classes/lists/ListTableScreen.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::ui::IndexPath;
using platform::ui::TableView;

// The screen must be owned by a shared_ptr, because me() relies on shared_from_this(). The
// interface file is registered only when none exists under that name yet.
std::shared_ptr<ListsView> ListsView::create() {
  if (!platform::ui::InterfaceFile::exists("TimeLineView")) registerInterfaceFile();
  return std::make_shared<ListsView>();
}

void ListsView::viewDidLoad() {
  // The template starts from an empty list; statuses a reply brought while the view was away stay.
  TimelineList kept;
  kept.swap(filteredList);
  // Nothing is fetched when the view loads: a list is picked first.
  loadingView_ = true;
  // While loadingView_ is set, loadNewest does nothing, so a call to it from the base class during
  // this step starts no request.
  TimeLineView::viewDidLoad();
  loadingView_ = false;
  filteredList = std::move(kept);
  replaceFooterWithLoadMoreRow();
  tweetsToLoad = kRefreshCount;
  topView->setHidden(true);
  if (!PullRefreshNoTimeView) {
    const platform::ui::Rect bounds = tableView->bounds();
    // The header lies directly above the first row: in a table 400 high it spans y = -400 to 0 and
    // shows only when the table is pulled down.
    PullRefreshNoTimeView = std::make_shared<PlainPull>(
        platform::ui::Rect(0, -bounds.size.height, bounds.size.width, bounds.size.height));
    tableView->addSubview(PullRefreshNoTimeView);
    tableView->setShowsVerticalScrollIndicator(true);
  }
  if (!bookmarkButton) {
    // The lists button opens and closes the picker.
    b1 = std::make_shared<platform::ui::Button>(platform::ui::Rect(0, 0, 44, 44));
    b1->addTarget(me(), &ListsView::showTrends, platform::ui::Control::TouchUpInside);
    bookmarkButton = platform::ui::BarButtonItem::withCustomView(b1);
  }
  topToolBar->setItems({bookmarkButton,
                        platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::FlexibleSpace),
                        newTweetButton});
  // Comes last because it needs the finished table, and it uncovers the top view hidden above when
  // statuses were kept.
  showKeptList();
}

void ListsView::showKeptList() {
  if (filteredList.empty()) return;
  tableView->setSeparatorColor(app().CellSep());
  tableView->reloadData();
  topView->setHidden(false);
  activeTweetIndex = 0;
  activeStatus = filteredList.front();
  showTweet(activeStatus, false);
}

void ListsView::viewWillAppear(bool) {
  setLayoutForOrientation();
  setTheme();
}

void ListsView::setTheme() {
  TimeLineView::setTheme();
  if (b1) b1->setImage(BundleImages::named(app().theTheme() == 1 ? "mylists2.png" : "mylists.png"), 0);
  // An empty table draws no separator lines; showKeptList and timelineDidReceive put the colour
  // back once there are rows.
  tableView->setSeparatorColor(filteredList.empty() ? platform::graphics::Color::clear() : app().CellSep());
  if (PullRefreshNoTimeView) {
    // The timeline's own header colours.
    PullRefreshNoTimeView->setBackgroundColor(platform::graphics::Color::fromWhite(app().theTheme() != 0 ? 235 / 255.0
                                                                                                           : 30 / 255.0));
    PullRefreshNoTimeView->changeTheme();
  }
}

void ListsView::newTweet() {
  closePopover();
  app().openComposer(*this);
}

void ListsView::showActiveP() {
  if (!activeStatus) return;
  if (activeStatus->screenname().text() == app().activeUsername()) {
    showMyProfile(app().activeAccountRecord());
    return;
  }
  showProfile(activeStatus->screenname().text());
}

void ListsView::showProfile(const std::string& screenName) { presentFormSheet(app().makeProfileNamed(screenName)); }

void ListsView::scrollTableToTop() {
  if (actionSheet && actionSheet->isVisible()) actionSheet->dismissWithClickedButtonIndex(-1, true);
  TimeLineView::scrollTableToTop();
}

std::optional<std::string> ListsView::mailBoxName(const MyStatus& status, bool fromRow) const {
  if (!fromRow) return std::nullopt;
  return status.screenname().text();
}

// The statuses go even when the view is not loaded, so that a later load cannot show those of the
// previous account. Only the steps after the check touch views.
void ListsView::changeAccounts() {
  cancelConnection();
  filteredList.clear();
  activeStatus.reset();
  if (!isViewLoaded()) return;
  topView->setHidden(true);
  tableView->reloadData();
  if (app().getCurrentOrientation() == 0) hideTopView();
}

// viewDidLoad builds the lists button and the pull header only when their pointers are null. They
// are released here so that the next load makes new ones and adds the header to the new table.
void ListsView::viewDidUnload() {
  TimeLineView::viewDidUnload();
  b1.reset();
  bookmarkButton.reset();
  loadMoreCell.reset();
  lm.reset();
  PullRefreshNoTimeView.reset();
  filteredList.clear();
  activeStatus.reset();
}

// Clears the request first and sets it again if the view is still not in a window, so
// viewDidAppear retries until the picker could be opened or statuses have arrived.
void ListsView::firstLaunch() {
  pickerAwaitsScreen_ = false;
  if (!filteredList.empty()) return;
  if (!isViewLoaded() || !view()->window()) {
    pickerAwaitsScreen_ = true;
    return;
  }
  // Opened already as the tab appeared: a second opening would close it.
  if (popoverController && popoverController->isPopoverVisible()) return;
  showTrends();
}

void ListsView::viewDidAppear(bool animated) {
  LoadMoreTimelineView::viewDidAppear(animated);
  if (pickerAwaitsScreen_) firstLaunch();
}

void ListsView::showTrends() {
  closeSheet();
  if (popoverController && popoverController->isPopoverVisible()) {
    popoverController->dismissPopoverAnimated(true);
    return;
  }
  auto picker = MyLists::initWithDelegate(std::weak_ptr<MyListsDelegate>(me()));
  auto navigation = std::make_shared<platform::ui::NavigationController>(picker);
  popoverController = std::make_shared<platform::ui::Popover>(navigation);
  popoverController->setDelegate(std::weak_ptr<platform::ui::PopoverDelegate>(me()));
  // The height follows the view less 110 points: a view 748 high gives a popover 638 high.
  popoverController->setPopoverContentSize({420, view()->bounds().size.height - 110});
  popoverController->presentPopoverFromBarButtonItem(bookmarkButton, platform::ui::Popover::ArrowAny, true);
}

// Needs a loaded view. The running load is cancelled before doRefresh, which would otherwise
// return at once, and the emptied list makes that refresh start from ID 0 instead of from a status
// of the previous list.
void ListsView::getListStatuses(const std::shared_ptr<ListItem>& list) {
  theListItem = list;
  if (popoverController) popoverController->dismissPopoverAnimated(true);
  bookmarkButton->setEnabled(true);
  cancelConnection();
  filteredList.clear();
  tableView->reloadData();
  activeTweetIndex = 0;
  topView->setHidden(true);
  activeStatus.reset();
  if (app().getCurrentOrientation() == 0) hideTopView();
  doRefresh();
}

void ListsView::loadNewest() {
  if (!loadingView_) doRefresh();
}

void ListsView::doRefresh() {
  if (twitterClient) return;
  if (!theListItem) {
    // No list chosen: a pull ends at once.
    closeHeader();
    return;
  }
  putUpNotice("Loading...");
  // Remembered so that timelineDidReceive can tell whether the account changed while the request
  // was under way.
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(me(), &ListsView::timelineDidReceive);
  ListStatusPages::request(*twitterClient, theListItem,
                           ListStatusPages::newer(filteredList.empty() ? 0 : filteredList.front()->ID(), tweetsToLoad));
}

void ListsView::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Cleared ahead of the early returns, since doRefresh and getOlderTweets refuse to start while
  // it is set.
  twitterClient.reset();
  // A view a memory warning took went with its notice; building it again off screen would hold the panel.
  if (isViewLoaded()) app().hideNotification(*view());
  // A list fetched for the account before a change belongs to none shown now.
  if (!sameAccount(requestAccount_)) {
    closeHeader();
    return;
  }
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  // The loops and the insertion below use the entries without a null check.
  entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
  if (client.hasError()) {
    pageFailed(client);
  } else if (!entries.empty()) {
    const int n = static_cast<int>(entries.size());
    const bool wasEmpty = filteredList.empty();
    for (auto& status : entries) {
      status->setToRead(true);
      status->setR_c(1);
    }
    // A full page may leave unseen statuses between it and the ones held, and this screen keeps no
    // gaps, so it replaces them. A shorter page goes in front: with 100 asked for, 30 new statuses
    // before 50 held make 80, and an active index of 4 becomes 34, still the same status.
    const bool replaces = n >= tweetsToLoad;
    if (replaces) filteredList.clear();
    filteredList.insert(filteredList.begin(), entries.begin(), entries.end());
    activeTweetIndex = replaces ? 0 : activeTweetIndex + n;
    // Done before the table check, so that _reloading is cleared even when the view is away and
    // later pulls are not blocked.
    restHeader();
    // Away from the window the statuses wait for the view's next load.
    if (!tableView) return;
    if (wasEmpty) tableView->setSeparatorColor(app().CellSep());
    tableView->reloadData();
    tableView->setContentOffset({0, 0}, false);
    tableView->setContentInset({});
    topView->setHidden(false);
    // A status already being read stays in the top view; only an empty one is filled with the
    // first row.
    if (!activeStatus) {
      activeStatus = filteredList.front();
      showTweet(activeStatus, false);
    }
    return;
  }
  // Reached after an error or an answer without statuses; the rows stay as they were.
  closeHeader();
}

void ListsView::restHeader() {
  _reloading = false;
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

void ListsView::closeHeader() {
  restHeader();
  if (!tableView) return;
  // The block holds its own reference, so the table outlives the animation even if the view is
  // unloaded meanwhile.
  auto table = tableView;
  platform::ui::View::animate(0.2, [table] {
    table->setContentInset({});
    // Rows that came to rest below the open header go back up with it; a finger still on them keeps them.
    if (!table->isDragging() && table->contentOffset().y < 0) table->setContentOffset({0, 0}, false);
  });
}

void ListsView::dataSourceDidFinishLoadingNewData() {
  TimeLineView::dataSourceDidFinishLoadingNewData();
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

void ListsView::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
  // Only a finger moves the header; during a refresh it keeps its loading state.
  if (!scrollView.isDragging() || !PullRefreshNoTimeView || _reloading) return;
  PullRefreshNoTimeView->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void ListsView::scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) {
  scrollToCellNotSet = true;
  // Without deceleration the table is already at rest, so the images are loaded now.
  if (!willDecelerate) loadImagesForOnscreenRows();
  // The offset turns negative as the table is pulled down, so a value above kPullThreshold is too
  // short a pull. A running load also stops here: doRefresh would return without closing the
  // header, and it would stay open.
  if (scrollView.contentOffset().y > kPullThreshold || _reloading || twitterClient) return;
  _reloading = true;
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderLoading);
  platform::ui::View::animate(0.3, [this] { tableView->setContentInset({kLoadingInset, 0, 0, 0}); });
  // Last: with no list chosen the pull ends at once.
  doRefresh();
}

void ListsView::getOlderTweets() {
  if (twitterClient || filteredList.empty() || !theListItem) {
    // The tapped row has already started the spinner, so a refused request has to stop it.
    if (loadingmore) loadingmore->stopAnimating();
    return;
  }
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(me(), &ListsView::olderTweetsDidReceive);
  ListStatusPages::request(*twitterClient, theListItem, ListStatusPages::older(filteredList.back()->ID(), page));
}

void ListsView::olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  if (loadingmore) loadingmore->stopAnimating();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    pageFailed(client);
    return;
  }
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  // An answer that is not a list changes nothing, whereas an empty list still goes on to the
  // reload at the end.
  if (!isList) return;
  entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
  // If filteredList was emptied while the page loaded, the page has nothing to follow and is
  // dropped.
  if (!entries.empty() && !filteredList.empty()) {
    std::vector<IndexPath> rows;
    for (auto& status : entries) {
      status->setToRead(true);
      status->setR_c(1);
      filteredList.push_back(status);
      // The index is taken after the append. With 100 statuses held, two older ones become rows
      // 100 and 101, and the Load More row moves from 100 to 102, which matches the count
      // numberOfRows then gives.
      rows.push_back(IndexPath::forRow(static_cast<int>(filteredList.size()) - 1, 0));
    }
    if (!tableView) return;  // unloaded meanwhile: the next load shows the list
    tableView->beginUpdates();
    tableView->insertRows(rows, TableView::RowAnimation::Bottom);
    tableView->endUpdates();
  }
  if (tableView) tableView->reloadData();
}

// The extra row is Load More: 100 statuses give 101 rows, and an empty list gives none, so there
// is nothing to page from.
int ListsView::numberOfRows(TableView&, int) {
  return filteredList.empty() ? 0 : static_cast<int>(filteredList.size()) + 1;
}

void ListsView::didSelectRow(TableView& table, const IndexPath& indexPath) {
  if (isLoadMoreRow(indexPath.row)) {
    // Started before the request, because getOlderTweets stops the spinner itself when it refuses.
    if (loadingmore) loadingmore->startAnimating();
    table.deselectRow(indexPath, true);
    getOlderTweets();
    return;
  }
  TimeLineView::didSelectRow(table, indexPath);
}

}  // namespace veltrin
