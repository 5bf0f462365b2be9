#pragma once
// Retweets by the people the signed-in user follows ("Others' Retweets"), refreshed by its bar button.
#include <memory>

#include "NarrowTimelineList.h"

namespace veltrin {

class RetweetsByOthersViewController : public NarrowTimelineList {
 public:
  static constexpr const char* kInterfaceFile = "RetweetsByOthersViewController";

  RetweetsByOthersViewController();

 protected:
  void sendPage(TwitterClient& client, bool older) override;
};

}  // namespace veltrin
