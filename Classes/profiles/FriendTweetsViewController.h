#pragma once
// The statuses a user posted ("Tweets"), forty at first, older ones twenty at a time below the last.
#include <memory>

#include "NarrowTimelineList.h"

namespace veltrin {

class FriendTweetsViewController : public NarrowTimelineList {
 public:
  static constexpr const char* kInterfaceFile = "FriendTweetsViewController";

  FriendTweetsViewController();

 protected:
  void sendPage(TwitterClient& client, bool older) override;
};

}  // namespace veltrin
