/*
 * Loads, shows and pages the statuses of one list, kept newest first in listStatuses. A short
 * timer started in viewDidLoad, or a pull past the threshold, calls getTimeline, whose answer goes
 * on top; the last row calls getOlderTweets, whose answer goes at the end. Both share the single
 * twitterClient slot, so a refresh and an older page are not out together. statusesOf filters both
 * replies, pageFailed reports both kinds of failure, and _reloading marks a pull from release
 * until its answer.
 */
#include "Classes/lists/ListStatusesViewController.h"

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/lists/ListStatusPages.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/variants/LoadMoreCell.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"

namespace veltrin {

using platform::foundation::Value;
using platform::graphics::Color;
using platform::ui::Rect;
using platform::ui::TableView;

std::shared_ptr<ListStatusesViewController> ListStatusesViewController::initWithList(std::shared_ptr<ListItem> list) {
  auto screen = std::make_shared<ListStatusesViewController>();
  screen->theListItem_ = std::move(list);
  return screen;
}

ListStatusesViewController::~ListStatusesViewController() {
  if (twitterClient) twitterClient->cancel();
  if (startTimer) startTimer->invalidate();
}

void ListStatusesViewController::viewDidLoad() {
  listStatuses.clear();
  navigationItem()->setTitle("List's Tweets");
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  // The table is clear: the view draws the screen's own ground under it, the pull header's, so an empty
  // list shows this screen and not the one it was pushed over.
  const Color ground = app().theTheme() == 0 ? Color::fromWhite(40 / 255.0) : Color::fromWhite(235 / 255.0);
  view()->setBackgroundColor(ground);
  tableView->setBackgroundColor(Color::clear());
  filteredList.clear();
  tableView->setSeparatorColor(Color::clear());
  addCloseButton();
  // A header left from an earlier load is kept; viewDidUnload drops it, so that a new table gets
  // its own. Its top lies at minus its height, which puts it just above the first row, out of
  // sight until the table is pulled down.
  if (!PullRefreshNoTimeView) {
    const double h = tableView->bounds().size.height;
    PullRefreshNoTimeView = std::make_shared<PullRefreshNoTime>(Rect(0, -h, 320, h));
    PullRefreshNoTimeView->setBackgroundColor(ground);
    tableView->addSubview(PullRefreshNoTimeView);
    tableView->setShowsVerticalScrollIndicator(true);
  }
  failureWord = EmptyListWord::addTo(*tableView);
  tweetsToLoad = 100;
  std::weak_ptr<ListStatusesViewController> weak = selfAs<ListStatusesViewController>();
  // The first load waits for a one-shot timer, so it starts after viewDidLoad has returned. The
  // weak pointer lets the screen go before the timer fires.
  startTimer = platform::foundation::Timer::schedule(0.01, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->getTimeline();
  });
  page = 1;
}

void ListStatusesViewController::viewWillAppear(bool) {
  if (isViewLoaded()) reloadTable();
}

void ListStatusesViewController::viewDidUnload() {
  PullRefreshNoTimeView.reset();
  failureWord.reset();
  filteredList.clear();
  ListTableScreen::viewDidUnload();
}

std::vector<std::shared_ptr<MyStatusMini>> ListStatusesViewController::statusesOf(const TwitterClient::Result& result,
                                                                                  bool* isList) const {
  std::vector<std::shared_ptr<MyStatusMini>> statuses;
  const auto* entries = result ? result->asArray() : nullptr;
  *isList = entries != nullptr;
  // isList is already set here, so a caller can tell a reply that is no array from an array
  // without usable entries: [null] gives true and no statuses.
  if (!entries) return statuses;
  for (const Value& entry : *entries) {
    // Nulls, entries without an author and entries without an ID are no rows.
    if (!entry.asDictionary() || !entry["user"].asDictionary()) continue;
    auto status = std::make_shared<MyStatusMini>(entry);
    if (status->ID() == 0) continue;
    status->setToRead(true);
    statuses.push_back(std::move(status));
  }
  return statuses;
}

void ListStatusesViewController::sendListRequest(const TwitterClient::Params& params,
                                                 void (ListStatusesViewController::*action)(TwitterClient&,
                                                                                            TwitterClient::Result)) {
  twitterClient = TwitterClient::create(selfAs<ListStatusesViewController>(), action);
  ListStatusPages::request(*twitterClient, theListItem_, params);
}

