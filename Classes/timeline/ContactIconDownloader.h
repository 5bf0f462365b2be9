/*
 * Fetches the avatar of one contact through an AvatarLoad and tells a weakly held delegate which
 * row it was for. The contact, index path and delegate are to be set before startDownload(), which
 * returns without any callback when there is no contact or the image is already cached.
 */
#pragma once
// Loads the avatar of one user row of the contact pickers into the shared image cache.
#include <memory>

#include "Classes/store/UserAccount.h"
#include "Classes/timeline/AvatarLoad.h"
#include "platform/ui/IndexPath.h"

namespace veltrin {

class ContactIconDownloaderDelegate {
 public:
  virtual ~ContactIconDownloaderDelegate() = default;
  virtual void appImageDidLoad(const platform::ui::IndexPath& indexPath) = 0;
};

class ContactIconDownloader {
 public:
  const std::shared_ptr<UserAccount>& contact() const { return contact_; }
  void setContact(std::shared_ptr<UserAccount> contact) { contact_ = std::move(contact); }
  const platform::ui::IndexPath& indexPathInTableView() const { return indexPathInTableView_; }
  void setIndexPathInTableView(const platform::ui::IndexPath& indexPath) { indexPathInTableView_ = indexPath; }
  void setDelegate(std::weak_ptr<ContactIconDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }

  void startDownload();
  void cancelDownload() { imageConnection.cancel(); }
  bool isLoading() const { return imageConnection.isRunning(); }

 private:
  std::shared_ptr<UserAccount> contact_;
  platform::ui::IndexPath indexPathInTableView_;
  std::weak_ptr<ContactIconDownloaderDelegate> delegate_;
  // The completion callback captures this object by raw pointer, so it must not run after the
  // downloader is gone.
  AvatarLoad imageConnection;
};

}  // namespace veltrin
