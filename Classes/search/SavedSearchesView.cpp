/*
 * Lists the account's saved searches, which live in SearchAppServices and not in the picker, and
 * removes them through the Twitter client. Queries and ids are two lists matched by index, so they
 * are filled, cleared and shortened together. A set twitterClient means a request is out, and
 * fetching and deleting both wait for it to be cleared. A reply clears it first, then updates the
 * lists, and touches the table last and only if the view is still loaded.
 */
#include "Classes/search/SavedSearchesView.h"

#include <algorithm>

#include "Classes/search/SearchAppServices.h"
#include "Classes/store/NumberText.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::Value;

void SavedSearchesView::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<SavedSearchesView>("SavedSearchesView");
}

std::shared_ptr<SavedSearchesView> SavedSearchesView::initWithDelegate(std::weak_ptr<SearchPickerDelegate> delegate) {
  if (!ui::InterfaceFile::exists("SavedSearchesView")) registerInterfaceFile();
  auto picker = std::make_shared<SavedSearchesView>();
  picker->delegate_ = std::move(delegate);
  return picker;
}

SavedSearchesView::SavedSearchesView() : ViewController("SavedSearchesView") {}

SavedSearchesView::~SavedSearchesView() {
  // A request still out would report to this picker's methods, so it ends with the picker.
  if (twitterClient) twitterClient->cancel();
}

void SavedSearchesView::buildInterface() {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 524));
  tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 524));
  tableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(tableView);
  setView(root);
  auto self = sharedAs<SavedSearchesView>();
  tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

SearchAppServices* SavedSearchesView::app() const { return SearchAppServices::getDelegate(); }

int SavedSearchesView::savedCount() const {
  auto* search = app();
  // Without the services object the count is 0, and the table falls back to its placeholder row.
  return search ? static_cast<int>(search->savedSearches().size()) : 0;
}

void SavedSearchesView::viewDidLoad() {
  setTitle("Saved Searches");
  std::weak_ptr<SavedSearchesView> weak = sharedAs<SavedSearchesView>();
  auto refresh = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Refresh);
  refresh->setAction(std::weak_ptr<void>(weak.lock()), [weak](ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->reloadSavedSearches();
  });
  navigationItem()->setRightBarButtonItem(refresh);
  editButton = ui::BarButtonItem::withTitle("Edit", ui::BarButtonItem::Style::Bordered);
  editButton->setAction(std::weak_ptr<void>(weak.lock()), [weak](ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->startOrStopEditing();
  });
  navigationItem()->setLeftBarButtonItem(editButton);
  // Lists the results screen appended to before any fetch are loaded whole here.
  if (auto* search = app(); search && (!search->savedSearchesFetched() || search->savedSearches().empty()))
    getSavedSearches();
}

void SavedSearchesView::viewDidUnload() {
  tableView.reset();
  // Its notice went with the view.
  if (noticeTimer_) noticeTimer_->invalidate();
  noticeTimer_.reset();
}

void SavedSearchesView::reloadSavedSearches() {
  if (auto* search = app()) {
    search->savedSearches().clear();
    search->savedSearchesIDs().clear();
    search->setSavedSearchesFetched(false);
  }
  // Must follow the clearing: cellForRow reads the shared lists directly, and rows left from
  // before would index past their end. The table shows its placeholder until the reply arrives.
  tableView->reloadData();
  getSavedSearches();
}

void SavedSearchesView::getSavedSearches() {
  // One request at a time: a tap on Refresh during a fetch or a removal starts nothing new.
  if (twitterClient) return;
  if (auto* app = timelineShell()) app->showNotification("Loading Saved Searches", *view());
  // The member is set before the request starts, because the reply handler is what clears it
  // again.
  twitterClient = TwitterClient::create(sharedAs<SavedSearchesView>(), &SavedSearchesView::savedSearchesDidReceive);
  twitterClient->getSavedSearches();
}

