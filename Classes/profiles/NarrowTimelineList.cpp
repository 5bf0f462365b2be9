/*
 * Loads pages of statuses into a table and keeps the rows, their measured heights and the scroll
 * position across rotations. A request runs from doRefresh, getTimeline or getOlderTweets through
 * startRequest, which binds a client to one of two reply methods and lets the form's sendPage send
 * it. twitterClient_ doubles as the busy flag: those three return early while it is set, and both
 * reply methods clear it first. A first page replaces theTweets_, an older page is appended, and
 * the table methods use row numbers as indexes into it.
 */
#include "NarrowTimelineList.h"

#include <cstdio>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/detail/RepliesViewController.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/RelativeAge.h"
#include "ProfileAppServices.h"
#include "ProfileLoadMoreRow.h"
#include "ProfileTableInterface.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Value;

namespace {

// The cast is unchecked, so a record of another type in theTweets_ would be undefined behaviour
// here.
const MyStatusMini& mini(const std::shared_ptr<StatusRecord>& status) {
  // The list holds only what statusesOf made.
  return static_cast<const MyStatusMini&>(*status);
}

// Ages past four weeks read "months"; a time stamp that does not parse counts as that old.
constexpr long long kMonthsAge = 2419200;

}  // namespace

// tweetsToLoad_ is read from the parameter because form_ is declared after it and is not yet
// initialised at that point.
NarrowTimelineList::NarrowTimelineList(const char* interfaceFile, Form form)
    : ProfileListController(interfaceFile), tweetsToLoad_(form.firstPageSize), form_(form) {
  // Every form's interface file is the one table of the profile area's lists.
  if (!InterfaceFile::exists(interfaceFile)) {
    // Runs once per interface file name; later lists with the same name find the builder already
    // registered.
    InterfaceFile::registerBuilder(interfaceFile, [](Responder* owner) {
      return buildProfileTableInterface<NarrowTimelineList>(owner, TableView::Style::Plain);
    });
  }
}

void NarrowTimelineList::viewDidLoad() {
  setTitle(form_.title);
  theTweets_.clear();
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  if (ProfileAppServices* services = profileShell()) {
    tableView->setSeparatorColor(services->CellSep());
    tableView->setBackgroundColor(services->tBackGround());
    view()->setBackgroundColor(services->tBackGround());
  }
  // A new view starts without a remembered row, so a rotation before any scrolling measures the
  // middle row afresh.
  scrollToCellNotSet_ = true;
  ip_.reset();
  midVis_ = 0;
  tweetsToLoad_ = form_.firstPageSize;
  hasMore_ = false;
  if (form_.pullToRefresh) {
    installCloseAndPullHeader();
  } else {
    // Made only for forms without the pull header, so a form that sets blankButtonWhileLoading has
    // to leave pullToRefresh false.
    loading_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 20, 20), ActivityIndicator::White);
    loading_->setHidesWhenStopped(true);
  }
  scheduleFirstPage();
}

void NarrowTimelineList::viewWillAppear(bool) {
  // Also when empty: the detail screen may have taken the last status out of the list.
  if (tableView) tableView->reloadData();
}

platform::graphics::Image NarrowTimelineList::convertImage(const platform::graphics::Image& image) {
  return DBHandlerUpdate::convertImage(image, kImageSide);
}

platform::graphics::Image NarrowTimelineList::resizeImage(const platform::graphics::Image& image) {
  return DBHandlerUpdate::resizeImage(image, kImageSide);
}

// --- Requests

void NarrowTimelineList::startRequest(bool older) {
  // The reply method is fixed when the client is made: an older page can only be appended and a
  // first page can only replace the list.
  twitterClient_ = TwitterClient::create(sharedAs<NarrowTimelineList>(), older ? &NarrowTimelineList::olderTweetsDidReceive
                                                                               : &NarrowTimelineList::timelineDidReceive);
  sendPage(*twitterClient_, older);
}

void NarrowTimelineList::doRefresh() {
  // This test must come before the clearing below: an older page still on its way would otherwise
  // be appended to the emptied list.
  if (twitterClient_) return;
  page_ = 1;
  hasMore_ = false;
  // The rows go at once, not when the reply comes, so a refresh that fails leaves the table empty.
  // The height caches are emptied with them and are measured again as rows return.
  theTweets_.clear();
  portraitHeights_.clear();
  landscapeHeights_.clear();
  if (tableView) tableView->reloadData();
  if (form_.blankButtonWhileLoading) navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(loading_));
  if (profileShell() && isViewLoaded()) profileShell()->showNotification(form_.loadingNotice, *view());
  getTimeline();
}

