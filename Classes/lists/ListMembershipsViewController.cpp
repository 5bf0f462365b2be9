/*
 * Looks up a user by name, gets the active account's lists and asks the service, one list at a
 * time, whether the user is on it. Each step is a request held in twitterClient, and its handler
 * empties that slot before the next step starts: userReceived, listsDidReceive, then
 * checkMemberships and relationshipDidCheck in a loop. myLists and isMemberList run in parallel by
 * row, so both must grow and clear together. Taps go a separate way, through change and
 * changeAnswered, with their requests in changes, so they can run while the checks go on.
 */
#include "Classes/lists/ListMembershipsViewController.h"

#include <algorithm>

#include "Classes/lists/ListReplies.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::ui::TableView;
using platform::ui::TableViewCell;

std::shared_ptr<ListMembershipsViewController> ListMembershipsViewController::initWithUser(std::string screenName) {
  auto screen = std::make_shared<ListMembershipsViewController>();
  screen->theUserName = std::move(screenName);
  screen->loading = std::make_shared<platform::ui::ActivityIndicator>(platform::ui::Rect(0, 0, 20, 20),
                                                                     platform::ui::ActivityIndicator::White);
  screen->loading->setHidesWhenStopped(true);
  return screen;
}

ListMembershipsViewController::~ListMembershipsViewController() {
  if (twitterClient) twitterClient->cancel();
  for (auto& [list, request] : changes) request->cancel();
}

void ListMembershipsViewController::startChain(void (ListMembershipsViewController::*action)(TwitterClient&,
                                                                                            TwitterClient::Result)) {
  // The request is stored before the caller sends it, so a filled twitterClient marks the chain as
  // busy; viewDidLoad and checkMemberships hold back on it.
  twitterClient = TwitterClient::create(selfAs<ListMembershipsViewController>(), action);
  loading->startAnimating();
}

void ListMembershipsViewController::viewDidLoad() {
  myLists.clear();
  isMemberList.clear();
  addCloseButton();
  if (twitterClient) return;
  startChain(&ListMembershipsViewController::userReceived);
  twitterClient->getUser(theUserName);
}

void ListMembershipsViewController::viewWillAppear(bool) {
  if (isViewLoaded()) tableView->reloadSections({0}, TableView::RowAnimation::Fade);
}

void ListMembershipsViewController::userReceived(TwitterClient& client, TwitterClient::Result result) {
  // The slot is emptied first, because checkMemberships returns at once while twitterClient is set
  // and the chain would stop here.
  twitterClient.reset();
  loading->stopAnimating();
  if (client.hasError()) showAlert(client.errorDetail());
  if (client.hasError() || !result || !result->asDictionary()) {
    navigationItem()->setTitle("");
    return;
  }
  userID = (*result)["id"].longLongValue();
  auto& cache = lists().activeUserLists();
  if (cache) {
    myLists = *cache;
    isMemberList.assign(myLists.size(), Pending);
    if (tableView) {
      tableView->reloadData();
      tableView->reloadSections({0}, TableView::RowAnimation::Bottom);
    }
    checkMemberships(0);
    return;
  }
  startChain(&ListMembershipsViewController::listsDidReceive);
  twitterClient->getUserLists(app().activeUsername(), -1);
}

void ListMembershipsViewController::listsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  loading->stopAnimating();
  if (client.hasError()) showAlert(client.errorDetail());
  auto reply = client.hasError() ? std::nullopt : ListReplies::read(result);
  if (!reply) {
    navigationItem()->setTitle("No Lists");
    return;
  }
  if (reply->lists.empty()) navigationItem()->setTitle("No Lists");
  // Only a list the service answered with fills the cache.
  lists().activeUserLists() = reply->lists;
  std::vector<IndexPath> rows;
  for (const auto& list : reply->lists) {
    rows.push_back(IndexPath::forRow(static_cast<int>(myLists.size()), 0));
    myLists.push_back(list);
    isMemberList.push_back(Pending);
  }
  if (tableView) {
    tableView->beginUpdates();
    tableView->insertRows(rows, TableView::RowAnimation::Top);
    tableView->endUpdates();
  }
  checkMemberships(0);
}

void ListMembershipsViewController::checkMemberships(int index) {
  // checkIndex tells relationshipDidCheck which row its answer is for. With three lists the chain
  // runs through 0, 1 and 2, and the call with 3 ends it; with no lists it ends at 0.
  checkIndex = index;
  if (twitterClient || myLists.empty() || index >= static_cast<int>(myLists.size())) return;
  const auto& list = myLists[static_cast<std::size_t>(index)];
  startChain(&ListMembershipsViewController::relationshipDidCheck);
  twitterClient->isMemberOfList(list->owner() ? list->owner()->username().text() : "", list->slug().text(), userID);
}

