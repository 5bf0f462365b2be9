// Scrolling of the timeline screen: the per-account scroll memory, pull-to-refresh and avatar loading.
#include <cmath>

#include "Classes/timeline/RowAvatars.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;

namespace {
// A stored offset that is no whole number (a damaged or foreign value) reads as 0.
long long storedOffset(const platform::foundation::Value& value) {
  using Type = platform::foundation::Value::Type;
  // Both integer kinds share one path, while text, a missing value or another type falls through
  // to the default.
  switch (value.type()) {
    case Type::Int:
    case Type::UInt:
      return value.longLongValue();
    case Type::Real: {
      const double real = value.doubleValue();
      // A finite real loses its fraction, so 431.9 gives 431. Infinity and NaN are caught first
      // because casting them to an integer is undefined.
      return std::isfinite(real) ? static_cast<long long>(real) : 0;
    }
    default:
      return 0;
  }
}
}  // namespace

// Truncation is toward zero, so 431.9 is stored as 431 and an overscrolled -70.5 as -70, which
// scrollToSavedPosition later refuses as negative.
void TimeLineView::saveScrollPosition() {
  const double y = tableView->contentOffset().y;
  UserDefaults::standardUserDefaults().setInteger(static_cast<long long>(std::trunc(y)), lastVisitedKey());
}

void TimeLineView::scrollToSavedPosition() {
  const long long stored = storedOffset(UserDefaults::standardUserDefaults().objectForKey(lastVisitedKey()));
  // The check uses the content height of this moment, so the rows must be in the table before the
  // call: with an empty table a stored 900 exceeds the height and the list goes to 44. A value
  // that read as 0 passes the check and scrolls to the very top instead.
  if (static_cast<double>(stored) > tableView->contentSize().height || stored < 0)
    tableView->setContentOffset({0, 44}, false);
  else
    tableView->setContentOffset({0, static_cast<double>(stored)}, false);
}

void TimeLineView::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
  // Only a finger's drag moves the header. During a reload it keeps its loading state, which
  // followDrag could otherwise replace.
  if (!scrollView.isDragging() || !refreshHeaderView || _reloading) return;
  refreshHeaderView->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void TimeLineView::scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) {
  scrollToCellNotSet = true;
  // If the list is still gliding, the rows seen now will soon be gone, so the avatars wait for
  // scrollViewDidEndDecelerating.
  if (!willDecelerate) loadImagesForOnscreenRows();
  const double y = scrollView.contentOffset().y;
  if (y <= kPullThreshold && !_reloading && !searchOn && !twitterClient) {
    // Set before loadNewest, since a load that ends at once clears the flag through
    // dataSourceDidFinishLoadingNewData. Set afterwards, it would stay true and block each later
    // pull.
    _reloading = true;
    // A pull asks the service afresh, the page below the list included.
    olderPagesEnd_.reset();
    olderFailureNotice_.reset();
    if (refreshHeaderView) refreshHeaderView->setState(PullHeaderLoading);
    platform::ui::View::animate(0.3, [this] { tableView->setContentInset({kLoadingInset, 0, 0, 0}); });
    // Last: a screen with nothing to load ends the pull at once.
    loadNewest();
  } else if (!willDecelerate) {
    // No deceleration callback follows a drag that stops dead, so the position is saved here. A
    // gliding list saves when it stops.
    dragCameToRest();
  }
}

void TimeLineView::dragCameToRest() {
  saveScrollPosition();
  if (!unreadBuffer.empty()) cleanUnreadBuffer();
}

void TimeLineView::scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) {
  loadImagesForOnscreenRows();
  // The lower edge of what is visible, in content coordinates: an offset of 4100 in a frame 900
  // high gives 5000.
  const double bottom = scrollView.contentOffset().y + scrollView.frame().size.height;
  if (bottom >= scrollView.contentSize().height - kOlderPageDistance) footerAction();
  saveScrollPosition();
  if (!unreadBuffer.empty()) cleanUnreadBuffer();
}

// Animated scrolls started by code end here and not in the drag callbacks, so they need their own
// save.
void TimeLineView::scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) {
  saveScrollPosition();
  if (!unreadBuffer.empty()) cleanUnreadBuffer();
}

