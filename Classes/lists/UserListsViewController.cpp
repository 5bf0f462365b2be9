/*
 * Fills a table with a user's lists one page at a time, with a Load More row while further pages
 * remain. viewDidLoad sends the first request through load(), listsDidReceive appends the reply
 * and animates its rows in, and a tap on Load More requests the page under the stored cursor. A
 * set twitterClient marks a request in flight, so one runs at a time. The row count, the cell
 * choice and the row animations must agree that Load More stands right after the last list.
 */
#include "Classes/lists/UserListsViewController.h"

#include "Classes/lists/ListDetailsViewController.h"
#include "Classes/lists/ListReplies.h"
#include "Classes/lists/ListStatusesViewController.h"
#include "Classes/variants/LoadMoreCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::ui::TableView;

// The type is not checked here. For a value outside 0 to 2 load() sends nothing, so the table
// stays empty.
std::shared_ptr<UserListsViewController> UserListsViewController::initWithUserAndType(std::string screenName,
                                                                                       int type) {
  auto screen = std::make_shared<UserListsViewController>();
  screen->theUserName = std::move(screenName);
  screen->listsType = type;
  screen->navigationItem()->setTitle("Lists");
  return screen;
}

UserListsViewController::~UserListsViewController() {
  // The request was created with this screen as the target of its reply, so it is cancelled when
  // the screen goes away.
  if (twitterClient) twitterClient->cancel();
}

void UserListsViewController::viewDidLoad() {
  userLists.clear();
  if (listsType >= 0 && listsType <= 2) {
    if (twitterClient) return;
    page = -1;
    load(-1);
  }
  addCloseButton();
}

void UserListsViewController::viewWillAppear(bool) {
  if (isViewLoaded()) tableView->reloadSections({0}, TableView::RowAnimation::Fade);
}

bool UserListsViewController::load(std::int64_t cursor) {
  // Refusing while a client is set keeps repeated taps on Load More from fetching and appending
  // the same page twice. After this check the final else below can only mean type 2.
  if (listsType < 0 || listsType > 2 || twitterClient) return false;
  showNotice("Loading");
  twitterClient = TwitterClient::create(selfAs<UserListsViewController>(), &UserListsViewController::listsDidReceive);
  if (listsType == 0)
    twitterClient->getUserLists(theUserName, cursor);
  else if (listsType == 1)
    twitterClient->getListsUserFollows(theUserName, cursor);
  else
    twitterClient->getListsFollowingUser(theUserName, cursor);
  return true;
}

void UserListsViewController::listsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Clearing the client first lets load() send again whatever the outcome below. After an error,
  // page and hasMore keep their values, so another tap on Load More asks for the same cursor.
  twitterClient.reset();
  hideNotice();
  if (client.hasError()) {
    showAlert(client.errorDetail());
    navigationItem()->setTitle("No Lists");
    return;
  }
  auto reply = ListReplies::read(result);
  if (!reply) {
    navigationItem()->setTitle("No Lists");
    return;
  }
  if (reply->lists.empty()) navigationItem()->setTitle("No Lists");
  const int oldCount = static_cast<int>(userLists.size());
  // Must be taken before hasMore changes: it tells whether the table currently shows Load More,
  // which then sits at row oldCount.
  const bool hadMoreRow = hasMore && oldCount > 0;
  if (reply->lists.empty()) {
    if (hadMoreRow) {
      hasMore = false;
      if (!tableView) return;
      tableView->beginUpdates();
      tableView->deleteRows({IndexPath::forRow(oldCount, 0)}, TableView::RowAnimation::Left);
      tableView->endUpdates();
    }
    return;
  }
  userLists.insert(userLists.end(), reply->lists.begin(), reply->lists.end());
  page = reply->nextCursor;
  // A cursor of 0 is the last page: no Load More row, and no request for "page 0".
  hasMore = page != 0;
  const int newCount = static_cast<int>(userLists.size());
  std::vector<IndexPath> inserted;
  for (int row = oldCount; row < newCount; ++row) inserted.push_back(IndexPath::forRow(row, 0));
  if (hasMore && !hadMoreRow) inserted.push_back(IndexPath::forRow(newCount, 0));
  if (!tableView) return;
  tableView->beginUpdates();
  // The changes must add up to what numberOfRows returns. From 20 lists with Load More at row 20,
  // a middle page of 20 inserts rows 20 to 39 and pushes Load More to 40; a last page of 5 deletes
  // row 20 and inserts 20 to 24, leaving 25 rows.
  if (hadMoreRow && !hasMore) tableView->deleteRows({IndexPath::forRow(oldCount, 0)}, TableView::RowAnimation::Top);
  tableView->insertRows(inserted, TableView::RowAnimation::Top);
  tableView->endUpdates();
}

int UserListsViewController::numberOfRows(TableView&, int) {
  // Load More never stands alone, which matches the oldCount > 0 test in listsDidReceive.
  if (userLists.empty()) return 0;
  return static_cast<int>(userLists.size()) + (hasMore ? 1 : 0);
}

std::shared_ptr<platform::ui::TableViewCell> UserListsViewController::cellForRow(TableView& table,
                                                                                const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(userLists.size()))
    return LoadMoreCell::dequeue(table, 44, blueGrey(), false, "").cell;
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "cell");
  cell->textLabel()->setText(userLists[static_cast<std::size_t>(indexPath.row)]->fullname().text());
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::Gray);
  cell->setAccessoryType(platform::ui::TableViewCell::AccessoryType::DetailDisclosureButton);
  return cell;
}

void UserListsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row >= static_cast<int>(userLists.size())) {
    if (hasMore && page != 0) load(page);
    return;
  }
  if (auto* navigation = navigationController())
    navigation->pushViewController(
        ListStatusesViewController::initWithList(userLists[static_cast<std::size_t>(indexPath.row)]), true);
}

void UserListsViewController::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
  if (indexPath.row >= static_cast<int>(userLists.size())) return;
  if (auto* navigation = navigationController())
    navigation->pushViewController(
        ListDetailsViewController::initDetailsWithList(userLists[static_cast<std::size_t>(indexPath.row)]), true);
}

}  // namespace veltrin
