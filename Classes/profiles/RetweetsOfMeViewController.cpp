#include "RetweetsOfMeViewController.h"

namespace veltrin {

RetweetsOfMeViewController::RetweetsOfMeViewController()
    : NarrowTimelineList(kInterfaceFile, {"My Tweets/Retweeted", 20, "Loading...", false, true, true, false, true, false}) {}

void RetweetsOfMeViewController::sendPage(TwitterClient& client, bool older) {
  // The requests concern the account that signs them.
  client.getRetweetsOfMe(older ? olderParams() : TwitterClient::Params{{"count", std::to_string(tweetsToLoad())}});
}

}  // namespace veltrin
