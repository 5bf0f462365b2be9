// The list of the timeline screen: rows, heights, cells, selection, unread state and the tab badge.
#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarItem.h"

namespace veltrin {

using platform::ui::IndexPath;
using platform::ui::Rect;
using platform::ui::TableView;

namespace {
constexpr int kGapCellTag = 111;
constexpr int kGapArrowsTag = 2;
constexpr int kGapSpinnerTag = 3;

}  // namespace

std::function<void(const TimelineList&)> TimeLineView::storedRowsPreparation(int currentOrientation, int split) {
  return [shape = TimelineRowHeights::shapeFor(currentOrientation, split)](const TimelineList& rows) {
    TimelineRowHeights::measure(rows, shape);
  };
}

int TimeLineView::numberOfRows(TableView&, int) { return static_cast<int>(shownList().size()); }

double TimeLineView::heightForRow(TableView&, const IndexPath& indexPath) {
  auto& list = shownList();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size())) return 0;
  return TimelineRowHeights::of(*list[static_cast<std::size_t>(indexPath.row)],
                                TimelineRowHeights::shapeFor(app().getCurrentOrientation(), app().split()));
}

std::shared_ptr<platform::ui::TableViewCell> TimeLineView::gapCell(TableView& table) {
  auto cell = table.dequeueReusableCell("gapCell");
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "gapCell");
    cell->setTag(kGapCellTag);
    auto arrows = std::make_shared<platform::ui::ImageView>(Rect(0, 0, view()->bounds().size.width, 100));
    arrows->setTag(kGapArrowsTag);
    arrows->setContentMode(platform::ui::View::ContentMode::Center);
    arrows->setAutoresizingMask(platform::ui::View::FlexibleLeftMargin | platform::ui::View::FlexibleRightMargin);
    cell->contentView()->addSubview(arrows);
    auto spinner = std::make_shared<platform::ui::ActivityIndicator>(Rect(70, 40, 20, 20));
    spinner->setTag(kGapSpinnerTag);
    cell->contentView()->addSubview(spinner);
  }
  const bool light = app().theTheme() == 1;
  double width = 768;
  if (app().getCurrentOrientation() == 1) width = app().split() == 1 ? 512 : 1024;
  auto arrows = cell->contentView()->viewWithTagAs<platform::ui::ImageView>(kGapArrowsTag);
  arrows->setFrame(Rect(0, 0, width, 100));
  arrows->setImage(BundleImages::named(light ? "gapArrowsLight.png" : "gapArrows.png"));
  cell->contentView()->viewWithTagAs<platform::ui::ActivityIndicator>(kGapSpinnerTag)->stopAnimating();
  cell->setBackgroundView(std::make_shared<platform::ui::ImageView>(
      BundleImages::named(light ? "gapCellLight.png" : "gapCell.png")));
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
  return cell;
}

std::shared_ptr<platform::ui::TableViewCell> TimeLineView::cellForRow(TableView& table, const IndexPath& indexPath) {
  auto& list = shownList();
  // A row the list no longer holds (the table asks before its next reload) draws as an empty cell.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size()))
    return std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "emptyCell");
  auto status = list[static_cast<std::size_t>(indexPath.row)];
  if (isGap(*status)) return gapCell(table);

  auto cell = std::dynamic_pointer_cast<TimeZoneCell>(table.dequeueReusableCell(TimeZoneCell::kReuseIdentifier));
  if (!cell) cell = TimeZoneCell::create(0, TimeZoneCell::kReuseIdentifier);
  cell->setDelegate(std::weak_ptr<TimeZoneCellDelegate>(self()));
  cell->setStatus(status);

  auto& images = app().imageStore();
  const bool resting = !table.isDragging() && !table.isDecelerating();
  if (auto found = images.find(status->pImageURL().text()); found != images.end()) {
    cell->avatar()->setImage(*found->second, 0);
    cell->avatar()->setImage(*found->second, 1);
  } else {
    cell->avatar()->setImage(platform::graphics::Image(), 0);
    cell->avatar()->setImage(platform::graphics::Image(), 1);
    if (resting) startIconDownload(status, indexPath);
  }
  cell->imvRT()->setImage(platform::graphics::Image());
  // Only a retweet's row has room below its avatar for the retweeter's.
  cell->imvRT()->setHidden(!status->isRT());
  if (status->isRT() && rowsShowRetweeterAvatar()) {
    if (auto found = images.find(status->rtImageUrl().text()); found != images.end())
      cell->imvRT()->setImage(*found->second);
    else if (resting)
      startIconDownload(status, indexPath);
  }

  const bool light = app().theTheme() == 1;
  std::string back;
  int topCap = 26;
  if (status->isMyPost())
    back = light ? "cellBack2Mention.png" : "cellBackDark.png";
  else if (status->isMentioned())
    back = light ? "cellBack2.png" : "cellBackDark3.png";
  else {
    back = app().CellBackGround();
    topCap = 2;
  }
  cell->setBackgroundView(
      std::make_shared<platform::ui::ImageView>(BundleImages::named(back).stretchable(0, topCap)));
  cell->setSelectedBackgroundView(std::make_shared<platform::ui::ImageView>(
      BundleImages::named(light ? "cellBackSelected2.png" : "cellBackSelected.png").stretchable(0, 2)));

  // Only a row a person can see counts as seen: a table outside the window (a tab not shown, a screen
  // still loading) draws its rows with the unread mark and leaves them unread.
  if (!table.window()) return cell;
  if (!status->isRead()) {
    if (status->r_c() == 0) {
      unreadBuffer.push_back(std::to_string(status->ID()));
      if (unReadCount > 0) --unReadCount;
      if (unReadCount > 0 && app().badges() == 0)
        tabBarItem()->setBadgeValue(std::to_string(unReadCount));
      else
        tabBarItem()->setBadgeValue(std::nullopt);
    } else {
      status->setToRead(true);
    }
  }
  status->setR_c(1);
  return cell;
}

