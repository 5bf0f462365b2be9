/*
 * Fills the trends table from a list of names held by SearchAppServices rather than by the picker,
 * so that opening the picker again can show them without a request. Loading the view asks the
 * service when that list is empty; the refresh button empties it first and then asks. A reply is
 * written to the shared list and the table's section 0 reloaded. The table methods read the list
 * afresh on each call and show a placeholder row when it is empty or there is no shell. A tapped
 * name goes to the weakly held delegate, which runs the search.
 */
#include "Classes/search/TrendsViewController.h"

#include <algorithm>

#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchPaging.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::Value;

namespace {
// Null means there is no shell to hold names, which differs from an empty list: viewDidLoad
// fetches for an empty list but not for a missing one.
std::vector<std::string>* trendNames() {
  auto* search = SearchAppServices::getDelegate();
  return search ? &search->trends() : nullptr;
}
}  // namespace

void TrendsViewController::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<TrendsViewController>("TrendsViewController");
}

std::shared_ptr<TrendsViewController> TrendsViewController::initWithDelegate(std::weak_ptr<SearchPickerDelegate> delegate) {
  // The constructor names this interface file, so it has to be registered before the picker is
  // made.
  if (!ui::InterfaceFile::exists("TrendsViewController")) registerInterfaceFile();
  auto picker = std::make_shared<TrendsViewController>();
  picker->delegate_ = std::move(delegate);
  return picker;
}

TrendsViewController::TrendsViewController() : ViewController("TrendsViewController") {}

TrendsViewController::~TrendsViewController() {
  // Several requests can be pending at once, because getCurrentTrends does not check for one under
  // way.
  for (auto& request : requests) request->cancel();
}

void TrendsViewController::buildInterface() {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 524));
  tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 524));
  tableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(tableView);
  setView(root);
  auto self = sharedAs<TrendsViewController>();
  tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

void TrendsViewController::viewDidLoad() {
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  setTitle("Twitter Trends");
  std::weak_ptr<TrendsViewController> weak = sharedAs<TrendsViewController>();
  auto refresh = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Refresh);
  // The button belongs to the picker's navigation item, so its action holds the picker weakly; a
  // strong hold would be a cycle that keeps both alive.
  refresh->setAction(std::weak_ptr<void>(weak.lock()), [weak](ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->reloadTrends();
  });
  navigationItem()->setRightBarButtonItem(refresh);
  if (auto* names = trendNames(); names && names->empty()) getCurrentTrends();
}

// The names must be cleared before asking, as currentTrendsDidReceive fills only an empty list and
// would drop the fresh reply. The reload in between shows "No Trends" while the request is under
// way.
void TrendsViewController::reloadTrends() {
  if (auto* names = trendNames()) names->clear();
  tableView->reloadData();
  getCurrentTrends();
}

void TrendsViewController::getCurrentTrends() {
  if (auto* app = timelineShell()) app->showNotification("Loading", *view());
  auto request = TwitterClient::create(sharedAs<TrendsViewController>(), &TrendsViewController::currentTrendsDidReceive);
  // Kept before it is sent, so that the reply finds its entry to remove and the destructor can
  // cancel it.
  requests.push_back(request);
  request->getCurrentTrends();
}

// A reply that lands while the view is unloaded (the popover closed and a memory warning came) fills the
// names and touches no view: loading it here, out of the window, would ask for the trends once more.
void TrendsViewController::currentTrendsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  std::erase_if(requests, [&client](const std::shared_ptr<TwitterClient>& request) { return request.get() == &client; });
  const bool shown = isViewLoaded() && tableView;
  if (auto* app = timelineShell(); app && shown) app->hideNotification(*view());
  auto* names = trendNames();
  // A failed or empty reply leaves the names and the table as they are.
  if (!names || client.hasError() || !result || !result->isArray() || result->asArray()->empty()) return;
  // The names sit in the first element of the reply, as in [{"trends": [{"name": "a"}, {"name":
  // "b"}]}], which gives "a" and "b".
  const Value& trends = (*result)[std::size_t{0}]["trends"];
  if (!trends.isArray() || trends.asArray()->empty()) {
    if (shown) tableView->reloadSections({0}, ui::TableView::RowAnimation::Fade);
    return;
  }
  // After two quick refreshes the first reply fills the list and the second is dropped, so 10
  // names stay 10 instead of becoming 20 with duplicates.
  if (!names->empty()) return;
  for (const Value& trend : *trends.asArray())
    if (const auto* name = trend["name"].asString()) names->push_back(*name);
  if (shown) tableView->reloadSections({0}, ui::TableView::RowAnimation::Fade);
}

int TrendsViewController::numberOfRows(ui::TableView&, int) {
  auto* names = trendNames();
  // The one row for an empty list is the "No Trends" placeholder.
  return !names || names->empty() ? 1 : static_cast<int>(names->size());
}

std::optional<std::string> TrendsViewController::titleForHeader(ui::TableView&, int section) {
  static const char* const titles[] = {"Current Top 10 Trends", "Today's Top 20 Trends", "Week's Top 30 Trends"};
  // Keeps the index within the three titles; other sections have no header.
  if (section < 0 || section > 2) return std::nullopt;
  return titles[section];
}

std::shared_ptr<ui::TableViewCell> TrendsViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "cell");
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
  auto* names = trendNames();
  if (!names || names->empty()) {
    cell->textLabel()->setText("No Trends");
    // Cells are reused, so both branches set the enabled state and the accessory. Otherwise a cell
    // that once said "No Trends" would stay dimmed when it shows a name.
    cell->textLabel()->setEnabled(false);
    cell->setAccessoryType(ui::TableViewCell::AccessoryType::None);
    return cell;
  }
  cell->textLabel()->setText(names->at(static_cast<std::size_t>(indexPath.row)));
  cell->textLabel()->setEnabled(true);
  cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
  return cell;
}

void TrendsViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  auto* names = trendNames();
  // The placeholder row can be tapped too, but has no name to search for.
  if (!names || names->empty() || indexPath.row >= static_cast<int>(names->size())) return;
  // The picker does not close itself: SearchView::updateSearch dismisses the popover.
  if (auto delegate = delegate_.lock()) delegate->updateSearch((*names)[static_cast<std::size_t>(indexPath.row)]);
}

bool TrendsViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto* app = timelineShell();
  // Rotate mode 1 restricts the picker to orientation 1; with another mode, or without a shell, it
  // turns freely.
  return !app || app->rotateMode() != 1 || orientation == 1;
}

void TrendsViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  auto* app = timelineShell();
  if (!app) return;
  // The purge concerns the shell's image store. The trend names stay, so a view loaded again later
  // can show them without asking the service.
  UnheldImages::purge(app->imageStore());
}

}  // namespace veltrin
