#pragma once
// The statuses a user marked as favourites ("Favorites"), page by page until a page comes back empty.
#include <memory>

#include "NarrowTimelineList.h"
#include "platform/ui/NavigationControllerDelegate.h"

namespace veltrin {

class FriendsFavesViewController : public NarrowTimelineList, public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "FriendsFavesViewController";

  FriendsFavesViewController();

  // As a navigation controller's delegate: the navigation bar shown and the toolbar hidden, both tinted in
  // the dark look.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController&, bool) override;

 protected:
  void sendPage(TwitterClient& client, bool older) override;
  bool acceptsFirstPage(std::size_t count) override;
  void olderPageArrived(std::size_t count) override;
  bool showsLoadMoreRow() const override { return hasMore_; }
};

}  // namespace veltrin