void ListStatusesViewController::getTimeline() {
  if (twitterClient) return;
  showNotice("Loading...");
  // The first row holds the newest ID, so only statuses above it are asked for; an empty list
  // passes 0, which drops the bound.
  sendListRequest(ListStatusPages::newer(listStatuses.empty() ? 0 : listStatuses.front()->ID(), tweetsToLoad),
                  &ListStatusesViewController::timelineDidReceive);
}

void ListStatusesViewController::pageFailed(TwitterClient& client) {
  const int code = client.statusCode();
  // The client's own error text is shown for 400 and 403 only; other failures get the fixed
  // sentence.
  const std::string failure = code == 400 || code == 403 ? client.errorDetail() : "Error Loading tweets!";
  showError(failure);
  if (failureWord) failureWord->pageFailed(failure, listStatuses.empty());
}

std::vector<platform::ui::IndexPath> ListStatusesViewController::getTableIndexes() {
  if (!tableView) return {};
  return tableView->indexPathsForVisibleRows();
}

void ListStatusesViewController::doRefresh() {
  markAsRead();
  getTimeline();
}

void ListStatusesViewController::markAsRead() {
  for (const auto& status : listStatuses) status->setToRead(true);
  tabBarItem()->setBadgeValue(std::nullopt);
}

void ListStatusesViewController::dataSourceDidFinishLoadingNewData() {
  _reloading = false;
  if (!tableView) return;
  platform::ui::View::animate(5.0, [this] { tableView->setContentInset({}); });
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

platform::graphics::Image ListStatusesViewController::convertImage(const platform::graphics::Image& image) {
  return DBHandlerUpdate::convertImage(image);
}

platform::graphics::Image ListStatusesViewController::resizeImage(const platform::graphics::Image& image) {
  return DBHandlerUpdate::resizeImage(image, 48);
}

void ListStatusesViewController::resetHeader(bool animated) {
  if (!tableView) return;
  if (animated)
    platform::ui::View::animate(0.2, [this] { tableView->setContentInset({}); });
  else
    tableView->setContentInset({});
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

void ListStatusesViewController::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  hideNotice();
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  if (client.hasError())
    pageFailed(client);
  else if (isList && failureWord)
    failureWord->serviceAnswered();
  // With nothing to add the rows stay as they are, but the pull must still be ended: a set
  // _reloading would block the next one.
  if (client.hasError() || entries.empty()) {
    resetHeader(true);
    _reloading = false;
    return;
  }
  // viewDidLoad made the separators clear so that an empty table shows no lines; the first rows
  // bring them back.
  if (listStatuses.empty() && tableView) tableView->setSeparatorColor(app().CellSep());
  if (app().badges() == 0) tabBarItem()->setBadgeValue(std::to_string(entries.size()));
  // A full page may leave a hole below it: it replaces the list.
  if (static_cast<int>(entries.size()) >= tweetsToLoad) listStatuses.clear();
  // Newer entries go in front in the order of the reply. With tweetsToLoad at 100, 7 entries over
  // 40 rows make 47, while 100 entries replace the 40 and leave 100.
  listStatuses.insert(listStatuses.begin(), entries.begin(), entries.end());
  _reloading = false;
  if (!tableView) return;
  tableView->reloadData();
  tableView->setContentOffset({0, 0}, false);
  resetHeader(false);
}

void ListStatusesViewController::getOlderTweets() {
  if (twitterClient || listStatuses.empty()) {
    // didSelectRow has already started the spinner, and with no request sent by this call no
    // answer to it would stop the spinner.
    if (loadingmore) loadingmore->stopAnimating();
    return;
  }
  // The last row is the bound, and it moves down with each page added, so page itself is not
  // advanced here.
  sendListRequest(ListStatusPages::older(listStatuses.back()->ID(), page),
                  &ListStatusesViewController::olderTweetsDidReceive);
}

void ListStatusesViewController::olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  if (loadingmore) loadingmore->stopAnimating();
  if (client.hasError()) {
    pageFailed(client);
    return;
  }
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  if (!isList) return;
  if (!entries.empty()) {
    std::vector<IndexPath> rows;
    for (auto& status : entries) {
      // The first new row takes the place of the Load More row, which moves down: with 20 statuses
      // shown that is row 20, and 20 more put Load More at row 40.
      rows.push_back(IndexPath::forRow(static_cast<int>(listStatuses.size()), 0));
      listStatuses.push_back(status);
    }
    if (!tableView) return;
    tableView->beginUpdates();
    tableView->insertRows(rows, TableView::RowAnimation::Bottom);
    tableView->endUpdates();
  }
  if (tableView) tableView->reloadData();
}

