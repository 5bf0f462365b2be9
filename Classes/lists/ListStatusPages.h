#pragma once
// The pages of one list's statuses that the lists tab and the pushed list screen both ask for: the newest
// page above what is shown and the older page below it.
#include <cstdint>
#include <memory>

#include "Classes/api/TwitterClient.h"
#include "Classes/store/ListItem.h"

namespace veltrin {

class ListStatusPages {
 public:
  static constexpr int kOlderCount = 20;

  // `count` statuses newer than `newestID` (0: the newest there are).
  static TwitterClient::Params newer(std::uint64_t newestID, int count);
  // The page `page` below `oldestID`; with an oldest ID of 1 nothing bounds it.
  static TwitterClient::Params older(std::uint64_t oldestID, int page);
  // Sends the request for the list's statuses (no list: ID 0 and no owner).
  static void request(TwitterClient& client, const std::shared_ptr<ListItem>& list, const TwitterClient::Params& params);
};

}  // namespace veltrin
