// The search tab's query, paging, table, pull-to-refresh and avatars.
#include <cmath>

#include "Classes/api/StringUtils.h"
#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/SearchView.h"
#include "Classes/store/NumberText.h"
#include "Classes/timeline/RowAvatars.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

using platform::foundation::Value;
using platform::graphics::Color;
using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::View;

namespace {

// A term as it arrives may carry percent escapes ("hash://" links); it is decoded once, here. A text
// whose escapes do not decode (a lone "%") is taken as it stands.
std::string decodedTerm(const std::string& term) {
  return platform::foundation::text::replacePercentEscapes(term).value_or(term);
}

// The left cap is 0 and only the top cap varies: cellForRow passes 26 for the user's own posts and
// for mentions, and 2 for the other rows and the selected look, so the cap has to go with the
// image it is given for.
std::shared_ptr<View> backgroundImage(const std::string& name, int topCap) {
  return std::make_shared<platform::ui::ImageView>(BundleImages::named(name).stretchable(0, topCap));
}
}  // namespace

// The term is encoded so that an "&" or "=" inside it cannot end the q field: "a&b" gives
// "q=a%26b&rpp=40".
std::string SearchView::firstPageBody(const std::string& term) {
  return "q=" + encodeAsURIComponent(term) + "&rpp=" + std::to_string(kResultsPerPage);
}

// Decoding comes before the blank check, so "%20%20" counts as blank and returns before anything
// on the screen is touched. The term has to be stored before doRefresh at the end, because
// doRefresh sends nothing without one.
void SearchView::updateSearch(const std::string& term) {
  const std::string decoded = RecentSearchesStore::searchWords(decodedTerm(term));
  if (decoded.empty()) return;
  // Asking for the view loads it if another screen sends a term before this tab was opened; the
  // search bar and table used below exist only after that.
  view();
  dismissPopover();
  searchTerm = decoded;
  searchBar->setText(*searchTerm);
  searchBar->resignFirstResponder();
  // The old next_page belongs to the old term. The results go before reloadData, so that
  // numberOfRows answers 0 and the table asks for no row of the former list.
  paging.clear();
  dropResults();
  tableView->reloadData();
  // The new results start at the top, not where the old ones were scrolled to (past their end, a
  // shorter list would show no row at all).
  tableView->setContentOffset({0, 0});
  // Orientation 0 is portrait, the one heightForRow measures with portraitHeight. The pane's view
  // stays hidden until timelineDidReceive has a result to put in it.
  if (app().getCurrentOrientation() == 0) hideTopView();
  topView->setHidden(true);
  doRefresh();
}

// The account is noted before the request leaves, so that timelineDidReceive can tell whether the
// user switched accounts while it was under way. startRequest comes first because the next line
// sends through twitterClient.
void SearchView::sendFirstPage(const std::string& term) {
  requestAccount_ = app().activeUsername();
  startRequest(TwitterClient::create(searchSelf(), &SearchView::timelineDidReceive));
  twitterClient->searchForTerm(firstPageBody(term));
}

// The guard stands before the notice: a call that sends nothing must not put up "Searching", since
// no reply would come to hide it.
void SearchView::doRefresh() {
  dismissPopover();
  if (requestInFlight() || !searchTerm) return;
  // With the last reply's members gone, this search starts over at the first page, and "Load More"
  // follows the next_page of the new reply.
  paging.clear();
  putUpNotice("Searching");
  sendFirstPage(*searchTerm);
  recentSearchesArray = RecentSearchesStore::add(*searchTerm);
}

void SearchView::doSearchWithTerm(const std::string& term) {
  if (requestInFlight()) return;
  putUpNotice("Searching");
  // The body for a further page comes from the last reply, and the term plays no part in it. The
  // term is used when no next page is held, and the search is then a first page.
  if (auto body = paging.nextPageBody()) {
    requestAccount_ = app().activeUsername();
    startRequest(TwitterClient::create(searchSelf(), &SearchView::timelineDidReceive));
    twitterClient->searchForTerm(*body);
  } else {
    sendFirstPage(term);
  }
}

void SearchView::dismissError() { hideNotice(); }

// A timer that is still valid means the failure notice has not been taken down yet. It is stopped
// first so that it cannot fire later, when another notice may be showing; the template then closes
// its own timed notice.
void SearchView::closeTimedNotice() {
  if (errorTimer && errorTimer->isValid()) {
    errorTimer->invalidate();
    dismissError();
  }
  TimeLineView::closeTimedNotice();
}

