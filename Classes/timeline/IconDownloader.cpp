/*
 * Fills the shared image cache with a status row's author avatar and then, for a retweet, the
 * retweeter's, using one AvatarLoad for each. The status has to be set first, and each finished
 * load reports to the delegate by index path.
 */
#include "Classes/timeline/IconDownloader.h"

#include "Classes/timeline/TimelineAppServices.h"

namespace veltrin {

namespace {
// Null when there are no app services; cached() then answers false and keep() stores nothing.
ImageStore* cache() {
  auto* services = TimelineAppServices::getDelegate();
  return services ? &services->imageStore() : nullptr;
}
bool cached(const std::string& key) {
  auto* store = cache();
  return store && store->count(key) > 0;
}
void keep(const std::string& key, platform::graphics::Image image) {
  // An undecodable body leaves the cache as it was, so the next row asks again.
  if (auto* store = cache(); store && !image.isNull())
    (*store)[key] = std::make_shared<const platform::graphics::Image>(std::move(image));
}
}  // namespace

void IconDownloader::startDownload() {
  if (!st_) return;
  // With the author's avatar cached, only a missing retweeter's avatar is fetched, and the
  // delegate hears nothing about the cached one.
  if (cached(st_->pImageURL().text())) {
    if (st_->isRT() && !cached(st_->rtImageUrl().text())) loadRtImageFromURL();
    return;
  }
  loading_RT = false;
  imageConnection.start(st_->pImageURL().text(),
                        [this](platform::graphics::Image image, bool failed) { authorFinished(std::move(image), failed); });
}

void IconDownloader::loadRtImageFromURL() {
  loading_RT = true;
  rtImageConnection.start(st_->rtImageUrl().text(), [this](platform::graphics::Image image, bool failed) {
    retweeterFinished(std::move(image), failed);
  });
}

void IconDownloader::authorFinished(platform::graphics::Image image, bool failed) {
  // A failed load ends the chain here: no delegate call and no retweeter load.
  if (failed) return;
  // The delegate call below may replace st_, so this copy keeps the old status alive and lets the
  // later comparison notice the change.
  auto status = st_;
  keep(status->pImageURL().text(), std::move(image));
  if (auto delegate = delegate_.lock()) delegate->appImageDidLoad(indexPathInTableView_);
  // The owner may have cancelled this worker from its callback.
  if (status == st_ && status->isRT() && !cached(status->rtImageUrl().text()) && !rtImageConnection.isRunning())
    loadRtImageFromURL();
}

void IconDownloader::retweeterFinished(platform::graphics::Image image, bool failed) {
  if (failed) return;
  keep(st_->rtImageUrl().text(), std::move(image));
  if (auto delegate = delegate_.lock()) delegate->appImageDidLoadRT(indexPathInTableView_);
}

void IconDownloader::cancelDownload() {
  imageConnection.cancel();
  rtImageConnection.cancel();
}

}  // namespace veltrin
