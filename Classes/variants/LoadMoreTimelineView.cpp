#include "Classes/variants/LoadMoreTimelineView.h"

#include "Classes/variants/LoadMoreCell.h"
#include "Classes/store/UnheldImages.h"

namespace veltrin {

using platform::ui::TableView;

void LoadMoreTimelineView::replaceFooterWithLoadMoreRow() {
  tableView->setTableFooterView(nullptr);
  loadingmore.reset();
  page = 1;
}

void LoadMoreTimelineView::didReceiveMemoryWarning() {
  // The platform's own handling, not the home timeline's cut: a tab out of the window loses its view.
  ViewController::didReceiveMemoryWarning();
  // Only the images that no row or screen still holds leave the shared cache; the list stays.
  UnheldImages::purge(app().imageStore());
  for (auto& [path, downloader] : imageDownloadsInProgress) downloader->cancelDownload();
}

void LoadMoreTimelineView::pageFailed(TwitterClient& client) {
  const int code = client.statusCode();
  showNotice(code == 400 || code == 403 ? client.errorDetail() : "Error Loading tweets!");
}

double LoadMoreTimelineView::heightForRow(TableView& table, const IndexPath& indexPath) {
  if (isLoadMoreRow(indexPath.row)) return kLoadMoreHeight;
  return TimeLineView::heightForRow(table, indexPath);
}

std::shared_ptr<platform::ui::TableViewCell> LoadMoreTimelineView::cellForRow(TableView& table,
                                                                              const IndexPath& indexPath) {
  if (!isLoadMoreRow(indexPath.row)) return TimeLineView::cellForRow(table, indexPath);
  auto parts = LoadMoreCell::dequeue(table, 57, platform::graphics::Color::darkGray(), true, app().CellBackGround());
  loadMoreCell = parts.cell;
  lm = parts.label;
  loadingmore = parts.spinner;
  return parts.cell;
}

void LoadMoreTimelineView::scrollViewDidEndDecelerating(platform::ui::ScrollView&) { loadImagesForOnscreenRows(); }

}  // namespace veltrin