void NarrowTimelineList::getTimeline() {
  if (twitterClient_) return;
  startRequest(false);
}

void NarrowTimelineList::getOlderTweets() {
  if (twitterClient_) return;
  // With an empty list there is no oldest ID to page from, and olderParams would return no
  // parameters.
  if (form_.olderNeedsRows && theTweets_.empty()) return;
  startRequest(true);
}

// max_id includes the ID it names, so one is subtracted to keep the last row from coming back: an
// oldest ID of 1000 gives "999". The page stays "1" because max_id itself moves the window back.
TwitterClient::Params NarrowTimelineList::olderParams() const {
  TwitterClient::Params params;
  if (theTweets_.empty()) return params;
  std::uint64_t oldest = theTweets_.back()->ID();
  // An oldest ID of 1 (or a missing 0) leaves nothing below it to name.
  if (oldest <= 1) return params;
  // The largest 64-bit ID has 20 digits, so it fits with its terminator.
  char maxID[32];
  std::snprintf(maxID, sizeof maxID, "%llu", static_cast<unsigned long long>(oldest - 1));
  params.set("max_id", Value(std::string(maxID)));
  params.set("page", Value(std::string("1")));
  params.set("count", Value(std::string("20")));
  return params;
}

// One element that is not a dictionary rejects the whole page. An empty array is a valid reply and
// gives an empty list, not nullopt, which olderTweetsDidReceive relies on to learn that nothing
// older came.
std::optional<NarrowTimelineList::StatusList> NarrowTimelineList::statusesOf(const TwitterClient::Result& obj) {
  if (!obj || !obj->isArray()) return std::nullopt;
  StatusList statuses;
  for (const Value& element : *obj->asArray()) {
    if (!element.isDictionary()) return std::nullopt;
    auto status = std::make_shared<MyStatusMini>(element);
    // cellForRow takes the unread mark from this flag, so freshly loaded rows are not drawn as
    // unread.
    status->setToRead(true);
    statuses.push_back(std::move(status));
  }
  return statuses;
}

void NarrowTimelineList::reportError(TwitterClient& client) {
  // Codes 400 and 403 show the client's own error detail; another code, such as 500, shows the
  // fixed text.
  int code = client.statusCode();
  showErrorNotice(code == 403 || code == 400 ? client.errorDetail() : "Error Loading tweets!");
}

void NarrowTimelineList::showErrorNotice(const std::string& text) { notice_.show(*this, text, kErrorSeconds); }

void NarrowTimelineList::dismissError() { notice_.hide(*this); }

void NarrowTimelineList::setRefreshButton() {
  auto refresh = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Refresh);
  // The button belongs to this list's navigation item, so a strong pointer in its action would
  // form a cycle and keep the list alive.
  std::weak_ptr<NarrowTimelineList> weak = sharedAs<NarrowTimelineList>();
  refresh->setAction(std::weak_ptr<void>(sharedAs<NarrowTimelineList>()), [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->doRefresh();
  });
  navigationItem()->setRightBarButtonItem(refresh);
}

// An override sees empty pages too, but can only refuse more: timelineDidReceive also checks for
// an empty page itself, so returning true for a count of 0 does not clear the rows.
bool NarrowTimelineList::acceptsFirstPage(std::size_t count) { return count > 0; }

