/*
 * Requests the signed-in user's own retweets and makes a retweet list chosen by number.
 */
#include "MyRetweetsViewController.h"

#include "RetweetsByOthersViewController.h"
#include "RetweetsOfMeViewController.h"

namespace veltrin {

MyRetweetsViewController::MyRetweetsViewController()
    : NarrowTimelineList(kInterfaceFile, {"My Retweets", 20, "Loading...", false, false, false, false, true, false}) {}

// The first page sends only a count, "20" from the form; older pages use the max_id paging of
// olderParams.
void MyRetweetsViewController::sendPage(TwitterClient& client, bool older) {
  // The requests concern the account that signs them.
  client.getMyRetweets(older ? olderParams() : TwitterClient::Params{{"count", std::to_string(tweetsToLoad())}});
}

std::shared_ptr<NarrowTimelineList> makeRetweetList(int which) {
  if (which == 0) return std::make_shared<MyRetweetsViewController>();
  if (which == 1) return std::make_shared<RetweetsOfMeViewController>();
  if (which == 2) return std::make_shared<RetweetsByOthersViewController>();
  // Numbers other than 0, 1 and 2 give nullptr, so the caller must test the result.
  return nullptr;
}

}  // namespace veltrin
