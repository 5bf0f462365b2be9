#include "FriendsFavesViewController.h"

namespace veltrin {

FriendsFavesViewController::FriendsFavesViewController()
    : NarrowTimelineList(kInterfaceFile, {"Favorites", 40, "Loading", true, false, true, true, false, false}) {}

void FriendsFavesViewController::sendPage(TwitterClient& client, bool older) { client.favorites(username(), older ? page_ : 1); }

bool FriendsFavesViewController::acceptsFirstPage(std::size_t count) {
  hasMore_ = true;
  if (count > 0) ++page_;
  return true;
}

void FriendsFavesViewController::olderPageArrived(std::size_t count) {
  if (count > 0) ++page_;
  hasMore_ = count > 0;
}

}  // namespace veltrin
