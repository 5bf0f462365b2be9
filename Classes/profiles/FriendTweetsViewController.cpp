/*
 * Requests a user's timeline for the shared list screen.
 */
#include "FriendTweetsViewController.h"

namespace veltrin {

FriendTweetsViewController::FriendTweetsViewController()
    : NarrowTimelineList(kInterfaceFile, {"Tweets", 40, "Loading", true, false, true, true, true, true}) {}

void FriendTweetsViewController::sendPage(TwitterClient& client, bool older) {
  TwitterClient::Params params = older ? olderParams() : TwitterClient::Params{};
  // Set for both kinds of page; the count is added to the first page only, as older pages go by
  // olderParams.
  params.set("screen_name", platform::foundation::Value(username()));
  if (!older) params.set("count", platform::foundation::Value(std::to_string(tweetsToLoad())));
  client.getUserTimeline(params);
}

}  // namespace veltrin
