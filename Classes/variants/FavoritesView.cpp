/*
 * Loads, pages and edits the user's favourites with one request at a time: page loads and
 * favourite toggles give up while twitterClient is set. Each reply handler releases the client
 * first, then drops the answer if the account is no longer the one kept in requestAccount_. A
 * first page replaces the list and is written to the cache, while older pages are only appended in
 * memory. Removals go through dropFavourite, which keeps list, cache, table and pane in step.
 * Replies can arrive with no view loaded, so the handlers test tableView before touching it.
 */
#include "Classes/variants/FavoritesView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/InterfaceFile.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;

namespace {

// The first page with no favourite on screen opens the pull header loading, as a pull does: the empty
// list reads as loading, not as having none. The reply closes it as it closes a pull's.
void openHeaderLoading(FavoritesView& screen) {
  if (!screen.tableView || !screen.refreshHeaderView) return;
  screen._reloading = true;
  screen.refreshHeaderView->setState(PullHeaderLoading);
  // The inset keeps the header's space open, and the equal negative offset below scrolls it into
  // view at once.
  screen.tableView->setContentInset({TimeLineView::kLoadingInset, 0, 0, 0});
  screen.tableView->setContentOffset({0, -TimeLineView::kLoadingInset});
}

}  // namespace

std::shared_ptr<FavoritesView> FavoritesView::create() {
  // The mentions tab tests the same name, so whichever screen is created first registers the
  // interface and the other reuses it.
  if (!platform::ui::InterfaceFile::exists("TimeLineView")) registerInterfaceFile();
  return std::make_shared<FavoritesView>();
}

TimelineList& FavoritesView::timelineList() { return variants().favorites(); }

// The account name is part of the key, so each account gets its own scroll position back.
std::string FavoritesView::lastVisitedKey() const { return "lastFAVERowVisited_" + app().activeUsername(); }

void FavoritesView::viewDidLoad() {
  // Cleared before the base class builds the table, so no Load More row is counted until a page
  // has been answered.
  hasMore = false;
  TimeLineView::viewDidLoad();
  replaceFooterWithLoadMoreRow();
  // Runs after the base load because it reads the table's content size and sets its offset.
  scrollToSavedPosition();
  // The first page asked for as the view loaded: its header shows in place of the restored position,
  // which the answer brings back.
  if (twitterClient && timelineList().empty()) {
    // Read before the header opens, since opening it overwrites the offset with -kLoadingInset.
    restoredOffset_ = tableView->contentOffset().y;
    openHeaderLoading(*this);
  }
}

void FavoritesView::viewWillAppear(bool) {
  setLayoutForOrientation();
  setTheme();
  showTitle(app().activeUsername());
}

void FavoritesView::viewWillDisappear(bool) { saveScrollPosition(); }

void FavoritesView::setTheme() {
  TimeLineView::setTheme();
  if (ab)
    ab->setImage(BundleImages::named(app().theTheme() != 0 ? "accountsicon.png" : "accountsicon2.png"),
                 platform::ui::Button::Normal);
}

void FavoritesView::changeAccounts() {
  // Cancelling comes first: getTimeline at the end returns at once while a request is still held.
  cancelConnection();
  tableView->reloadData();
  relocateActiveStatus();
  // Beside the list the pane stays on screen: it shows the new account's first favourite, so its buttons
  // act on the status the user sees.
  if (activeStatus && app().getCurrentOrientation() == 1) showTweet(activeStatus, false);
  if (app().getCurrentOrientation() == 0) hideTopView();
  getTimeline();
}

// The toolbar's screens open only once the sheet and popover that are up have closed: one left up under
// the composer would take its first tap.
void FavoritesView::newTweet() {
  closeSheet();
  closePopover();
  variants().openComposer(*this, std::weak_ptr<ComposeViewDelegate>(me()));
}

void FavoritesView::showSettings() {
  if (settingsButton) settingsButton->setEnabled(false);
  TimeLineView::showSettings();
}

void FavoritesView::popoverControllerDidDismissPopover(platform::ui::Popover&) {
  if (settingsButton) settingsButton->setEnabled(true);
}

void FavoritesView::showAlert(const std::string& text) { TimeLineView::showAlert(text); }

// --- pages

