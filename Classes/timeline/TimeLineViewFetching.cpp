// Fetching of the timeline screen: newer statuses with gap detection, older pages and gap loads.
#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/TimeLineView.h"

namespace veltrin {

using platform::foundation::Value;
using platform::ui::IndexPath;
using platform::ui::TableView;

namespace {
std::shared_ptr<MyStatus> gapRow(std::uint64_t id) { return std::make_shared<MyStatus>(MyStatus::initForGap(id)); }

std::vector<IndexPath> rowsFrom(int first, int count) {
  std::vector<IndexPath> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back(IndexPath::forRow(first + i, 0));
  return rows;
}
}  // namespace

std::vector<std::shared_ptr<MyStatus>> TimeLineView::statusesOf(const TwitterClient::Result& result, bool* isList) {
  std::vector<std::shared_ptr<MyStatus>> statuses;
  const platform::foundation::Array* entries = result ? result->asArray() : nullptr;
  *isList = entries != nullptr;
  if (!entries) return statuses;
  statuses.reserve(entries->size());
  for (const Value& entry : *entries) {
    // Entries that are no status (null, no ID, no author) keep their place as nothing.
    if (!entry.asDictionary() || !entry["user"].asDictionary()) {
      statuses.push_back(nullptr);
      continue;
    }
    auto status = std::make_shared<MyStatus>(entry);
    statuses.push_back(status->ID() == 0 ? nullptr : std::move(status));
  }
  return statuses;
}

bool TimeLineView::sameAccount(const std::string& requestAccount) const {
  return requestAccount == app().activeUsername();
}

void TimeLineView::getTimeline() {
  if (twitterClient) return;
  tweetsToLoad = app().tweetsToLoad();
  std::uint64_t sinceID = 0;
  detectingGap = false;
  auto& list = timelineList();
  if (list.size() >= 2) {
    if (!isGap(*list[1])) {
      sinceID = list[1]->ID();
      detectingGap = true;
    } else {
      sinceID = list[0]->ID();
    }
  } else if (list.size() == 1) {
    sinceID = list[0]->ID();
  }
  TwitterClient::Params params;
  if (sinceID != 0) params.set("since_id", std::to_string(sinceID));
  params.set("count", std::to_string(tweetsToLoad));
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(self(), &TimeLineView::timelineDidReceive);
  twitterClient->getTimeline(timelineKind(), params);
}

void TimeLineView::resetHeader(bool animated) {
  if (!tableView) return;
  if (animated)
    platform::ui::View::animate(0.2, [this] { tableView->setContentInset({}); });
  else
    tableView->setContentInset({});
  if (refreshHeaderView) refreshHeaderView->setState(PullHeaderNormal);
  stampRefreshHeader();
}

void TimeLineView::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  bool newStatuses = false;
  bool listWasEmpty = false;
  auto& list = timelineList();
  [&] {
    // A reply for an account that is no longer active belongs to none of the lists shown now.
    if (!sameAccount(requestAccount_)) return;
    if (client.hasError()) {
      if (client.errorDetail() != "timed out") showNotice(client.errorDetail());
      return;
    }
    bool isList = false;
    auto entries = statusesOf(result, &isList);
    if (!isList) return;
    int n = static_cast<int>(entries.size()) - (detectingGap ? 1 : 0);
    if (n <= 0) return;
    if (list.empty()) {
      listWasEmpty = true;
      if (tableView) tableView->setSeparatorColor(app().CellSep());
      hasGap = detectingGap = false;
    } else if (!entries.back()) {
      hasGap = detectingGap = false;
    } else {
      hasGap = entries.back()->ID() > list[0]->ID();
      if (detectingGap) {
        entries.pop_back();
        n = static_cast<int>(entries.size());
      }
    }
    const std::uint64_t topID = listWasEmpty ? 0 : list[0]->ID();
    const std::string account = app().activeUsername();
    auto& db = app().dbHandler();
    db.startTransaction();
    std::vector<std::shared_ptr<MyStatus>> fresh;
    fresh.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto& status = entries[static_cast<std::size_t>(i)];
      if (!status) continue;
      // Only statuses newer than the old top, each once, in the reply's order.
      if (!listWasEmpty && status->ID() <= topID) continue;
      if (!fresh.empty() && status->ID() >= fresh.back()->ID()) continue;
      status->setToRead(false);
      storeStatus(db, account, *status);
      fresh.push_back(status);
    }
    std::size_t inserted = fresh.size();
    // The gap row is stored with the statuses it follows, so a restart finds the hole again.
    std::shared_ptr<MyStatus> gap;
    if (hasGap && detectingGap && inserted > 0 && keepsGaps()) {
      gap = gapRow(fresh.back()->ID() + 1);
      storeStatus(db, account, *gap);
    }
    db.commitTransaction();
    if (inserted == 0) return;
    newStatuses = true;
    if (gap) fresh.push_back(gap);
    list.insert(list.begin(), fresh.begin(), fresh.end());
    unReadCount += static_cast<int>(inserted);
    setBadge();
    // The pane's row moves down by the rows put above it; the filtered list does not change.
    if (!searchOn) activeTweetIndex += static_cast<int>(fresh.size());
    // Unloaded by a memory warning meanwhile: the next load shows the list.
    if (!tableView) return;
    hh1 = tableView->contentSize().height;
    oldoffset = tableView->contentOffset().y;
    tableView->reloadData();
    highlightPaneRow();
    // The first rows of an empty list: beside it the pane shows the first, as an account change with rows
    // does.
    if (listWasEmpty && !activeStatus && app().getCurrentOrientation() == 1) showPaneWhole();
    hh2 = tableView->contentSize().height;
    if (!listWasEmpty && !_reloading) tableView->setContentOffset({0, hh2 - hh1 + oldoffset}, false);
  }();
  if (newStatuses) {
    if (!listWasEmpty && tableView) tableView->setContentOffset({0, hh2 - hh1 + oldoffset}, false);
    resetHeader(false);
    app().playSound();
  } else {
    resetHeader(true);
  }
  _reloading = false;
  if (!tableView) return;
  if (followsScrollToTop() && app().scrollToTop() == 1 && !list.empty() && !searchOn)
    tableView->scrollToRow(IndexPath::forRow(0, 0), TableView::ScrollPosition::Top, true);
}