// Closes the gap that a pull opened above the list and clears _reloading, without which
// scrollViewDidScroll and scrollViewDidEndDragging would ignore later pulls. It also runs after
// searches that no pull started, where the inset is already zero.
void SearchView::resetPull() {
  View::animate(0.2, [this] { tableView->setContentInset({}); });
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
  _reloading = false;
}

void SearchView::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // The request is ended before the early returns below, so that each way out leaves the screen
  // free for the next search. The "Searching" notice is hidden before showFailure may put up its
  // own.
  endRequest();
  hideNotice();
  // With the view unloaded the results went with it, and the next load starts empty: the page has no
  // list to join.
  if (!tableView) {
    // resetPull animates the table, which is gone here, so just the flag is cleared.
    _reloading = false;
    return;
  }
  tableView->setHidden(false);
  // A page asked for another account joins none of this account's results.
  if (!sameAccount(requestAccount_)) {
    resetPull();
    return;
  }
  if (client.hasError()) {
    // The failure text goes to failureWord together with whether the list is empty, because a
    // failed further page or refresh leaves the earlier results in place.
    SearchPaging::showFailure(app(), searchSelf(), client, errorTimer);
    const std::string why = SearchPaging::failureText(client.statusCode(), client.errorDetail());
    if (failureWord) failureWord->pageFailed(why, searchResults.empty());
  } else if (result && result->isDictionary()) {
    if (paging.mergeReply(*result, *tableView, searchResults, hasMore)) activeTweetIndex = 0;
    if (failureWord) failureWord->serviceAnswered();
  }
  resetPull();
  // updateSearch hid the pane's view, and it stays hidden while there is nothing to show. After a
  // failed refresh the earlier results are still listed, so the pane comes back.
  if (searchResults.empty()) return;
  topView->setHidden(false);
  // A result already in the pane stays there when a further page arrives, so the reader is not
  // moved away from it.
  if (!activeResult) {
    activeResult = searchResults.front();
    showSearchTweet(activeResult, false);
  }
}

// What is saved is the last term searched, not the text in the bar: after a search for "cats",
// typing "dogs" without searching still saves "cats". The bar's text is tested only for being
// empty.
void SearchView::saveSearch() {
  dismissPopover();
  if (requestInFlight() || searchBar->text().empty() || !searchTerm) return;
  putUpNotice("Saving...");
  requestAccount_ = app().activeUsername();
  startRequest(TwitterClient::create(searchSelf(), &SearchView::didChangeSaveState));
  twitterClient->saveSearch(*searchTerm);
}

// A save or a lookup answered while the view is unloaded touches no view: the saved search joins the
// lists, and a user found or not found opens nothing over a screen that is not shown.
void SearchView::didChangeSaveState(TwitterClient& client, TwitterClient::Result result) {
  endRequest();
  hideNotice();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError() || !result || !result->isDictionary()) return;
  const Value& id = (*result)["id"];
  const Value& saved = (*result)["query"];
  // Both members are checked before anything is stored, so no query is kept without its id.
  if (!id.isNumber() || !saved.isString()) return;
  if (auto* search = searchApp()) appendSavedSearchPair(*search, *saved.asString(), numberText(id));
}

void SearchView::fetchUserInfo(const std::string& name) {
  if (requestInFlight() || name.empty()) return;
  putUpNotice("Searching for User");
  requestAccount_ = app().activeUsername();
  startRequest(TwitterClient::create(searchSelf(), &SearchView::userInfoFetched));
  twitterClient->getUser(name);
}

void SearchView::userInfoFetched(TwitterClient& client, TwitterClient::Result result) {
  endRequest();
  hideNotice();
  if (!isViewLoaded() || !sameAccount(requestAccount_)) return;
  if (client.hasError() || !result || !result->isDictionary()) {
    showAlert("Not Found", "User not Found.");
    return;
  }
  const Value& r = *result;
  auto text = [&r](const char* key) { return DecodedText::fromMember(r, key); };
  auto count = [&r](const char* key) { return static_cast<int>(r[key].longLongValue()); };
  // The avatar URL in the reply names the small size; "me_normal.png" becomes "me_bigger.png",
  // which asks for the larger one.
  const std::string avatar = platform::foundation::text::replaceAll(text("profile_image_url").text(), "_normal", "_bigger");
  // The arguments go by position, and the four counts in a row have the same type: statuses,
  // favourites, friends, followers. A swapped pair would still compile and show wrong numbers.
  auto user = std::make_shared<UserAccount>(r["id"], text("screen_name"), text("name"), DecodedText(avatar),
                                            text("description"), text("url"), platform::graphics::Image(), DecodedText(),
                                            0, DecodedText(), text("location"), count("statuses_count"),
                                            count("favourites_count"), count("friends_count"), count("followers_count"),
                                            text("created_at"), r["verified"].boolValue() ? 1 : 0);
  if (auto* search = searchApp()) search->openUserProfile(*this, user);
}