void FavoritesView::getTimeline() {
  // Without an account there is no one whose favourites to ask for.
  if (twitterClient || app().activeUsername().empty()) return;
  // Kept so that a failed refresh doesn't lose the paging. With three pages loaded, page goes from
  // 3 to 1 here; on an error it returns to 3 and the next Load More asks for page 4.
  oldPage = page;
  page = 1;
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(me(), &FavoritesView::timelineDidReceive);
  twitterClient->favorites(requestAccount_, page);
  if (timelineList().empty()) openHeaderLoading(*this);
}

// Turns a reply into statuses ready for the list. An empty result is ambiguous on its own: callers
// must look at isList first, which separates a page with no entries from a reply that was no list.
std::vector<std::shared_ptr<MyStatus>> FavoritesView::readStatusesOf(const TwitterClient::Result& result,
                                                                    bool* isList) {
  auto entries = statusesOf(result, isList);
  // Null entries go before the loop below dereferences them; later searches of the list by ID also
  // rely on having none.
  entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
  for (auto& status : entries) {
    status->setToRead(true);
    status->setR_c(1);
  }
  return entries;
}

// A page that lands while the view is unloaded keeps its statuses and touches no view: the next load
// shows them.
void FavoritesView::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  hideNotice();
  // The body is a lambda so that its early returns still reach the code after it, which closes the
  // pull header whatever the outcome.
  [&] {
    if (!sameAccount(requestAccount_)) return;
    if (client.hasError()) {
      pageFailed(client);
      page = oldPage;
      return;
    }
    bool isList = false;
    auto entries = readStatusesOf(result, &isList);
    if (!isList) {
      page = oldPage;
      return;
    }
    auto& list = timelineList();
    if (!list.empty() && hasMore && entries.empty()) {
      // The flag changes before the table is told: with 20 statuses numberOfRows falls from 21 to
      // 20, which matches the single deletion of row 20. The statuses themselves stay.
      hasMore = false;
      if (!tableView) return;
      tableView->beginUpdates();
      tableView->deleteRows({IndexPath::forRow(static_cast<int>(list.size()), 0)}, TableView::RowAnimation::Left);
      tableView->endUpdates();
      return;
    }
    const bool hadMore = hasMore;
    hasMore = true;
    // An empty page gets this far only if the list is empty or no Load More row was showing. With
    // an empty list numberOfRows still answers 0, whatever hasMore says.
    if (entries.empty()) {
      // The Load More row may appear: the table counts again.
      if (!hadMore && tableView) tableView->reloadData();
      return;
    }
    // The first page replaces everything, older pages included, which agrees with page being 1
    // again.
    list.clear();
    activeTweetIndex = 0;
    auto& db = app().dbHandler();
    // The whole page is stored in one transaction, under the account that was asked for.
    db.startTransaction();
    for (auto& status : entries) {
      list.push_back(status);
      db.storeFave(requestAccount_, *status);
    }
    db.commitTransaction();
    if (tableView) tableView->reloadData();
  }();
  _reloading = false;
  // Taken out before the view check, so an offset saved for this load can't be applied by a later
  // reply.
  const auto restored = std::exchange(restoredOffset_, std::nullopt);
  if (!tableView) return;
  platform::ui::View::animate(0.2, [this] { tableView->setContentInset({}); });
  if (refreshHeaderView) refreshHeaderView->setState(PullHeaderNormal);
  // Comes last, after the rows are reloaded and the header is closed, because the offset belongs
  // to the list and not to the open header.
  if (restored) tableView->setContentOffset({0, *restored}, false);
}

void FavoritesView::getOlderTweets() {
  if (twitterClient || app().activeUsername().empty()) return;
  if (loadingmore) loadingmore->startAnimating();
  // Raised before the request and lowered again on an error or an unusable reply, so another tap
  // asks for the same page instead of skipping one.
  ++page;
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(me(), &FavoritesView::olderTweetsDidReceive);
  twitterClient->favorites(requestAccount_, page);
}

