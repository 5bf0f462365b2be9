#pragma once
// Loads the avatars of one status row (the author's, then a retweeter's) into the shared image cache and
// tells its owner by the row's index path. The owner keeps one per row and cancels it when it starts
// another for the same row.
#include <memory>

#include "Classes/store/MyStatus.h"
#include "Classes/timeline/AvatarLoad.h"
#include "platform/ui/IndexPath.h"

namespace veltrin {

class IconDownloaderDelegate {
 public:
  virtual ~IconDownloaderDelegate() = default;
  virtual void appImageDidLoad(const platform::ui::IndexPath& indexPath) = 0;
  virtual void appImageDidLoadRT(const platform::ui::IndexPath& indexPath) = 0;
};

class IconDownloader {
 public:
  const std::shared_ptr<MyStatus>& st() const { return st_; }
  void setSt(std::shared_ptr<MyStatus> status) { st_ = std::move(status); }
  const platform::ui::IndexPath& indexPathInTableView() const { return indexPathInTableView_; }
  void setIndexPathInTableView(const platform::ui::IndexPath& indexPath) { indexPathInTableView_ = indexPath; }
  void setDelegate(std::weak_ptr<IconDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }

  // Cache first (the database answers nothing here), then the network; the retweeter's avatar only after
  // the author's has settled.
  void startDownload();
  void loadRtImageFromURL();
  void cancelDownload();
  // 1 while the retweeter's avatar is the one loading.
  bool loadingRT() const { return loading_RT; }
  bool isLoading() const { return imageConnection.isRunning() || rtImageConnection.isRunning(); }

 private:
  void authorFinished(platform::graphics::Image image, bool failed);
  void retweeterFinished(platform::graphics::Image image, bool failed);

  std::shared_ptr<MyStatus> st_;
  platform::ui::IndexPath indexPathInTableView_;
  std::weak_ptr<IconDownloaderDelegate> delegate_;
  AvatarLoad imageConnection;
  AvatarLoad rtImageConnection;
  bool loading_RT = false;
};

}  // namespace veltrin
