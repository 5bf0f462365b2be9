#pragma once
// Loads one search row's avatar into the shared image cache, cropped to 72×72 with rounded corners, and
// tells the owning screen which row can show it. A body that does not decode caches nothing, so the row
// asks again later; a failed load tells nobody.
#include <memory>

#include "Classes/store/SearchItem.h"
#include "Classes/timeline/AvatarLoad.h"
#include "platform/ui/IndexPath.h"

namespace veltrin {

class SearchIconDownloaderDelegate {
 public:
  virtual ~SearchIconDownloaderDelegate() = default;
  virtual void appImageDidLoad(const platform::ui::IndexPath& indexPath) = 0;
};

class SearchIconDownloader {
 public:
  const std::shared_ptr<SearchItem>& st() const { return st_; }
  void setSt(std::shared_ptr<SearchItem> item) { st_ = std::move(item); }
  const platform::ui::IndexPath& indexPathInTableView() const { return indexPathInTableView_; }
  void setIndexPathInTableView(const platform::ui::IndexPath& indexPath) { indexPathInTableView_ = indexPath; }
  void setDelegate(std::weak_ptr<SearchIconDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }

  void startDownload();
  void cancelDownload();
  bool isLoading() const { return imageConnection.isRunning(); }

 private:
  void finished(platform::graphics::Image image, bool failed);

  std::shared_ptr<SearchItem> st_;
  platform::ui::IndexPath indexPathInTableView_;
  std::weak_ptr<SearchIconDownloaderDelegate> delegate_;
  AvatarLoad imageConnection;
};

}  // namespace veltrin