void TimeLineView::footerAction() {
  if (searchOn) return;
  loadingmore->startAnimating();
  std::weak_ptr<TimeLineView> weak = self();
  olderTimer = platform::foundation::Timer::schedule(0.2, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->getOlderTweets();
  });
}

TimeLineView::ListEnd TimeLineView::listEnd() {
  auto& list = timelineList();
  if (list.empty()) return {};
  return {list.size(), list.front()->ID(), list.back()->ID()};
}

void TimeLineView::getOlderTweets() {
  auto& list = timelineList();
  // One request at a time, and none for a page already found to hold nothing new or whose failure is still
  // being shown: every wheel step at the end of the list would ask again.
  if (twitterClient || list.empty() || olderPagesEnd_ == listEnd() || olderFailureShowing()) {
    loadingmore->stopAnimating();
    return;
  }
  olderPagesEnd_.reset();
  const std::uint64_t maxID = list.back()->ID() - 1;
  TwitterClient::Params params;
  if (maxID != 0) {
    params.set("max_id", std::to_string(maxID));
    params.set("page", std::to_string(page));
    params.set("count", std::to_string(kOlderPageCount));
  }
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(self(), &TimeLineView::olderTweetsDidReceive);
  twitterClient->getTimeline(timelineKind(), params);
}

bool TimeLineView::olderFailureShowing() const {
  auto notice = olderFailureNotice_.lock();
  return notice && notice->isValid();
}

void TimeLineView::olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  loadingmore->stopAnimating();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    const int code = client.statusCode();
    const auto shownBefore = noticeTimer;
    showNotice(code == 400 || code == 403 ? client.errorDetail() : "Error Loading!");
    if (noticeTimer != shownBefore) olderFailureNotice_ = noticeTimer;
    return;
  }
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  auto& list = timelineList();
  if (list.empty()) return;
  const int base = static_cast<int>(list.size());
  std::uint64_t lowest = list.back()->ID();
  for (auto& status : entries) {
    // Older rows only, each once.
    if (!status || status->ID() >= lowest) continue;
    status->setToRead(true);
    status->setR_c(1);
    list.push_back(status);
    lowest = status->ID();
  }
  const int added = static_cast<int>(list.size()) - base;
  if (added == 0) olderPagesEnd_ = listEnd();
  if (added == 0 || !tableView) return;
  if (searchOn) {
    // The table shows the filtered list, which this page does not change.
    tableView->reloadData();
    return;
  }
  tableView->beginUpdates();
  tableView->insertRows(rowsFrom(base, added), TableView::RowAnimation::None);
  tableView->endUpdates();
}

