#pragma once
// The statuses a user marked as favourites ("Favorites"), page by page until a page comes back empty.
#include <memory>

#include "NarrowTimelineList.h"

namespace veltrin {

class FriendsFavesViewController : public NarrowTimelineList {
 public:
  static constexpr const char* kInterfaceFile = "FriendsFavesViewController";

  FriendsFavesViewController();

 protected:
  void sendPage(TwitterClient& client, bool older) override;
  bool acceptsFirstPage(std::size_t count) override;
  void olderPageArrived(std::size_t count) override;
  bool showsLoadMoreRow() const override { return hasMore_; }
};

}  // namespace veltrin