// Ends what a pull began: the flag falls so that the next pull is accepted, and the inset that
// made room for the header shrinks back to zero.
void TimeLineView::dataSourceDidFinishLoadingNewData() {
  _reloading = false;
  platform::ui::View::animate(5.0, [this] { tableView->setContentInset({}); });
  if (refreshHeaderView) refreshHeaderView->setState(PullHeaderNormal);
  stampRefreshHeader();
}

void TimeLineView::startIconDownload(const std::shared_ptr<MyStatus>& status, const IndexPath& indexPath) {
  RowAvatars::startDownload(imageDownloadsInProgress, status, indexPath, std::shared_ptr<IconDownloaderDelegate>(self()));
}

void TimeLineView::loadImagesForOnscreenRows() {
  if (timelineList().empty()) return;
  auto& list = shownList();
  auto& images = app().imageStore();
  for (const IndexPath& path : tableView->indexPathsForVisibleRows()) {
    // The table's visible paths can be out of step with the list, for instance after it shrank, so
    // a row is checked before it is used as an index.
    if (path.row < 0 || path.row >= static_cast<int>(list.size())) continue;
    auto status = list[static_cast<std::size_t>(path.row)];
    if (isGap(*status)) continue;
    const bool retweeterMissing =
        rowsShowRetweeterAvatar() && status->isRT() && !images.count(status->rtImageUrl().text());
    // One missing picture is enough: a retweet whose author is cached but whose retweeter is not
    // still starts a download.
    if (!images.count(status->pImageURL().text()) || retweeterMissing)
      startIconDownload(status, path);
  }
}

// Finds the download by the path it was registered under, then compares status pointers. If a
// download began for row 3 and two statuses were inserted above, row 3 now holds another status
// and the result is null, so no row gets a stranger's avatar.
std::shared_ptr<IconDownloader> TimeLineView::downloaderOfShownRow(const IndexPath& indexPath) {
  auto found = imageDownloadsInProgress.find(indexPath);
  if (found == imageDownloadsInProgress.end()) return nullptr;
  auto downloader = found->second;
  const IndexPath& path = downloader->indexPathInTableView();
  auto& list = shownList();
  // Rows may have been inserted above since the download began: only the row still showing its status.
  if (path.row < 0 || path.row >= static_cast<int>(list.size())) return nullptr;
  if (list[static_cast<std::size_t>(path.row)] != downloader->st()) return nullptr;
  return downloader;
}

void TimeLineView::appImageDidLoad(const IndexPath& indexPath) {
  auto downloader = downloaderOfShownRow(indexPath);
  if (!downloader || isGap(*downloader->st())) return;
  const std::string& url = downloader->st()->pImageURL().text();
  auto image = app().imageStore().find(url);
  // The picture is taken from the store and not from the downloader, so it has to be stored before
  // this call. An entry may exist without an image.
  if (image == app().imageStore().end() || !image->second) return;
  // The pane shows its author's avatar from the cache, which the rows fill: one shown before its row's
  // avatar arrived (after an account change emptied the cache) takes it now.
  if (activeStatus && profileButton && activeStatus->pImageURL().text() == url)
    profileButton->setImage(*image->second, platform::ui::Button::Normal);
  // The cell is null when the row is off screen or is of another class. The picture is then picked
  // up from the store later.
  auto cell = std::dynamic_pointer_cast<TimeZoneCell>(tableView->cellForRow(downloader->indexPathInTableView()));
  if (cell) RowAvatars::reveal(*cell->avatar(), *image->second);
}

// Does the same row check as appImageDidLoad, but looks the picture up under the retweeter's URL
// and leaves the profile button alone.
void TimeLineView::appImageDidLoadRT(const IndexPath& indexPath) {
  auto downloader = downloaderOfShownRow(indexPath);
  if (!downloader) return;
  auto cell = std::dynamic_pointer_cast<TimeZoneCell>(tableView->cellForRow(downloader->indexPathInTableView()));
  auto image = app().imageStore().find(downloader->st()->rtImageUrl().text());
  if (cell && image != app().imageStore().end()) cell->imvRT()->setImage(*image->second);
}

}  // namespace veltrin
