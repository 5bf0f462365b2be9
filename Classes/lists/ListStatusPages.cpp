/*
 * Builds the paging parameters for a list's statuses and sends the request with them.
 */
#include "Classes/lists/ListStatusPages.h"

namespace veltrin {

TwitterClient::Params ListStatusPages::newer(std::uint64_t newestID, int count) {
  TwitterClient::Params params;
  if (newestID != 0) params.set("since_id", std::to_string(newestID));
  params.set("count", std::to_string(count));
  return params;
}

TwitterClient::Params ListStatusPages::older(std::uint64_t oldestID, int page) {
  TwitterClient::Params params;
  // max_id includes the ID it names, so one is taken off to leave out the oldest row already
  // shown: 500 asks for 499 and below. The ID must not be 0, which would wrap to the largest
  // value.
  const std::uint64_t maxID = oldestID - 1;
  if (maxID != 0) {
    params.set("max_id", std::to_string(maxID));
    params.set("page", std::to_string(page));
    params.set("count", std::to_string(kOlderCount));
  }
  return params;
}

void ListStatusPages::request(TwitterClient& client, const std::shared_ptr<ListItem>& list,
                              const TwitterClient::Params& params) {
  const auto& owner = list ? list->owner() : nullptr;
  client.getListStatuses(list ? list->ID().longLongValue() : 0, owner ? owner->username().text() : std::string(),
                         params);
}

}  // namespace veltrin