// The busy flag, spinner and notice are dealt with before the result is looked at, so each outcome
// leaves the list ready for another request. A malformed or refused page changes no rows and shows
// no error.
void NarrowTimelineList::timelineDidReceive(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (loadingmore_) loadingmore_->stopAnimating();
  if (profileShell() && isViewLoaded()) profileShell()->hideNotification(*view());
  // Comes before the error check, so the user can retry after a failed load.
  if (!form_.pullToRefresh) setRefreshButton();
  if (client.hasError()) {
    reportError(client);
  } else if (auto statuses = statusesOf(obj); statuses && acceptsFirstPage(statuses->size()) && !statuses->empty()) {
    std::size_t count = statuses->size();
    // Rows are inserted only into the empty table a refresh left; anything else is redrawn whole.
    bool wasEmpty = theTweets_.empty();
    // The list must hold the new statuses before the table is updated, because the table methods
    // answer from it. With 20 asked for, a page of 12 can be inserted with animation, while a full
    // page of 20 is reloaded.
    theTweets_ = std::move(*statuses);
    if (tableView && wasEmpty && form_.insertsFirstPage && count < static_cast<std::size_t>(tweetsToLoad_)) {
      std::vector<IndexPath> rows;
      // Counts the "Load More" row as well: 12 statuses make 13 rows to insert when the form shows
      // it.
      int total = numberOfRows(*tableView, 0);
      for (int i = 0; i < total; ++i) rows.push_back(IndexPath::forRow(i, 0));
      tableView->beginUpdates();
      tableView->insertRows(rows, TableView::RowAnimation::Bottom);
      tableView->endUpdates();
    } else if (tableView) {
      tableView->reloadData();
    }
  }
  // Stands outside the branches so that the pull header also closes after an error or an ignored
  // page.
  if (form_.pullToRefresh) endPullRefresh();
}

void NarrowTimelineList::olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (loadingmore_) loadingmore_->stopAnimating();
  if (client.hasError()) {
    reportError(client);
    return;
  }
  auto statuses = statusesOf(obj);
  if (!statuses) return;
  std::size_t count = statuses->size();
  // Told of an empty page too: by default a count of 0 turns hasMore_ off, and the reload at the
  // end lets a form drop its "Load More" row.
  olderPageArrived(count);
  if (count > 0) {
    int before = static_cast<int>(theTweets_.size());
    theTweets_.insert(theTweets_.end(), statuses->begin(), statuses->end());
    if (tableView) {
      std::vector<IndexPath> rows;
      // New rows start at the old size: 20 statuses and 15 more insert rows 20 to 34, and "Load
      // More" moves from row 20 to row 35.
      for (int i = before; i < before + static_cast<int>(count); ++i) rows.push_back(IndexPath::forRow(i, 0));
      tableView->beginUpdates();
      tableView->insertRows(rows, TableView::RowAnimation::Bottom);
      tableView->endUpdates();
    }
  }
  if (tableView) tableView->reloadData();
}

// Without the reset the busy flag would stay up and later requests would return early.
void NarrowTimelineList::cancelConnection() {
  if (!twitterClient_) return;
  twitterClient_->cancel();
  twitterClient_.reset();
}

void NarrowTimelineList::reloadTable() {
  if (tableView) tableView->reloadData();
}

std::vector<IndexPath> NarrowTimelineList::getTableIndexes() {
  return tableView ? tableView->indexPathsForVisibleRows() : std::vector<IndexPath>{};
}

// --- Table

int NarrowTimelineList::numberOfRows(TableView&, int) {
  // An empty list shows no "Load More" row either; 20 statuses give 21 rows when the form shows
  // it.
  if (theTweets_.empty()) return 0;
  return static_cast<int>(theTweets_.size()) + (showsLoadMoreRow() ? 1 : 0);
}

double NarrowTimelineList::heightForRow(TableView& table, const IndexPath& indexPath) {
  // The row just past the statuses is "Load More"; the range test also keeps a bad index away from
  // the list.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(theTweets_.size())) return kLoadMoreHeight;
  const MyStatusMini& status = mini(theTweets_[static_cast<std::size_t>(indexPath.row)]);
  // Without an installed shell the list measures as portrait.
  bool landscape = profileShell() && profileShell()->getCurrentOrientation() == 1;
  // Measuring a text is the dear part of a reload: each status is measured once per orientation.
  auto& heights = landscape ? landscapeHeights_ : portraitHeights_;
  // try_emplace leaves a known height alone, and the 0.0 is overwritten at once for a new ID.
  // Keying by ID rather than row keeps heights valid when the list grows or loses a row.
  auto [known, added] = heights.try_emplace(status.ID(), 0.0);
  // The row holds the text as its cell draws it, at the list's own width: the sheet the list stands in
  // keeps its width when the screen turns, so the text does not get the landscape screen's width.
  if (added) known->second = FirstLastExampleTableViewCell::rowHeight(status, table.bounds().size.width, landscape);
  return known->second;
}