void FavoritesView::olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  if (loadingmore) loadingmore->stopAnimating();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    --page;
    pageFailed(client);
    return;
  }
  bool isList = false;
  auto entries = readStatusesOf(result, &isList);
  if (!isList) {
    --page;
    return;
  }
  auto& list = timelineList();
  // Unloaded by a memory warning meanwhile: the list keeps the page, and the next load shows it.
  if (!tableView) {
    if (!entries.empty()) hasMore = true;
    list.insert(list.end(), entries.begin(), entries.end());
    return;
  }
  if (entries.empty()) {
    // An empty older page marks the end. The Load More row sits just past the last status, at
    // index list.size(), and is removed only if it was showing.
    if (numberOfRows(*tableView, 0) > 0 && hasMore) {
      hasMore = false;
      tableView->beginUpdates();
      tableView->deleteRows({IndexPath::forRow(static_cast<int>(list.size()), 0)}, TableView::RowAnimation::Left);
      tableView->endUpdates();
    }
    tableView->reloadData();
    return;
  }
  const int base = static_cast<int>(list.size());
  // Rows can be inserted one by one only if the Load More row was already counted. Otherwise
  // hasMore turning true adds a row of its own: 20 rows and 20 new statuses would make 41, with
  // only 20 insertions announced. That case relies on the full reload alone.
  const bool rowsShown = base > 0 && hasMore;
  hasMore = true;
  list.insert(list.end(), entries.begin(), entries.end());
  if (rowsShown) {
    std::vector<IndexPath> rows;
    // The new rows start where the Load More row was and push it down: with 20 statuses shown and
    // 20 arriving, they take rows 20 to 39 and Load More moves to 40.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) rows.push_back(IndexPath::forRow(base + i, 0));
    tableView->beginUpdates();
    tableView->insertRows(rows, TableView::RowAnimation::Bottom);
    tableView->endUpdates();
  }
  tableView->reloadData();
}

// --- rows

int FavoritesView::numberOfRows(TableView&, int) {
  const auto& list = timelineList();
  if (list.empty()) return 0;
  return static_cast<int>(list.size()) + (hasMore ? 1 : 0);
}

void FavoritesView::didSelectRow(TableView& table, const IndexPath& indexPath) {
  auto& list = timelineList();
  // Tested before the range check, because this row's index equals the list's size and would be
  // rejected there.
  if (isLoadMoreRow(indexPath.row)) {
    table.deselectRow(indexPath, true);
    getOlderTweets();
    return;
  }
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size())) return;
  auto status = list[static_cast<std::size_t>(indexPath.row)];
  activeStatus = status;
  activeTweetIndex = indexPath.row;
  if (app().getCurrentOrientation() == 0 && !sliden) {
    // The timer holds the screen weakly, so a pending scroll doesn't keep it alive. It holds the
    // status itself, so a reply that replaces the list within the 0.45 seconds doesn't change
    // which status is meant.
    std::weak_ptr<FavoritesView> weak = me();
    scrollTimer = platform::foundation::Timer::schedule(0.45, false, [weak, indexPath, status](platform::foundation::Timer&) {
      if (auto screen = weak.lock()) screen->doascroll(indexPath, status);
    });
  }
  showTweet(status, true);
}

void FavoritesView::saveScrollPosition() {
  auto& defaults = UserDefaults::standardUserDefaults();
  // Stored as a whole number, which is the type scrollToSavedPosition accepts: 250.7 is kept as
  // 250.
  defaults.setInteger(static_cast<long long>(std::trunc(tableView->contentOffset().y)), lastVisitedKey());
  defaults.synchronize();
}

void FavoritesView::scrollToSavedPosition() {
  using Type = platform::foundation::Value::Type;
  const auto stored = UserDefaults::standardUserDefaults().objectForKey(lastVisitedKey());
  // No stored value, or one of another type, counts as 0, the top of the list.
  lastRowVisited = stored.type() == Type::Int || stored.type() == Type::UInt ? static_cast<int>(stored.longLongValue()) : 0;
  // The list may be shorter than when the position was saved: 900 saved against a content height
  // of 600 falls back to 44.
  if (lastRowVisited > tableView->contentSize().height)
    tableView->setContentOffset({0, 44}, false);
  else
    tableView->setContentOffset({0, static_cast<double>(lastRowVisited)}, false);
}

void FavoritesView::goToPreviousTweet() {
  auto& list = timelineList();
  // An index equal to the list's size is let through because it is lowered before use: with 5
  // statuses, 5 becomes 4, the last one.
  if (activeTweetIndex <= 0 || activeTweetIndex > static_cast<int>(list.size())) return;
  --activeTweetIndex;
  showTweet(list[static_cast<std::size_t>(activeTweetIndex)], false);
  tableView->scrollToRow(IndexPath::forRow(activeTweetIndex, 0), TableView::ScrollPosition::Top, true);
}

void FavoritesView::goToNextTweet() {
  auto& list = timelineList();
  if (activeTweetIndex + 1 >= static_cast<int>(list.size())) return;
  ++activeTweetIndex;
  showTweet(list[static_cast<std::size_t>(activeTweetIndex)], false);
  tableView->scrollToRow(IndexPath::forRow(activeTweetIndex, 0), TableView::ScrollPosition::Top, true);
}