void ListMembershipsViewController::relationshipDidCheck(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  loading->stopAnimating();
  int state = Pending;
  if (client.hasError()) {
    // Status 404 is taken to mean that the user is not on the list, so it sets NotMember without
    // an alert. Other errors are shown and leave the row Pending, hence disabled.
    if (client.statusCode() == 404)
      state = NotMember;
    else
      showAlert(client.errorDetail());
  } else if (result && result->asDictionary()) {
    state = Member;
  }
  const auto at = static_cast<std::size_t>(checkIndex);
  if (at < isMemberList.size() && state != isMemberList[at]) {
    isMemberList[at] = state;
    if (tableView) tableView->reloadSections({0}, TableView::RowAnimation::None);
  }
  // The next list is asked even after a failed check, so one bad answer does not leave the later
  // rows Pending.
  checkMemberships(checkIndex + 1);
}

std::optional<std::string> ListMembershipsViewController::titleForFooter(TableView&, int) {
  return "Choose the lists which you wish to make @" + theUserName + " a member of.";
}

std::shared_ptr<TableViewCell> ListMembershipsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "cell");
  const auto row = static_cast<std::size_t>(indexPath.row);
  const int state = isMemberList[row];
  // A row whose change is in flight takes no taps until the service answers.
  const bool busy = changes.count(myLists[row].get()) > 0;
  cell->textLabel()->setText(myLists[row]->fullname().text());
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  cell->setAccessoryType(state == Member ? TableViewCell::AccessoryType::Checkmark : TableViewCell::AccessoryType::None);
  cell->textLabel()->setEnabled(state != Pending);
  cell->setUserInteractionEnabled(state != Pending && !busy);
  return cell;
}

void ListMembershipsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A change in flight is tested here too, since a second request for the same list would replace
  // the first in changes.
  if (row >= myLists.size() || changes.count(myLists[row].get())) return;
  if (isMemberList[row] == NotMember)
    addUserToList(row);
  else if (isMemberList[row] == Member)
    removeUserFromList(row);
}

void ListMembershipsViewController::addUserToList(std::size_t row) { change(row, true); }
void ListMembershipsViewController::removeUserFromList(std::size_t row) { change(row, false); }

// Shows the new state before the service answers and keeps the old one in previous for
// changeAnswered to restore. didSelectRow lets in only Member and NotMember rows, so a failed add
// goes from NotMember to Member and back to NotMember.
void ListMembershipsViewController::change(std::size_t row, bool add) {
  auto list = myLists[row];
  const int previous = isMemberList[row];
  isMemberList[row] = add ? Member : NotMember;
  std::weak_ptr<ListMembershipsViewController> weak = selfAs<ListMembershipsViewController>();
  // The handler holds the list strongly, which keeps the raw pointer used as the key in changes
  // valid, and the screen weakly, so a waiting handler does not keep the screen alive.
  auto request = TwitterClient::create(std::weak_ptr<void>(weak.lock()),
                                       [weak, list, previous](TwitterClient& client, TwitterClient::Result result) {
                                         if (auto screen = weak.lock())
                                           screen->changeAnswered(list, previous, client, std::move(result));
                                       });
  changes[list.get()] = request;
  if (add)
    request->addMemberToList(app().activeUsername(), list->ID().longLongValue(), userID);
  else
    request->removeMemberFromList(app().activeUsername(), list->ID().longLongValue(), userID);
  // Redrawn after the entry in changes is made, so cellForRow sees the row as busy and disables
  // it.
  tableView->reloadRows({IndexPath::forRow(static_cast<int>(row), 0)}, TableView::RowAnimation::None);
}

void ListMembershipsViewController::changeAnswered(const std::shared_ptr<ListItem>& list, int previous,
                                                   TwitterClient& client, TwitterClient::Result) {
  // Erased before the redraw below, otherwise cellForRow would still find the row busy and leave
  // it disabled.
  changes.erase(list.get());
  // The row is looked up by list and not by a remembered index, because myLists may have been
  // cleared or refilled while the request was out.
  auto found = std::find(myLists.begin(), myLists.end(), list);
  if (found == myLists.end()) return;
  const auto row = static_cast<std::size_t>(found - myLists.begin());
  if (client.hasError()) {
    // The service kept the old membership: so does the row.
    isMemberList[row] = previous;
    if (client.statusCode() != 404) showAlert(client.errorDetail());
  }
  if (isViewLoaded()) tableView->reloadRows({IndexPath::forRow(static_cast<int>(row), 0)}, TableView::RowAnimation::None);
}

}  // namespace veltrin