std::shared_ptr<TableViewCell> NarrowTimelineList::cellForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(theTweets_.size())) {
    ProfileLoadMoreRow row = ProfileLoadMoreRow::make(table, kLoadMoreHeight, 18);
    row.cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    return keepLoadMoreRow(row);
  }
  const StatusRecord& status = *theTweets_[static_cast<std::size_t>(indexPath.row)];
  char identifier[32];
  std::snprintf(identifier, sizeof identifier, "%llu", static_cast<unsigned long long>(status.ID()));
  auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    // A cell is only ever reused for its own status, so these stay as first set.
    cell = std::make_shared<FirstLastExampleTableViewCell>(Rect(), identifier);
    bool fullNames = profileShell() && profileShell()->showNameOption() == 1;
    cell->setFirstText(fullNames ? status.name().text() : status.screenname().text());
    cell->setHasAttachments(status.hasAttachments());
    cell->setIsRT(status.isRT());
    cell->setRtImageUrl(status.rtImageUrl().text());
    cell->setRetweetedBy("Retweeted by " + status.retweetedBy().text());
    cell->setIsFave(status.isFave() != 0);
    cell->setIsMyownpost(status.isMyPost());
  }
  // Set on reused cells as well, since the posted age moves on between draws and the read mark
  // follows the record.
  cell->setPimageUrl(status.pImageURL().text());
  cell->setLastText(status.tweetText().text());
  cell->setIsUnread(!status.isRead());
  long long age = RelativeAge::ageOfCreatedAt(status.sinceTime().text()).value_or(kMonthsAge);
  cell->setTimePosted(RepliesViewController::getPostedTime(age));
  return cell;
}

void NarrowTimelineList::didSelectRow(TableView& table, const IndexPath& indexPath) {
  int count = static_cast<int>(theTweets_.size());
  // With 20 statuses, row 20 is "Load More" and asks for the next page instead of opening a tweet.
  if (indexPath.row == count && !theTweets_.empty()) {
    getOlderTweets();
    if (form_.spinnerOnLoadMore && loadingmore_) loadingmore_->startAnimating();
    table.deselectRow(indexPath, true);
    return;
  }
  table.deselectRow(indexPath, true);
  // Only a status still in the list opens.
  if (indexPath.row < 0 || indexPath.row >= count) return;
  auto status = theTweets_[static_cast<std::size_t>(indexPath.row)];
  // The detail screen gets the address of this object's own list, so the list has to outlive that
  // use. Rows removed there vanish from the table when viewWillAppear reloads it.
  auto detail = form_.detailGetsList ? TweetViewController::initWithStatus(status, &theTweets_)
                                     : TweetViewController::initWithStatus(status);
  if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

void NarrowTimelineList::scrollViewDidScroll(ScrollView& scrollView) {
  if (form_.pullToRefresh) pullHeader_.didScroll(scrollView);
}

void NarrowTimelineList::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  // performSecond turns this flag off, so repeated turns bring back the same row instead of
  // drifting to a new middle each time. A drag by the user turns measuring on again.
  scrollToCellNotSet_ = true;
  if (form_.pullToRefresh) refreshOnRelease(scrollView);
}

// --- Rotation

void NarrowTimelineList::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  ProfileNotice::recordOrientation(orientation);
  performRotationActions();
}

void NarrowTimelineList::didRotateFromInterfaceOrientation(int) { performSecond(); }

void NarrowTimelineList::performRotationActions() {
  if (!tableView) return;
  // Hidden before the early return, because performSecond shows the table again in either case.
  tableView->setHidden(true);
  std::vector<IndexPath> visible = tableView->indexPathsForVisibleRows();
  if (visible.empty() || !scrollToCellNotSet_) return;
  // Seven visible rows give index 3, the fourth of them. If row 0 is in view nothing is
  // remembered, and performSecond leaves the scroll position alone.
  midVis_ = static_cast<int>(visible.size()) / 2;
  if (visible.front().row == 0) ip_.reset();
  else ip_ = visible[static_cast<std::size_t>(midVis_)];
}

void NarrowTimelineList::performSecond() {
  if (!tableView) return;
  // The reload comes before the scroll so that the target position uses the new orientation's
  // heights, and the table is shown last so that the jump is not seen.
  tableView->reloadData();
  // The list may have shrunk since the row was measured: a row past the end is not scrolled to.
  if (ip_ && ip_->row < numberOfRows(*tableView, 0)) tableView->scrollToRow(*ip_, TableView::ScrollPosition::Middle, false);
  scrollToCellNotSet_ = false;
  tableView->setHidden(false);
}

}  // namespace veltrin
