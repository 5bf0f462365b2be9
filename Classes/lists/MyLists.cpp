/*
 * Fills the picker from the shared userLists and fetches whichever kind has not been answered for
 * the active account. The two loads run one after the other through a single twitterClient: the
 * answer for the own lists starts the load of the followed ones, which keeps the own lists in
 * front. A usable reply appends its lists and marks its kind as loaded, and a tapped row hands its
 * list to the delegate.
 */
#include "Classes/lists/MyLists.h"

#include "Classes/lists/ListReplies.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::ui::TableView;

std::shared_ptr<MyLists> MyLists::initWithDelegate(std::weak_ptr<MyListsDelegate> delegate) {
  auto picker = std::make_shared<MyLists>();
  picker->delegate = std::move(delegate);
  return picker;
}

// A load cut off here never marks its kind as loaded, so the next opening asks for it again.
MyLists::~MyLists() {
  if (twitterClient) twitterClient->cancel();
}

// An empty cache counts as not loaded whatever the flags say, so an account without any lists is
// asked again at each opening.
UserListsLoads& MyLists::loads() {
  auto& state = lists().userListsLoads();
  const std::string account = app().activeUsername();
  if (state.account != account || lists().userLists().empty()) {
    // Another account's lists, or emptied by the shell: nothing of them counts as loaded.
    if (state.account != account) lists().userLists().clear();
    state = UserListsLoads{account};
  }
  return state;
}

void MyLists::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  navigationItem()->setTitle("Lists");
  auto& state = loads();
  if (!state.own) {
    // The own lists come first: without them the rows start again from nothing.
    lists().userLists().clear();
    state.followed = false;
    getCurrentTrends();
  } else if (!state.followed) {
    getDayTrends();
  }
  auto refresh = platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::Refresh);
  // The action holds the picker weakly; a strong reference would let the picker's own navigation
  // item keep it alive.
  std::weak_ptr<MyLists> weak = selfAs<MyLists>();
  refresh->setAction(std::weak_ptr<void>(weak.lock()), [weak](platform::ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->reloadLists();
  });
  navigationItem()->setRightBarButtonItem(refresh);
}

void MyLists::reloadLists() {
  lists().userLists().clear();
  lists().userListsLoads() = UserListsLoads{app().activeUsername()};
  // Reloaded while the cache is empty, so that the table starts from zero rows when appendLists
  // inserts the new ones.
  tableView->reloadData();
  getCurrentTrends();
}

void MyLists::getCurrentTrends() {
  if (twitterClient) return;
  showNotice("Loading your Lists");
  page = -1;
  twitterClient = TwitterClient::create(selfAs<MyLists>(), &MyLists::listsDidReceive);
  twitterClient->getUserLists(app().activeUsername(), -1);
}

bool MyLists::appendLists(const TwitterClient::Result& result, std::size_t* added) {
  *added = 0;
  auto reply = ListReplies::read(result);
  if (!reply) return false;
  auto& shared = lists().userLists();
  // Taken before the append, as it is the row of the first new list: with 3 held and 2 added, rows
  // 3 and 4 are inserted.
  const int before = static_cast<int>(shared.size());
  for (auto& item : reply->lists) shared.push_back(item);
  page = reply->nextCursor;
  *added = reply->lists.size();
  if (*added > 0 && isViewLoaded()) {
    std::vector<IndexPath> rows;
    for (int i = 0; i < static_cast<int>(*added); ++i) rows.push_back(IndexPath::forRow(before + i, 0));
    tableView->beginUpdates();
    tableView->insertRows(rows, TableView::RowAnimation::Top);
    tableView->endUpdates();
  }
  return true;
}

void MyLists::listsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  hideNotice();
  // Has to precede getDayTrends, which returns at once while a client is set.
  twitterClient.reset();
  if (!client.hasError()) {
    std::size_t added = 0;
    if (appendLists(result, &added)) {
      loads().own = true;
      if (added == 0) navigationItem()->setTitle("No Lists");
    }
  }
  // Runs after a failure too. The own lists then stay unmarked, and the next opening clears the
  // cache and loads both kinds in order.
  getDayTrends();
}

void MyLists::getDayTrends() {
  if (twitterClient) return;
  showNotice("Loading Lists you Follow");
  page = -1;
  twitterClient = TwitterClient::create(selfAs<MyLists>(), &MyLists::listsDidReceive2);
  twitterClient->getListsUserFollows(app().activeUsername(), -1);
}

void MyLists::listsDidReceive2(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  hideNotice();
  if (client.hasError()) return;
  std::size_t added = 0;
  // The append comes before loads(), which resets both flags on an empty cache. With no own lists
  // and 2 followed ones, the cache holds 2 by then and the own flag survives.
  if (appendLists(result, &added)) loads().followed = true;
}

int MyLists::numberOfRows(TableView&, int) { return static_cast<int>(lists().userLists().size()); }

std::shared_ptr<platform::ui::TableViewCell> MyLists::cellForRow(TableView& table, const IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "cell");
  cell->textLabel()->setText(lists().userLists()[static_cast<std::size_t>(indexPath.row)]->fullname().text());
  cell->textLabel()->setEnabled(true);
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::Gray);
  return cell;
}

void MyLists::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  auto& shared = lists().userLists();
  // The lists are shared with the shell, so a row still on screen may no longer have an entry.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(shared.size())) return;
  if (auto target = delegate.lock()) target->getListStatuses(shared[static_cast<std::size_t>(indexPath.row)]);
}

}  // namespace veltrin
