#include "RetweetsByOthersViewController.h"

namespace veltrin {

RetweetsByOthersViewController::RetweetsByOthersViewController()
    : NarrowTimelineList(kInterfaceFile, {"Others' Retweets", 20, "Loading...", false, true, true, false, true, false}) {}

void RetweetsByOthersViewController::sendPage(TwitterClient& client, bool older) {
  // The requests concern the account that signs them.
  client.getRetweetsToMe(older ? olderParams() : TwitterClient::Params{{"count", std::to_string(tweetsToLoad())}});
}

}  // namespace veltrin