// A reply that lands while the view is unloaded fills the lists and touches no view: the next load
// shows them.
void SavedSearchesView::savedSearchesDidReceive(TwitterClient& client, TwitterClient::Result result) {
  if (auto* app = timelineShell(); app && isViewLoaded()) app->hideNotification(*view());
  // Cleared ahead of the early returns, so a failed reply does not leave the picker refusing
  // further requests.
  twitterClient.reset();
  auto* search = app();
  // An error or an empty reply leaves the lists and the fetched flag as they were, so the next
  // viewDidLoad asks again.
  if (!search || client.hasError() || !result || !result->isArray() || result->asArray()->empty()) return;
  // The reply replaces the lists whole: both stay index-parallel. Entries without a query or a numeric
  // id are skipped.
  std::vector<std::string> queries, ids;
  for (const Value& element : *result->asArray()) {
    if (!element.isDictionary()) continue;
    const Value& queryValue = element["query"];
    const Value& id = element["id"];
    // Bool is excluded by name, so that a true or false is not taken for an id. Both appends come
    // after the tests: three elements, one of them without an id, give two queries and two ids.
    if (!queryValue.isString() || !id.isNumber() || id.type() == Value::Type::Bool) continue;
    queries.push_back(*queryValue.asString());
    ids.push_back(numberText(id));
  }
  search->savedSearches() = std::move(queries);
  search->savedSearchesIDs() = std::move(ids);
  search->setSavedSearchesFetched(true);
  if (tableView) tableView->reloadSections({0}, ui::TableView::RowAnimation::Fade);
}

int SavedSearchesView::numberOfRows(ui::TableView&, int) {
  const int count = savedCount();
  // The extra row is the "No Saved Searches" placeholder; the row counts in didChangeSaveState
  // depend on it.
  return count == 0 ? 1 : count;
}

std::shared_ptr<ui::TableViewCell> SavedSearchesView::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Placeholder and ordinary rows share one reuse identifier, so each branch sets the label's
  // state, selection style and accessories in full; whatever one left out would carry over from
  // the cell's last use.
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "cell");
  auto* search = app();
  if (savedCount() == 0 || !search) {
    cell->textLabel()->setText("No Saved Searches");
    cell->textLabel()->setEnabled(false);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCell::AccessoryType::None);
    cell->setAccessoryView(nullptr);
    return cell;
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  cell->textLabel()->setText(search->savedSearches().at(row));
  cell->textLabel()->setEnabled(true);
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
  cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
  // The row whose removal is under way shows a spinner. The size test keeps the index within the
  // id list, as the row was checked against the queries.
  const bool busy = deletingID && row < search->savedSearchesIDs().size() && search->savedSearchesIDs()[row] == *deletingID;
  if (busy) {
    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::Rect(0, 0, 20, 20), ui::ActivityIndicator::Gray);
    spinner->startAnimating();
    cell->setAccessoryView(spinner);
  } else {
    cell->setAccessoryView(nullptr);
  }
  return cell;
}

void SavedSearchesView::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  auto* search = app();
  // A tap on the placeholder row does nothing.
  if (!search || savedCount() == 0) return;
  if (auto delegate = delegate_.lock())
    delegate->updateSearch(search->savedSearches().at(static_cast<std::size_t>(indexPath.row)));
}

void SavedSearchesView::startOrStopEditing() {
  // The table itself holds the editing state, and the button's title names what the next tap does.
  if (tableView->isEditing()) {
    editButton->setTitle("Edit");
    tableView->setEditing(false, true);
  } else {
    editButton->setTitle("Done");
    tableView->setEditing(true, true);
  }
}

// Keeps the placeholder row from being deleted.
bool SavedSearchesView::canEditRow(ui::TableView&, const ui::IndexPath&) { return savedCount() > 0; }

void SavedSearchesView::commitEditingStyle(ui::TableView& table, ui::TableViewCell::EditingStyle style,
                                           const ui::IndexPath& indexPath) {
  auto* search = app();
  if (style != ui::TableViewCell::EditingStyle::Delete || !search) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= search->savedSearchesIDs().size()) return;
  // saveUnsaveSearch would return silently while a request is out, so the user is told here
  // instead.
  if (twitterClient) {
    showError("Please wait until the last change is done.");
    return;
  }
  saveUnsaveSearch(search->savedSearchesIDs()[row]);
  // Comes after deletingID is set, so that cellForRow draws the spinner. The row itself stays
  // until the removal is confirmed.
  table.reloadRows({indexPath}, ui::TableView::RowAnimation::None);
}

