#pragma once
// The statuses the signed-in user retweeted ("My Retweets"), refreshed by its bar button.
#include <memory>

#include "NarrowTimelineList.h"

namespace veltrin {

class MyRetweetsViewController : public NarrowTimelineList {
 public:
  static constexpr const char* kInterfaceFile = "MyRetweetsViewController";

  MyRetweetsViewController();

 protected:
  void sendPage(TwitterClient& client, bool older) override;
};

// The own profile's retweet lists: 0 retweets by me, 1 my tweets retweeted, 2 retweets by others.
std::shared_ptr<NarrowTimelineList> makeRetweetList(int which);

}  // namespace veltrin
