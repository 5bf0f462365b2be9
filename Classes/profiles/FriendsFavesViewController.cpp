/*
 * Pages through a user's favourites by number, not by status id: page_ moves on by one after each
 * page that held statuses.
 */
#include "FriendsFavesViewController.h"

#include "ProfileAppServices.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

FriendsFavesViewController::FriendsFavesViewController()
    : NarrowTimelineList(kInterfaceFile, {"Favorites", 40, "Loading", true, false, true, true, false, false}) {}

// A first load sends page 1 whatever page_ holds.
void FriendsFavesViewController::sendPage(TwitterClient& client, bool older) { client.favorites(username(), older ? page_ : 1); }

// Even an empty first page is accepted and leaves the Load More row on, since showsLoadMoreRow
// answers hasMore_.
bool FriendsFavesViewController::acceptsFirstPage(std::size_t count) {
  hasMore_ = true;
  if (count > 0) ++page_;
  return true;
}

void FriendsFavesViewController::navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                                         platform::ui::ViewController&, bool) {
  navigation.setNavigationBarHidden(false, true);
  navigation.setToolbarHidden(true, true);
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  if (!app || app->theTheme() != 0) return;
  navigation.toolbar()->setTintColor(app->navBarTintColor());
  navigation.navigationBar()->setTintColor(app->navBarTintColor());
}

// An empty page leaves page_ where it is and hides the Load More row.
void FriendsFavesViewController::olderPageArrived(std::size_t count) {
  if (count > 0) ++page_;
  hasMore_ = count > 0;
}

}  // namespace veltrin
