/*
 * Builds a detail screen for the tapped reply and pushes it, leaving the chain below it to go back
 * to.
 */
#include "Classes/detail/RepliesViewControllerMini.h"

#include "Classes/detail/TweetViewController.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

void RepliesViewControllerMini::rowTapped(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  auto detail = TweetViewController::initWithStatus(theTweets()[static_cast<std::size_t>(path.row)]);
  // With no navigation controller nothing is pushed, yet the row is still deselected.
  if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
  table.deselectRow(path, true);
}

}  // namespace veltrin
