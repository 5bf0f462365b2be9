#include "Classes/timeline/ContactIconDownloader.h"

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/TimelineAppServices.h"

namespace veltrin {

void ContactIconDownloader::startDownload() {
  auto* services = TimelineAppServices::getDelegate();
  if (!contact_ || !services) return;
  const std::string key = contact_->profileImageURL().text();
  if (services->imageStore().count(key)) return;
  imageConnection.start(key, [this, key](platform::graphics::Image image, bool failed) {
    if (failed) return;
    auto* services = TimelineAppServices::getDelegate();
    // A body that is not a picture is not kept: the row asks again later instead of showing nothing forever.
    if (services && !image.isNull()) {
      services->imageStore()[key] = std::make_shared<const platform::graphics::Image>(image);
      services->dbHandler().insertImageIntoDB(image, key);
    }
    if (auto delegate = delegate_.lock()) delegate->appImageDidLoad(indexPathInTableView_);
  });
}

}  // namespace veltrin
