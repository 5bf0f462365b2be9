#pragma once
// What the status and search tables do alike with their rows' avatars: one download per row (a new one
// cancels the row's earlier one), and a loaded image revealed on the row's avatar button.
#include <map>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"

namespace veltrin {

class RowAvatars {
 public:
  // Starts a download of the item's avatar for the row and keeps it in `running` under the row.
  template <typename Downloader, typename Item, typename Delegate>
  static void startDownload(std::map<platform::ui::IndexPath, std::shared_ptr<Downloader>>& running,
                            const std::shared_ptr<Item>& item, const platform::ui::IndexPath& indexPath,
                            const std::shared_ptr<Delegate>& delegate) {
    if (auto earlier = running.find(indexPath); earlier != running.end()) earlier->second->cancelDownload();
    auto downloader = std::make_shared<Downloader>();
    downloader->setSt(item);
    downloader->setIndexPathInTableView(indexPath);
    downloader->setDelegate(std::weak_ptr<Delegate>(delegate));
    running[indexPath] = downloader;
    downloader->startDownload();
  }

  // Puts the image on an avatar button that shows none yet, revealed over 0.2 s.
  static void reveal(platform::ui::Button& avatar, const platform::graphics::Image& image);
};

}  // namespace veltrin
