#pragma once
// The address, body and request kind of every REST operation of the service that the client calls.
// Text arguments marked "enc" below are encoded with encodeAsURIComponent; parameter dictionaries are
// appended in their own order, keys and values as they are ("?k=v" first, then "&k=v").
#include <cstdint>
#include <optional>
#include <string>

#include "EndpointRequest.h"
#include "ServiceHosts.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class TwitterEndpoints {
 public:
  using Params = platform::foundation::Dictionary;
  using Data = platform::foundation::Data;

  explicit TwitterEndpoints(ServiceHosts hosts) : hosts_(std::move(hosts)) {}

  // The four timeline kinds: 0 home, 1 mentions, 2 received and 3 sent direct messages (2 and 3 over
  // https). The kind becomes the request kind.
  static constexpr int kTimelineKinds = 4;

  EndpointRequest getCoordinates(const std::string& place) const;
  EndpointRequest getTimeline(int kind, const Params& params) const;
  EndpointRequest getUserTimeline(const Params& params) const;
  EndpointRequest getUserDirectMessgaes(const Params& params) const;
  EndpointRequest getUserDirectMessgaesSent(const Params& params) const;
  EndpointRequest getUser(const std::string& screenName) const;
  EndpointRequest getMessage(std::uint64_t statusId) const;
  EndpointRequest post(const std::string& text, std::uint64_t inReplyTo) const;
  EndpointRequest postInReplyToLattLongg(const std::string& text, std::uint64_t inReplyTo, const std::string& latitude,
                                         const std::string& longitude) const;
  EndpointRequest retweet(std::uint64_t statusId) const;
  EndpointRequest send(const std::string& text, const std::string& screenName) const;
  EndpointRequest getFriends(const std::string& screenName, std::int64_t cursor, bool isFollowers) const;
  EndpointRequest friendship(const std::string& screenName, bool create) const;
  EndpointRequest getRelationShip(const std::string& sourceScreenName, const std::string& targetScreenName) const;
  EndpointRequest destroy(std::uint64_t id, bool isDM) const;
  EndpointRequest favorites(const std::optional<std::string>& screenName, int page) const;
  // isBlock: the user is blocked now (so this unblocks).
  EndpointRequest toggleBlock(const std::string& screenName, bool isBlock) const;
  EndpointRequest reportUserAsSpam(const std::string& screenName) const;
  // isFave: the status is a favourite now (so this removes it).
  EndpointRequest toggleFavorite(std::uint64_t statusId, bool isFave) const;
  EndpointRequest searchForTerm(const std::string& formText) const;
  EndpointRequest getUserLists(const std::string& screenName, std::int64_t cursor) const;
  EndpointRequest getListsUserFollows(const std::string& screenName, std::int64_t cursor) const;
  EndpointRequest getListsFollowingUser(const std::string& screenName, std::int64_t cursor) const;
  EndpointRequest getListStatuses(std::int64_t listId, const std::string& ownerScreenName, const Params& params) const;
  EndpointRequest subscribedToList(const std::string& owner, const std::string& list, std::int64_t userId) const;
  EndpointRequest subscribeToList(const std::string& owner, std::int64_t listId) const;
  // Ends the active account's subscription to the list.
  EndpointRequest unsubscribeFromList(const std::string& owner, std::int64_t listId) const;
  EndpointRequest deleteList(const std::string& owner, std::int64_t listId) const;
  EndpointRequest saveList(const std::string& owner, std::int64_t listId, const std::string& name,
                           const std::string& description, const std::string& mode) const;
  EndpointRequest createList(const std::string& owner, const std::string& name, const std::string& description,
                             const std::string& mode) const;
  EndpointRequest isMemberOfList(const std::string& owner, const std::string& list, std::int64_t userId) const;
  EndpointRequest addMemberToList(const std::string& owner, std::int64_t listId, std::int64_t userId) const;
  EndpointRequest removeMemberFromList(const std::string& owner, std::int64_t listId, std::int64_t userId) const;
  EndpointRequest getMyRetweets(const Params& params) const;
  EndpointRequest getRetweetsToMe(const Params& params) const;
  EndpointRequest getRetweetsOfMe(const Params& params) const;
  EndpointRequest getSavedSearches() const;
  EndpointRequest saveSearch(const std::string& query) const;
  EndpointRequest unSaveSearch(std::uint64_t savedSearchId) const;
  EndpointRequest getCurrentTrends() const;
  EndpointRequest updateUserProfile(const std::string& name, const std::string& bio, const std::string& url,
                                    const std::string& location) const;
  // "latitude,longitude" as one text.
  EndpointRequest searchNearBy(const std::string& latitudeCommaLongitude) const;
  EndpointRequest uploadUsingOAuth(const Data& jpeg) const;

  // Operations no screen calls.
  EndpointRequest existFriendship(const std::string& screenNameA, const std::string& screenNameB) const;
  EndpointRequest blockExists(const std::string& screenName) const;
  EndpointRequest updateLocation(float latitude, float longitude) const;
  EndpointRequest search(const std::string& queryText) const;
  EndpointRequest trends() const;
  EndpointRequest getDayTrends() const;
  EndpointRequest getWeekTrends() const;
  EndpointRequest getPublicTimeLine(const Params& params) const;
  EndpointRequest upload(const Data& jpeg) const;

  // The single-part body of a profile image upload; `contentType` is image/jpeg or image/jpg.
  static Data profileImageBody(const Data& jpeg, const char* contentType);
  // "%@?%@=%@" for the first pair, "%@&%@=%@" for the rest.
  static std::string appendParams(std::string url, const Params& params);

 private:
  std::string api(const std::string& pathAndQuery) const;
  EndpointRequest apiGet(const std::string& pathAndQuery, int kind = 0) const;
  EndpointRequest apiPost(const std::string& pathAndQuery, std::optional<std::string> body, int kind = 0) const;

  ServiceHosts hosts_;
};

}  // namespace veltrin