void SavedSearchesView::saveUnsaveSearch(const std::string& id) {
  if (twitterClient) return;
  // Throws on text that does not start with a number. It runs before any member changes, so a
  // throw leaves the picker as it was.
  const auto value = static_cast<std::uint64_t>(std::stoull(id));
  deletingID = id;
  twitterClient = TwitterClient::create(sharedAs<SavedSearchesView>(), &SavedSearchesView::didChangeSaveState);
  twitterClient->unSaveSearch(value);
}

void SavedSearchesView::didChangeSaveState(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  const std::optional<std::string> id = std::move(deletingID);
  // Moving from an optional leaves it engaged with a moved-from string, so it needs the reset to
  // count as empty. This comes before the reloads below, which would otherwise compare rows with a
  // leftover value.
  deletingID.reset();
  auto* search = app();
  if (!search || !id) return;
  // Anything but a dictionary counts as a failure. The entry stays in the lists, and the reload
  // takes the spinner off its row.
  if (client.hasError() || !result || !result->isDictionary()) {
    showError(client.hasError() && !client.errorDetail().empty() ? client.errorDetail() : "The saved search was not removed.");
    if (tableView) tableView->reloadData();
    return;
  }
  const auto& ids = search->savedSearchesIDs();
  // Looked up by id and not by a remembered row, since the lists may have changed between request
  // and reply.
  const auto found = std::find(ids.begin(), ids.end(), *id);
  if (found == ids.end()) {
    // The lists were emptied meanwhile (an account change); an unloaded view shows them when it loads.
    if (tableView) tableView->reloadData();
    return;
  }
  // Both values are taken before the pair is removed, because ids refers to the live list and
  // found points into it. Removing the second of three gives row 1 and lastOne false.
  const int row = static_cast<int>(found - ids.begin());
  const bool lastOne = ids.size() == 1;
  removeSavedSearchPair(*search, *id);
  if (!tableView) return;  // unloaded meanwhile: the next load shows the lists as they are
  // The batch has to end on the count numberOfRows gives: three rows less one are two, and a
  // single row deleted with the placeholder inserted is still one.
  tableView->beginUpdates();
  tableView->deleteRows({ui::IndexPath::forRow(row, 0)}, ui::TableView::RowAnimation::Left);
  // The list's one placeholder row takes the place of the last saved search.
  if (lastOne) tableView->insertRows({ui::IndexPath::forRow(0, 0)}, ui::TableView::RowAnimation::Fade);
  tableView->endUpdates();
}

void SavedSearchesView::showError(const std::string& text) {
  auto* app = timelineShell();
  // Nobody would see it on a view a memory warning took.
  if (!app || !isViewLoaded()) return;
  // The panel takes one notice at a time: the picker's own earlier one goes first, with its timer.
  if (noticeTimer_ && noticeTimer_->isValid()) {
    // Left running, the earlier timer would hide the new notice before its second is over.
    noticeTimer_->invalidate();
    app->hideNotification(*view());
  }
  app->showNotification(text, *view());
  std::weak_ptr<SavedSearchesView> weak = sharedAs<SavedSearchesView>();
  // Fires once after a second. The weak pointer lets the picker go in the meantime, and a view
  // unloaded by then has no notice left to hide.
  noticeTimer_ = platform::foundation::Timer::schedule(1.0, false, [weak](platform::foundation::Timer&) {
    if (auto picker = weak.lock(); picker && picker->isViewLoaded())
      if (auto* app = timelineShell()) app->hideNotification(*picker->view());
  });
}

bool SavedSearchesView::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto* app = timelineShell();
  return !app || app->rotateMode() != 1 || orientation == 1;
}

}  // namespace veltrin
