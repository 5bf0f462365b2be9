/*
 * Loads the avatar of one search result, stores it under its address in the shared image store and
 * then tells the delegate which row is affected.
 */
#include "Classes/search/SearchIconDownloader.h"

#include "Classes/timeline/TimelineAppServices.h"

namespace veltrin {

void SearchIconDownloader::startDownload() {
  if (!st_) return;
  imageConnection.start(st_->pImageURL().text(),
                        [this](platform::graphics::Image image, bool failed) { finished(std::move(image), failed); });
}

void SearchIconDownloader::finished(platform::graphics::Image image, bool failed) {
  if (failed) return;
  auto* services = TimelineAppServices::getDelegate();
  // A null image is not stored, yet the delegate below is still told.
  if (services && !image.isNull())
    services->imageStore()[st_->pImageURL().text()] = std::make_shared<const platform::graphics::Image>(std::move(image));
  if (auto delegate = delegate_.lock()) delegate->appImageDidLoad(indexPathInTableView_);
}

void SearchIconDownloader::cancelDownload() { imageConnection.cancel(); }

}  // namespace veltrin