void TimeLineView::didSelectRow(TableView& table, const IndexPath& indexPath) {
  auto& list = shownList();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size())) return;
  auto status = list[static_cast<std::size_t>(indexPath.row)];
  if (isGap(*status)) {
    if (auto cell = table.cellForRow(indexPath))
      if (auto spinner = cell->contentView()->viewWithTagAs<platform::ui::ActivityIndicator>(kGapSpinnerTag))
        spinner->startAnimating();
    gapIndexPath = indexPath;
    gapStatus_ = status;
    getGapTweets();
    table.deselectRow(indexPath, true);
    return;
  }
  activeStatus = status;
  if (app().getCurrentOrientation() == 0 && !sliden) {
    std::weak_ptr<TimeLineView> weak = self();
    scrollTimer = platform::foundation::Timer::schedule(0.45, false, [weak, indexPath, status](platform::foundation::Timer&) {
      if (auto screen = weak.lock()) screen->doascroll(indexPath, status);
    });
  }
  if (!status->isRead()) {
    status->setToRead(true);
    if (auto cell = std::dynamic_pointer_cast<TimeZoneCell>(table.cellForRow(indexPath))) cell->setStatus(status);
    markStoredRead(app().dbHandler(), *status, app().activeUsername());
    if (unReadCount > 0) --unReadCount;
    setBadge();
  }
  status->setR_c(1);
  activeTweetIndex = indexPath.row;
  showTweet(status, true);
}

void TimeLineView::doascroll(const IndexPath& indexPath, const std::shared_ptr<MyStatus>& expected) {
  // Rows may have been inserted above meanwhile: scroll only to the row that still shows the status.
  auto& list = shownList();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size())) return;
  if (list[static_cast<std::size_t>(indexPath.row)] != expected) return;
  tableView->scrollToRow(indexPath, TableView::ScrollPosition::Middle, true);
}

void TimeLineView::stopGapSpinner() {
  if (!gapIndexPath || !tableView) return;
  if (auto cell = tableView->cellForRow(*gapIndexPath))
    if (auto spinner = cell->contentView()->viewWithTagAs<platform::ui::ActivityIndicator>(kGapSpinnerTag))
      spinner->stopAnimating();
}

void TimeLineView::cleanUnreadBuffer() {
  auto& db = app().dbHandler();
  db.startTransaction();
  for (const auto& id : unreadBuffer) markStoredReadByID(db, id);
  unreadBuffer.clear();
  db.commitTransaction();
}

void TimeLineView::markAsRead() {
  markAllStoredRead(app().dbHandler(), app().activeUsername());
  unReadCount = 0;
  for (auto& status : timelineList()) status->setToRead(true);
  tabBarItem()->setBadgeValue(std::nullopt);
}

void TimeLineView::markAllRead() {
  markAsRead();
  reloadTable();
}

void TimeLineView::reloadTable() {
  // The shell may have cut the list: find the pane's status again, or keep the index inside the list.
  auto& list = timelineList();
  if (!searchOn && activeStatus) {
    auto found = std::find(list.begin(), list.end(), activeStatus);
    if (found != list.end())
      activeTweetIndex = static_cast<int>(found - list.begin());
    else
      activeTweetIndex = list.empty() ? 0 : std::min(activeTweetIndex, static_cast<int>(list.size()) - 1);
  }
  // Unloaded by a memory warning: the next load shows the list.
  if (!tableView) return;
  tableView->reloadData();
  highlightPaneRow();
}

void TimeLineView::highlightPaneRow() {
  // The table keeps the highlighted index across a reload, while rows put above or taken away move the
  // pane's status: the highlight goes with the status, or away when the list no longer shows it.
  if (tableView && tableView->indexPathForSelectedRow()) followPaneWithHighlight();
}

void TimeLineView::followPaneWithHighlight() {
  if (!tableView) return;
  const auto selected = tableView->indexPathForSelectedRow();
  auto& list = shownList();
  auto found = activeStatus ? std::find(list.begin(), list.end(), activeStatus) : list.end();
  if (found == list.end()) {
    if (selected) tableView->deselectRow(*selected, false);
    return;
  }
  const int row = static_cast<int>(found - list.begin());
  if (!selected || row != selected->row)
    tableView->selectRow(IndexPath::forRow(row, 0), false, TableView::ScrollPosition::None);
}

void TimeLineView::refreshUnreadCount() {
  unReadCount = 0;
  for (const auto& status : timelineList())
    if (!status->isRead() && !isGap(*status)) ++unReadCount;
  setBadge();
}

void TimeLineView::clearBadges() { tabBarItem()->setBadgeValue(std::nullopt); }

void TimeLineView::setBadge() {
  if (app().badges() != 0) return;
  if (unReadCount == 0)
    tabBarItem()->setBadgeValue(std::nullopt);
  else
    tabBarItem()->setBadgeValue(std::to_string(unReadCount));
}

}  // namespace veltrin