// Picks the largest whole unit by integer division: 3599 gives "59 m", 90000 gives "1 d" and
// 1209600 gives "2 w". From 2419200 seconds, which is 28 days, the text is "months", as it is when
// no age can be had from the text.
std::string ListStatusesViewController::getPostedTime(const std::string& createdAt) {
  auto age = RelativeAge::ageOfCreatedAt(createdAt);
  if (!age) return "months";
  const long long seconds = *age;
  auto text = [](long long value, const char* unit) { return std::to_string(value) + " " + unit; };
  if (seconds < 60) return text(seconds, "s");
  if (seconds < 3600) return text(seconds / 60, "m");
  if (seconds < 86400) return text(seconds / 3600, "h");
  if (seconds < 604800) return text(seconds / 86400, "d");
  if (seconds < 2419200) return text(seconds / 604800, "w");
  return "months";
}

int ListStatusesViewController::numberOfRows(TableView&, int) {
  // The extra row is Load More: 3 statuses make 4 rows, and row 3 is past the end of listStatuses,
  // so the other row methods test for it before they index. An empty list has no such row, since
  // there is no oldest ID to page from.
  return listStatuses.empty() ? 0 : static_cast<int>(listStatuses.size()) + 1;
}

double ListStatusesViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(listStatuses.size())) return kLoadMoreHeight;
  const auto& status = *listStatuses[static_cast<std::size_t>(indexPath.row)];
  // The row holds the text as its cell draws it, at the list's own width: the sheet the list stands in
  // keeps its width when the screen turns.
  return FirstLastExampleTableViewCell::rowHeight(status, table.bounds().size.width, app().getCurrentOrientation() == 1);
}

std::shared_ptr<platform::ui::TableViewCell> ListStatusesViewController::cellForRow(TableView& table,
                                                                                   const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(listStatuses.size())) {
    auto parts = LoadMoreCell::dequeue(table, 56, Color::darkGray(), true, app().CellBackGround());
    // The parts are kept because the spinner is started in didSelectRow and stopped in the
    // older-page methods, outside this cell.
    loadMoreCell = parts.cell;
    lm = parts.label;
    loadingmore = parts.spinner;
    return parts.cell;
  }
  const auto& status = listStatuses[static_cast<std::size_t>(indexPath.row)];
  // One cell per status: a reused cell already carries the status's fixed parts.
  const std::string identifier = std::to_string(status->ID());
  auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<FirstLastExampleTableViewCell>(Rect(), identifier);
    cell->setFirstText(app().showNameOption() == 0 ? status->screenname().text() : status->name().text());
    cell->setHasAttachments(status->hasAttachments());
    cell->setIsRT(status->isRT());
    cell->setRtImageUrl(status->rtImageUrl().text());
    cell->setRetweetedBy("Retweeted by " + status->retweetedBy().text());
    cell->setIsFave(status->isFave() == 1);
    cell->setIsMyownpost(status->isMyPost());
  }
  // These are set on each draw, reused cell or not, because the age text goes on changing while
  // the status's ID stays the same.
  cell->setPimageUrl(status->pImageURL().text());
  cell->setLastText(status->tweetText().text());
  cell->setTimePosted(getPostedTime(status->sinceTime().text()));
  return cell;
}

void ListStatusesViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(listStatuses.size())) {
    if (loadingmore) loadingmore->startAnimating();
    getOlderTweets();
  } else {
    lists().pushTweet(*this, listStatuses[static_cast<std::size_t>(indexPath.row)]);
  }
  table.deselectRow(indexPath, true);
}

void ListStatusesViewController::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
  if (!scrollView.isDragging() || !PullRefreshNoTimeView || _reloading) return;
  PullRefreshNoTimeView->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void ListStatusesViewController::scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool) {
  // An offset of -70 starts a load and -64 does not. twitterClient is tested before _reloading is
  // set, because getTimeline returns at once while a request is out and the flag would then wait
  // for the answer to a refresh that was not sent.
  if (scrollView.contentOffset().y <= kPullThreshold && !_reloading && !twitterClient) {
    _reloading = true;
    if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderLoading);
    // The inset leaves room above the rows for the header while it loads; resetHeader takes it
    // away.
    platform::ui::View::animate(0.3, [this] { tableView->setContentInset({kLoadingInset, 0, 0, 0}); });
    getTimeline();
  }
}

}  // namespace veltrin