void TimeLineView::getGapTweets() {
  auto& list = timelineList();
  const bool busy = twitterClient != nullptr;
  const int g = gapIndexPath ? gapIndexPath->row : -1;
  const bool loadable = !searchOn && g > 0 && g + 1 < static_cast<int>(list.size()) &&
                        list[static_cast<std::size_t>(g)] == gapStatus_ && gapStatus_ && isGap(*gapStatus_);
  if (busy || !loadable) {
    // Nothing will answer: the row must not keep turning.
    stopGapSpinner();
    return;
  }
  const std::uint64_t maxID = list[static_cast<std::size_t>(g - 1)]->ID() - 1;
  TwitterClient::Params params;
  if (static_cast<std::int64_t>(maxID) > 0) {
    params.set("max_id", std::to_string(maxID));
    params.set("page", "1");
    params.set("count", std::to_string(kGapPageCount));
  }
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(self(), &TimeLineView::gapTweetsDidReceive);
  twitterClient->getTimeline(timelineKind(), params);
}

void TimeLineView::gapTweetsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  stopGapSpinner();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    const int code = client.statusCode();
    showNotice(code == 400 || code == 403 ? client.errorDetail() : "Error Loading");
    return;
  }
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  if (entries.empty()) return;
  auto& list = timelineList();
  // The gap row may have moved since the tap; find it again.
  auto where = std::find(list.begin(), list.end(), gapStatus_);
  if (where == list.end() || where == list.begin() || where + 1 == list.end()) return;
  const int g = static_cast<int>(where - list.begin());
  const std::uint64_t belowID = list[static_cast<std::size_t>(g + 1)]->ID();
  std::uint64_t upper = list[static_cast<std::size_t>(g - 1)]->ID();
  const std::string account = app().activeUsername();
  auto& db = app().dbHandler();
  std::vector<std::shared_ptr<MyStatus>> fresh;
  bool closed = false;
  db.startTransaction();
  for (auto& status : entries) {
    if (!status) continue;
    if (belowID >= status->ID()) {
      closed = true;
      break;
    }
    // Rows between the row above and the one below, each once.
    if (status->ID() >= upper) continue;
    status->setToRead(false);
    storeStatus(db, account, *status);
    fresh.push_back(status);
    upper = status->ID();
  }
  const int k = static_cast<int>(fresh.size());
  std::shared_ptr<MyStatus> oldGap = gapStatus_;
  std::shared_ptr<MyStatus> newGap;
  if (closed) {
    deleteStoredGap(db, *oldGap);
  } else if (k > 0) {
    // The hole now starts below the oldest status loaded: the store finds a gap under the status one below it.
    deleteStoredGap(db, *oldGap);
    newGap = gapRow(fresh.back()->ID() + 1);
    storeStatus(db, account, *newGap);
  }
  db.commitTransaction();
  unReadCount += k;
  setBadge();

  if (closed)
    list.erase(list.begin() + g);
  else if (newGap)
    list[static_cast<std::size_t>(g)] = newGap;
  list.insert(list.begin() + g, fresh.begin(), fresh.end());
  gapStatus_ = closed ? nullptr : list[static_cast<std::size_t>(g + k)];
  if (!searchOn && activeStatus) {
    auto active = std::find(list.begin(), list.end(), activeStatus);
    if (active != list.end()) activeTweetIndex = static_cast<int>(active - list.begin());
  }
  gapIndexPath = closed ? std::nullopt : std::optional<IndexPath>(IndexPath::forRow(g + k, 0));
  if (!tableView) return;
  if (searchOn) {
    tableView->reloadData();
    highlightPaneRow();
    return;
  }
  tableView->beginUpdates();
  if (closed) tableView->deleteRows({IndexPath::forRow(g, 0)}, TableView::RowAnimation::None);
  if (k > 0) tableView->insertRows(rowsFrom(g, k), TableView::RowAnimation::None);
  tableView->endUpdates();
  tableView->setHidden(true);
  const int target = std::min(g + k, static_cast<int>(list.size()) - 1);
  if (target >= 0) tableView->scrollToRow(IndexPath::forRow(target, 0), TableView::ScrollPosition::Bottom, false);
  tableView->setHidden(false);
  tableView->reloadData();
  highlightPaneRow();
}

}  // namespace veltrin
