#pragma once
// The signed-in user's statuses that others retweeted ("My Tweets/Retweeted"), refreshed by its bar button.
#include <memory>

#include "NarrowTimelineList.h"

namespace veltrin {

class RetweetsOfMeViewController : public NarrowTimelineList {
 public:
  static constexpr const char* kInterfaceFile = "RetweetsOfMeViewController";

  RetweetsOfMeViewController();

 protected:
  void sendPage(TwitterClient& client, bool older) override;
};

}  // namespace veltrin
