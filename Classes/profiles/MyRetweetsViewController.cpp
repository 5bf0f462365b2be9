#include "MyRetweetsViewController.h"

namespace veltrin {

MyRetweetsViewController::MyRetweetsViewController()
    : NarrowTimelineList(kInterfaceFile, {"My Retweets", 20, "Loading...", false, false, false, false, true, false}) {}

void MyRetweetsViewController::sendPage(TwitterClient& client, bool older) {
  // The requests concern the account that signs them.
  client.getMyRetweets(older ? olderParams() : TwitterClient::Params{{"count", std::to_string(tweetsToLoad())}});
}

}  // namespace veltrin
