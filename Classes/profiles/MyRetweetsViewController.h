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

}  // namespace veltrin
