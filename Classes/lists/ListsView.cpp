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

std::shared_ptr<ListsView> ListsView::create() {
  if (!platform::ui::InterfaceFile::exists("TimeLineView")) registerInterfaceFile();
  return std::make_shared<ListsView>();
}

void ListsView::viewDidLoad() {
  // Nothing is fetched when the view loads: a list is picked first.
  loadingView_ = true;
  TimeLineView::viewDidLoad();
  loadingView_ = false;
  replaceFooterWithLoadMoreRow();
  tweetsToLoad = kRefreshCount;
  topView->setHidden(true);
  if (!PullRefreshNoTimeView) {
    const platform::ui::Rect bounds = tableView->bounds();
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
}

void ListsView::viewWillAppear(bool) {
  setLayoutForOrientation();
  setTheme();
}

void ListsView::setTheme() {
  TimeLineView::setTheme();
  if (b1) b1->setImage(BundleImages::named(app().theTheme() == 1 ? "mylists2.png" : "mylists.png"), 0);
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
  presentFormSheet(app().makeProfileNamed(activeStatus->screenname().text()));
}

std::optional<std::string> ListsView::mailBoxName(const MyStatus& status, bool fromRow) const {
  if (!fromRow) return std::nullopt;
  return status.screenname().text();
}

void ListsView::changeAccounts() {
  cancelConnection();
  filteredList.clear();
  activeStatus.reset();
  topView->setHidden(true);
  tableView->reloadData();
  if (app().getCurrentOrientation() == 0) hideTopView();
}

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

void ListsView::firstLaunch() {
  if (filteredList.empty()) showTrends();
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
  popoverController->setPopoverContentSize({420, view()->bounds().size.height - 110});
  popoverController->presentPopoverFromBarButtonItem(bookmarkButton, platform::ui::Popover::ArrowAny, true);
}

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
    platform::ui::View::animate(0.2, [this] { tableView->setContentInset({}); });
    restHeader();
    return;
  }
  putUpNotice("Loading...");
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(me(), &ListsView::timelineDidReceive);
  ListStatusPages::request(*twitterClient, theListItem,
                           ListStatusPages::newer(filteredList.empty() ? 0 : filteredList.front()->ID(), tweetsToLoad));
}

void ListsView::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  app().hideNotification(*view());
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
  if (client.hasError()) {
    pageFailed(client);
  } else if (!entries.empty()) {
    const int n = static_cast<int>(entries.size());
    if (filteredList.empty()) tableView->setSeparatorColor(app().CellSep());
    for (auto& status : entries) {
      status->setToRead(true);
      status->setR_c(1);
    }
    const bool replaces = n >= tweetsToLoad;
    if (replaces) filteredList.clear();
    filteredList.insert(filteredList.begin(), entries.begin(), entries.end());
    tableView->reloadData();
    activeTweetIndex = replaces ? 0 : activeTweetIndex + n;
    tableView->setContentOffset({0, 0}, false);
    tableView->setContentInset({});
    restHeader();
    topView->setHidden(false);
    if (!activeStatus) {
      activeStatus = filteredList.front();
      showTweet(activeStatus, false);
    }
    return;
  }
  platform::ui::View::animate(0.2, [this] { tableView->setContentInset({}); });
  restHeader();
}

void ListsView::restHeader() {
  _reloading = false;
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderNormal);
}

void ListsView::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
  if (!scrollView.isDragging() || !PullRefreshNoTimeView || _reloading) return;
  PullRefreshNoTimeView->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void ListsView::scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) {
  scrollToCellNotSet = true;
  if (!willDecelerate) loadImagesForOnscreenRows();
  if (scrollView.contentOffset().y > kPullThreshold || _reloading || twitterClient) return;
  _reloading = true;
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->setState(PullHeaderLoading);
  platform::ui::View::animate(0.3, [this] { tableView->setContentInset({kLoadingInset, 0, 0, 0}); });
  // Last: with no list chosen the pull ends at once.
  doRefresh();
}

void ListsView::getOlderTweets() {
  if (twitterClient || filteredList.empty() || !theListItem) {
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
  if (client.hasError()) {
    pageFailed(client);
    return;
  }
  bool isList = false;
  auto entries = statusesOf(result, &isList);
  if (!isList) return;
  entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
  if (!entries.empty() && !filteredList.empty()) {
    std::vector<IndexPath> rows;
    for (auto& status : entries) {
      status->setToRead(true);
      status->setR_c(1);
      filteredList.push_back(status);
      rows.push_back(IndexPath::forRow(static_cast<int>(filteredList.size()) - 1, 0));
    }
    if (!tableView) return;  // unloaded meanwhile: the next load shows the list
    tableView->beginUpdates();
    tableView->insertRows(rows, TableView::RowAnimation::Bottom);
    tableView->endUpdates();
  }
  if (tableView) tableView->reloadData();
}

int ListsView::numberOfRows(TableView&, int) {
  return filteredList.empty() ? 0 : static_cast<int>(filteredList.size()) + 1;
}

void ListsView::didSelectRow(TableView& table, const IndexPath& indexPath) {
  if (isLoadMoreRow(indexPath.row)) {
    if (loadingmore) loadingmore->startAnimating();
    table.deselectRow(indexPath, true);
    getOlderTweets();
    return;
  }
  TimeLineView::didSelectRow(table, indexPath);
}

}  // namespace veltrin
