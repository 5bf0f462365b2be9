/*
 * Draws a two-section table from the active account and the shared userLists, and pushes the
 * screen behind a tapped row. When the shared vector is empty at load, the account's own lists are
 * requested, and that answer starts the request for the followed ones. Both answers arrive in
 * listsDidReceive, with didFinishLoadingLists telling the first from the second. Their lists are
 * appended to the shared vector, which section 1 reads directly, so an index into it is also a row
 * number.
 */
#include "Classes/lists/HomeListsViewController.h"

#include "Classes/lists/CreateListViewController.h"
#include "Classes/lists/ListReplies.h"
#include "Classes/lists/UserListsViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::ui::TableView;
using platform::ui::TableViewCell;

HomeListsViewController::~HomeListsViewController() {
  if (twitterClient) twitterClient->cancel();
}

std::string HomeListsViewController::accountName() const {
  auto account = app().activeAccountRecord();
  return account ? account->username().text() : app().activeUsername();
}

void HomeListsViewController::viewDidLoad() {
  listStatusesVC.reset();
  didFinishLoadingLists = false;
  navigationItem()->setTitle("My Lists");
  // Lists already in the shared vector mean that neither request is sent.
  if (lists().userLists().empty() && !twitterClient) {
    twitterClient = TwitterClient::create(selfAs<HomeListsViewController>(), &HomeListsViewController::listsDidReceive);
    twitterClient->getUserLists(app().activeUsername(), -1);
  }
}

void HomeListsViewController::listsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Frees the member for the follow-up request. The client is still read below through the
  // reference, so the caller has to hold it until this returns.
  twitterClient.reset();
  if (!didFinishLoadingLists) {
    // The followed lists are asked for once, whatever became of the own lists.
    didFinishLoadingLists = true;
    twitterClient = TwitterClient::create(selfAs<HomeListsViewController>(), &HomeListsViewController::listsDidReceive);
    twitterClient->getListsUserFollows(app().activeUsername(), -1);
  }
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  auto reply = ListReplies::read(result);
  // Without lists in the reply the table is left alone.
  if (!reply || reply->lists.empty()) return;
  auto& shared = lists().userLists();
  // The old size is the first new row: with 3 lists present and 2 arriving, rows 3 and 4 of
  // section 1 are inserted.
  const int before = static_cast<int>(shared.size());
  shared.insert(shared.end(), reply->lists.begin(), reply->lists.end());
  std::vector<IndexPath> rows;
  for (int row = before; row < static_cast<int>(shared.size()); ++row) rows.push_back(IndexPath::forRow(row, 1));
  // The vector has grown by now even without a table; numberOfRows will count the new lists when
  // one asks.
  if (!tableView) return;
  tableView->beginUpdates();
  tableView->insertRows(rows, TableView::RowAnimation::Top);
  tableView->endUpdates();
}

int HomeListsViewController::numberOfRows(TableView&, int section) {
  // Three rows for the formats in cellForRow, plus the create row at index 3; cellForRow and
  // didSelectRow rely on the same split.
  if (section == 0) return 4;
  if (section == 1) return static_cast<int>(lists().userLists().size());
  return 0;
}

std::optional<std::string> HomeListsViewController::titleForHeader(TableView&, int section) {
  if (section == 0) return "@" + accountName() + "'s Lists";
  if (section == 1) return std::string("Fast Lists");
  return std::nullopt;
}

std::shared_ptr<TableViewCell> HomeListsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  const bool create = indexPath.section == 0 && indexPath.row == 3;
  // Separate identifiers keep the create row's centred label out of the cells reused for ordinary
  // rows.
  const std::string identifier = create ? "managelists" : indexPath.section == 0 ? "cell" : "fastcell";
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  if (create) {
    // A reused cell already holds the label under its tag, so it is added just once.
    auto label = cell->contentView()->viewWithTagAs<platform::ui::Label>(54);
    if (!label) {
      label = std::make_shared<platform::ui::Label>(
          platform::ui::Rect(0, 0, cell->contentView()->bounds().size.width, 44));
      label->setTag(54);
      label->setFont(platform::graphics::Font("Helvetica-Bold", 15));
      label->setBackgroundColor(platform::graphics::Color::clear());
      label->setTextAlignment(platform::graphics::TextAlignment::Center);
      label->setTextColor(blueGrey());
      label->setAutoresizingMask(platform::ui::View::FlexibleWidth);
      cell->contentView()->addSubview(label);
    }
    label->setText("Create New List");
    return cell;
  }
  cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
  if (indexPath.section == 1) {
    cell->textLabel()->setText(lists().userLists()[static_cast<std::size_t>(indexPath.row)]->fullname().text());
    return cell;
  }
  const std::string name = accountName();
  static const char* const formats[] = {"%s Lists", "Lists %s Follows", "Lists Following %s"};
  std::string text = formats[indexPath.row];
  // Row 3 has returned above, so the index stays within 0 to 2, and each format holds one "%s".
  // For "ann", row 1 reads "Lists ann Follows".
  text.replace(text.find("%s"), 2, name);
  cell->textLabel()->setText(text);
  return cell;
}

void HomeListsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  auto* navigation = navigationController();
  if (!navigation) return;
  if (indexPath.section == 0) {
    if (indexPath.row < 3)
      navigation->pushViewController(UserListsViewController::initWithUserAndType(accountName(), indexPath.row), true);
    else
      navigation->pushViewController(std::make_shared<CreateListViewController>(), true);
    return;
  }
  auto& shared = lists().userLists();
  // The table can show more rows than the vector holds, since
  // ListDetailsViewController::listDeleted erases from it without telling this screen.
  if (indexPath.row >= static_cast<int>(shared.size())) return;
  const auto& list = shared[static_cast<std::size_t>(indexPath.row)];
  // The same list again shows the same screen with what it already loaded.
  if (!listStatusesVC || listStatusesVC->theListItem()->fullname().text() != list->fullname().text())
    listStatusesVC = ListStatusesViewController::initWithList(list);
  navigation->pushViewController(listStatusesVC, true);
}

}  // namespace veltrin