// --- favourite marks

void FavoritesView::toggleFave() {
  closePopover();
  closeSheet();
  if (twitterClient || !activeStatus) return;
  // The present mark decides both the notice and the direction of the request. The status itself
  // stays unchanged until wasFaved has the answer.
  const bool fave = activeStatus->isFave() == 1;
  putUpNotice(fave ? "UnFavoriting Tweet" : "Marking as Favorite");
  requestAccount_ = app().activeUsername();
  favingStatus = activeStatus;
  twitterClient = TwitterClient::create(me(), &FavoritesView::wasFaved);
  twitterClient->toggleFavorite(activeStatus->ID(), fave);
}

// The answer changes the status the request was sent for, whichever the pane shows by now.
void FavoritesView::wasFaved(TwitterClient& client, TwitterClient::Result) {
  twitterClient.reset();
  // Moved into a local before any return, so an answer that is dropped or failed leaves no status
  // behind for the next request.
  auto faved = std::move(favingStatus);
  favingStatus.reset();
  hideNotice();
  if (!sameAccount(requestAccount_) || !faved) return;
  if (client.hasError()) {
    showAlert(client.errorDetail());
    // The status was never changed, so its mark gives the button the right image again.
    if (activeStatus && isViewLoaded()) setFaveImages(activeStatus->isFave() == 1);
    return;
  }
  // The reply's body isn't read here: success alone flips the mark, unlike wasFaved2, which takes
  // the new mark from the answer.
  faved->setisFave(faved->isFave() == 1 ? 0 : 1);
  const bool shown = faved == activeStatus;
  if (shown && isViewLoaded()) setFaveImages(faved->isFave() == 1);
  if (faved->isFave() == 1) return;
  // The pane moves to the first favourite only when it showed the one that left.
  dropFavourite(faved->ID(), shown);
}

// The row's version remembers no status, since wasFaved2 finds the one to change by the ID in the
// reply.
void FavoritesView::toggleFave(const std::shared_ptr<MyStatus>& status) {
  if (twitterClient || !status) return;
  const bool fave = status->isFave() == 1;
  putUpNotice(fave ? "UnFavoriting Tweet" : "Marking as Favorite");
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(me(), &FavoritesView::wasFaved2);
  twitterClient->toggleFavorite(status->ID(), fave);
}

void FavoritesView::wasFaved2(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  hideNotice();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    showAlert(client.errorDetail());
    if (tableView) tableView->reloadData();
    return;
  }
  if (!result || !result->asDictionary()) return;
  MyStatus answered(*result);
  // An answer without a usable ID stops here, before the cache or the list is touched.
  if (answered.ID() == 0) return;
  app().dbHandler().markAsFaved(answered);
  auto& list = timelineList();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->ID() == answered.ID(); });
  if (found != list.end()) (*found)->setisFave(answered.isFave());
  // movePane keeps its default here, so when a favourite is dropped the pane goes to the first one
  // left, whichever status it was showing.
  if (answered.isFave() != 1) dropFavourite(answered.ID());
  if (tableView) tableView->reloadData();
}

void FavoritesView::dropFavourite(std::uint64_t id, bool movePane) {
  auto& list = timelineList();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->ID() == id; });
  if (found == list.end()) return;
  const int row = static_cast<int>(found - list.begin());
  // Both the row and the table's count are taken before the erase, because deleteShownRow needs to
  // know how many rows were on screen beforehand.
  const int rowsBefore = tableView ? tableView->numberOfRowsInSection(0) : 0;
  const bool paneShown = movePane && isViewLoaded();
  list.erase(found);
  app().dbHandler().deleteFave(id);
  // An empty list shows no Load More row either: both rows leave in the one update.
  if (tableView) deleteShownRow(row, rowsBefore);
  if (!movePane) return;
  // With favourites left, the first becomes active even if no view is loaded. With none left, an
  // unloaded screen just clears the active status, portrait takes the pane away through
  // hideTopView, and landscape hides it in place.
  if (!list.empty()) {
    activeStatus = list.front();
    if (paneShown) showTweet(activeStatus, false);
  } else if (!paneShown) {
    activeStatus.reset();
  } else if (app().getCurrentOrientation() == 0) {
    hideTopView();
  } else {
    topView->setHidden(true);
  }
}

}  // namespace veltrin