void SearchView::searchButtonClicked(platform::ui::SearchBar& bar) { updateSearch(bar.text()); }

// --- table

int SearchView::numberOfRows(TableView&, int) {
  // With 40 results and more to come there are 41 rows: 0 to 39 are results and 40 is "Load More".
  // An empty list has no "Load More" row, whatever hasMore says. The other table methods take a
  // row at or past the size of searchResults as that extra row.
  if (searchResults.empty()) return 0;
  return static_cast<int>(searchResults.size()) + (hasMore ? 1 : 0);
}

double SearchView::heightForRow(TableView&, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(searchResults.size())) return kLoadMoreHeight;
  SearchItem& item = *searchResults[static_cast<std::size_t>(indexPath.row)];
  if (app().getCurrentOrientation() == 0) return item.portraitHeight();
  return app().split() == 1 ? item.landscapeHeight() : item.landscapeHeightList();
}

std::shared_ptr<platform::ui::TableViewCell> SearchView::cellForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(searchResults.size())) return SearchPaging::loadMoreCell(table, app().CellBackGround());
  auto item = searchResults[static_cast<std::size_t>(indexPath.row)];
  auto cell = std::dynamic_pointer_cast<SearchCell>(table.dequeueReusableCell(SearchCell::kReuseIdentifier));
  if (!cell) cell = SearchCell::create();
  cell->setDelegate(std::weak_ptr<SearchCellDelegate>(searchSelf()));
  cell->setStatus(item);
  auto& images = app().imageStore();
  if (auto found = images.find(item->pImageURL().text()); found != images.end()) {
    cell->avatar()->setImage(*found->second, 0);
    cell->avatar()->setImage(*found->second, 1);
  } else {
    // A reused cell may still hold the avatar of its former result, so both states are blanked
    // until the right one arrives.
    cell->avatar()->setImage(platform::graphics::Image(), 0);
    cell->avatar()->setImage(platform::graphics::Image(), 1);
    // No download starts for rows that pass by during a scroll; loadImagesForOnscreenRows fetches
    // the missing ones once the table comes to rest.
    if (!table.isDragging() && !table.isDecelerating()) startIconDownload(item, indexPath);
  }
  const bool light = app().theTheme() == 1;
  // The user's own post is tested first, so one that also mentions the user gets the look of an
  // own post.
  if (item->isMyPost())
    cell->setBackgroundView(backgroundImage(light ? "cellBack2Mention.png" : "cellBackDark.png", 26));
  else if (item->isMentioned())
    cell->setBackgroundView(backgroundImage(light ? "cellBack2.png" : "cellBackDark3.png", 26));
  else
    cell->setBackgroundView(backgroundImage(app().CellBackGround(), 2));
  cell->setSelectedBackgroundView(backgroundImage(light ? "cellBackSelected2.png" : "cellBackSelected.png", 2));
  return cell;
}

void SearchView::didSelectRow(TableView& table, const IndexPath& indexPath) {
  if (searchResults.empty()) return;
  if (indexPath.row >= static_cast<int>(searchResults.size())) {
    // hasMore can be true while no next_page is held, for instance after doRefresh cleared paging
    // and its request failed. There is then nothing to ask for, and the tap removes the row.
    if (paging.next_page) {
      doSearchWithTerm(searchTerm.value_or(std::string()));
    } else if (hasMore) {
      // hasMore changes before the row is deleted because the table checks the new count against
      // the deletion: 41 rows less one must match the 40 that numberOfRows now gives.
      hasMore = false;
      table.beginUpdates();
      table.deleteRows({indexPath}, TableView::RowAnimation::Left);
      table.endUpdates();
    }
    return;
  }
  activeTweetIndex = indexPath.row;
  activeResult = searchResults[static_cast<std::size_t>(indexPath.row)];
  // The scroll waits 0.45 seconds, while showSearchTweet below goes ahead at once with the slide.
  // The timer holds the screen weakly, so a pending scroll does not keep it alive.
  if (app().getCurrentOrientation() == 0 && !sliden) {
    std::weak_ptr<SearchView> weak = searchSelf();
    scrollTimer = platform::foundation::Timer::schedule(0.45, false, [weak, indexPath](platform::foundation::Timer&) {
      if (auto screen = weak.lock()) screen->doascroll(indexPath);
    });
  }
  showSearchTweet(activeResult, true);
}

void SearchView::doascroll(const IndexPath& indexPath) {
  // The list may have become shorter while the timer ran: row 30 of 40 no longer exists if a new
  // search emptied the table, and scrolling to it would be out of range.
  if (indexPath.row < tableView->numberOfRowsInSection(0))
    tableView->scrollToRow(indexPath, TableView::ScrollPosition::Middle, true);
}

// --- scrolling and pull

void SearchView::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
  // The header follows the finger only. During a reload it is left alone, so that it keeps its
  // loading look.
  if (!scrollView.isDragging() || !PullRefreshNoTimeView || _reloading) return;
  PullRefreshNoTimeView->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void SearchView::scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) {
  scrollToCellNotSet = true;
  if (!willDecelerate) loadImagesForOnscreenRows();
  // Offsets above the top are negative, so letting go at -95 refreshes and at -60 does not. The
  // conditions under which doRefresh would send nothing are tested here first; otherwise
  // _reloading would be set with no reply coming to clear it.
  if (scrollView.contentOffset().y <= kPullThreshold && !_reloading && !requestInFlight() && searchTerm) {
    _reloading = true;
    doRefresh();
    if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderLoading);
    // The inset of 85 keeps the list below the loading header until resetPull takes it back.
    View::animate(0.3, [this] { tableView->setContentInset({kLoadingInset, 0, 0, 0}); });
  }
}

void SearchView::scrollViewDidEndDecelerating(platform::ui::ScrollView&) { loadImagesForOnscreenRows(); }

// Does the work of resetPull, but lets the list close over 5 seconds instead of 0.2.
void SearchView::dataSourceDidFinishLoadingNewData() {
  _reloading = false;
  View::animate(5.0, [this] { tableView->setContentInset({}); });
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

// --- avatars

void SearchView::startIconDownload(const std::shared_ptr<SearchItem>& item, const IndexPath& indexPath) {
  // Downloads are filed under the row's index path, and appImageDidLoad finds them again by that
  // path.
  RowAvatars::startDownload(resultIconDownloads, item, indexPath,
                            std::shared_ptr<SearchIconDownloaderDelegate>(searchSelf()));
}

void SearchView::loadImagesForOnscreenRows() {
  if (searchResults.empty()) return;
  auto& images = app().imageStore();
  for (const IndexPath& path : tableView->indexPathsForVisibleRows()) {
    // The visible rows can include "Load More", whose index equals the number of results and has
    // no item behind it.
    if (path.row < 0 || path.row >= static_cast<int>(searchResults.size())) continue;
    auto item = searchResults[static_cast<std::size_t>(path.row)];
    if (!images.count(item->pImageURL().text())) startIconDownload(item, path);
  }
}

void SearchView::appImageDidLoad(const IndexPath& indexPath) {
  auto found = resultIconDownloads.find(indexPath);
  // The download may have been dropped from the map before its answer came; there is then no
  // result to match the image with.
  if (found == resultIconDownloads.end()) return;
  auto downloader = found->second;
  const std::string& url = downloader->st()->pImageURL().text();
  auto image = app().imageStore().find(url);
  if (image == app().imageStore().end() || !image->second) return;
  // The pane takes its avatar from the cache, which the rows fill: a result shown before its row's
  // avatar arrived (the first result after every search) takes it now.
  if (activeResult && profileButton && activeResult->pImageURL().text() == url)
    profileButton->setImage(*image->second, platform::ui::Button::Normal);
  // A row scrolled out of sight has no cell, and "Load More" is not a SearchCell; both give null
  // here.
  auto cell = std::dynamic_pointer_cast<SearchCell>(tableView->cellForRow(indexPath));
  // The row may show another result by now.
  if (!cell || cell->status() != downloader->st()) return;
  RowAvatars::reveal(*cell->avatar(), *image->second);
}

}  // namespace veltrin
