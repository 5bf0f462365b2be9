// The XML engine's request operations: paths, parameters, request types and response kinds.
#include "ZTTwitterEngine.h"

#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {

// A missing name and an empty one count as the same thing here. Operations with an optional name
// use this test both for the path, through pathFor, and for the request type, so the two must go
// on using the same test to agree.
bool given(const std::optional<std::string>& name) { return name && !name->empty(); }

// IDs use the full unsigned 64-bit range, so they must not pass through int or a signed type on
// the way to text.
std::string number(unsigned long long value) { return text::fromUnsignedLongLong(value); }

// "<prefix>/<escaped name>.xml", or "<prefix>.xml" without a name.
std::string pathFor(const std::string& prefix, const std::optional<std::string>& name) {
  // The name is escaped before it joins the path, so a "/" or "?" inside it cannot add a path
  // segment or begin a query. With "favorites", the name "ann" gives "favorites/ann.xml", while
  // nullopt or "" gives "favorites.xml".
  return given(name) ? prefix + "/" + ZTTwitterEngine::encodeString(*name) + ".xml" : prefix + ".xml";
}

// Zero stands for "not given", so the key is left out altogether instead of being sent as "0".
void addNonZero(ZTTwitterEngine::Parameters& parameters, const char* key, unsigned long long value) {
  if (value != 0) parameters.emplace_back(key, number(value));
}

}  // namespace

// Shared by the list operations that can be paged. It keeps only the bounds that are set, in a
// fixed order: sinceID 500, maxID 0, page 2 and count 0 leave since_id=500 and page=2. With all
// four at zero the list is empty and the bare path is requested.
std::optional<std::string> ZTTwitterEngine::timelineRequest(const std::string& path, unsigned long long sinceID,
                                                            unsigned long long maxID, int page, int count,
                                                            int requestType, int responseType) {
  Parameters parameters;
  addNonZero(parameters, "since_id", sinceID);
  addNonZero(parameters, "max_id", maxID);
  // Page and count are signed, so they don't go through addNonZero: there a page of -1 would turn
  // into 18446744073709551615, while here it stays "-1".
  if (page != 0) parameters.emplace_back("page", std::to_string(page));
  if (count != 0) parameters.emplace_back("count", std::to_string(count));
  return sendRequestWithMethod(std::nullopt, path, parameters, std::nullopt, requestType, responseType);
}

// Shared by the operations that act on one named user, with the name as the last path segment.
// Unlike pathFor it has no form without a name: nullopt ends the call before a request is built,
// and the caller gets nullopt instead of an identifier.
std::optional<std::string> ZTTwitterEngine::nameRequest(const char* method, const std::string& prefix,
                                                        const std::optional<std::string>& username, int requestType,
                                                        int responseType) {
  if (!username) return std::nullopt;
  // The null test has to come first, because building a std::string from a null pointer is
  // undefined behaviour. A null method is passed on as nullopt, the same as in the operations that
  // name no method.
  return sendRequestWithMethod(method ? std::optional<std::string>(method) : std::nullopt,
                               prefix + "/" + encodeString(*username) + ".xml", {}, std::nullopt, requestType,
                               responseType);
}

std::optional<std::string> ZTTwitterEngine::getPublicTimeline() {
  return sendRequestWithMethod(std::nullopt, "statuses/public_timeline.xml", {}, std::nullopt,
                               kStatusesRequestPublicTimeline, kStatuses);
}

// The overloads differ only in how many numbers they take. With three, the second is the page;
// with four, it is maxID. Dropping or adding an argument at a call therefore shifts the meaning of
// the rest without a compile error.
std::optional<std::string> ZTTwitterEngine::getFollowedTimelineSinceID(unsigned long long sinceID, int page, int count) {
  return getFollowedTimelineSinceID(sinceID, 0, page, count);
}

std::optional<std::string> ZTTwitterEngine::getFollowedTimelineSinceID(unsigned long long sinceID,
                                                                       unsigned long long maxID, int page, int count) {
  return timelineRequest("statuses/friends_timeline.xml", sinceID, maxID, page, count, kStatusesRequestFollowedTimeline,
                         kStatuses);
}

std::optional<std::string> ZTTwitterEngine::getUserTimelineFor(const std::optional<std::string>& username,
                                                               unsigned long long sinceID, int page, int count) {
  return getUserTimelineFor(username, sinceID, 0, page, count);
}

std::optional<std::string> ZTTwitterEngine::getUserTimelineFor(const std::optional<std::string>& username,
                                                               unsigned long long sinceID, unsigned long long maxID,
                                                               int page, int count) {
  // The path and the request type are both chosen by whether a name is given. "ann" yields
  // "statuses/user_timeline/ann.xml" with the ForUser type; nullopt or "" yields
  // "statuses/user_timeline.xml" with the plain type.
  return timelineRequest(pathFor("statuses/user_timeline", username), sinceID, maxID, page, count,
                         given(username) ? kStatusesRequestUserTimelineForUser : kStatusesRequestUserTimeline,
                         kStatuses);
}

// The ID is part of the path, so zero is not dropped as it is in the timeline parameters: it would
// ask for "statuses/show/0.xml".
std::optional<std::string> ZTTwitterEngine::getUpdate(unsigned long long updateID) {
  return sendRequestWithMethod(std::nullopt, "statuses/show/" + number(updateID) + ".xml", {}, std::nullopt,
                               kStatusesRequestUpdate, kStatus);
}

// A reply ID of 0 means the update answers nothing, so in_reply_to_status_id is left out.
std::optional<std::string> ZTTwitterEngine::sendUpdate(const std::optional<std::string>& status) {
  return sendUpdate(status, 0);
}

std::optional<std::string> ZTTwitterEngine::sendUpdate(const std::optional<std::string>& status,
                                                       unsigned long long inReplyToID) {
  // Only a missing status is refused; an empty one is still sent.
  if (!status) return std::nullopt;
  // The text is cut before it is escaped, so the limit counts the text's own units and not the
  // longer percent escapes, and no escape can be split. A status of 150 units loses its last 10.
  Parameters parameters{{"status", text::substringTo(*status, kMaximumUpdateLength)}};
  addNonZero(parameters, "in_reply_to_status_id", inReplyToID);
  // The same list is handed over as parameters and, joined without a leading "?", as the POST
  // body. The status "hi" in reply to 7 gives the body "status=hi&in_reply_to_status_id=7".
  return sendRequestWithMethod("POST", "statuses/update.xml", parameters,
                               queryStringWithBase(std::nullopt, parameters, false), kStatusesRequestSend, kStatus);
}

// Four arguments select the overload with maxID, so the zeros are sinceID, maxID and count, and
// only the page can reach the request.
std::optional<std::string> ZTTwitterEngine::getRepliesStartingAtPage(int page) { return getRepliesSinceID(0, 0, page, 0); }

std::optional<std::string> ZTTwitterEngine::getRepliesSinceID(unsigned long long sinceID, int page, int count) {
  return getRepliesSinceID(sinceID, 0, page, count);
}

std::optional<std::string> ZTTwitterEngine::getRepliesSinceID(unsigned long long sinceID, unsigned long long maxID,
                                                              int page, int count) {
  return timelineRequest("statuses/replies.xml", sinceID, maxID, page, count, kStatusesRequestReplies, kStatuses);
}

// Deletion is a POST to a "destroy" path with the ID in it, and it carries neither parameters nor
// a body.
std::optional<std::string> ZTTwitterEngine::deleteUpdate(unsigned long long updateID) {
  return sendRequestWithMethod("POST", "statuses/destroy/" + number(updateID) + ".xml", {}, std::nullopt,
                               kStatusesRequestDelete, kStatus);
}

std::optional<std::string> ZTTwitterEngine::getFeaturedUsers() {
  return sendRequestWithMethod(std::nullopt, "statuses/featured.xml", {}, std::nullopt, kUsersRequestFeatured, kUsers);
}

std::optional<std::string> ZTTwitterEngine::getRecentlyUpdatedFriendsFor(const std::optional<std::string>& username,
                                                                         int page) {
  // Only the page can be set here; the zeros keep since_id, max_id and count out of the request.
  return timelineRequest(pathFor("statuses/friends", username), 0, 0, page, 0,
                         given(username) ? kUsersRequestFriendsForUser : kUsersRequestFriends, kUsers);
}

std::optional<std::string> ZTTwitterEngine::getFollowersIncludingCurrentStatus(bool includeCurrentStatus) {
  Parameters parameters;
  // The flag works in reverse: asking for the current status adds nothing, and declining it adds
  // lite=true.
  if (!includeCurrentStatus) parameters.emplace_back("lite", "true");
  return sendRequestWithMethod(std::nullopt, "statuses/followers.xml", parameters, std::nullopt, kUsersRequestFollowers,
                               kUsers);
}

std::optional<std::string> ZTTwitterEngine::getUserInformationFor(const std::optional<std::string>& username) {
  return nameRequest(nullptr, "users/show", username, kUsersRequestUserInfo, kUser);
}

std::optional<std::string> ZTTwitterEngine::getUserInformationForEmail(const std::optional<std::string>& email) {
  if (!email) return std::nullopt;
  // The address travels as a parameter, so it is handed over unescaped, unlike a name placed in a
  // path. The request type is the same as for a lookup by name.
  return sendRequestWithMethod(std::nullopt, "users/show.xml", {{"email", *email}}, std::nullopt, kUsersRequestUserInfo,
                               kUser);
}

std::optional<std::string> ZTTwitterEngine::getDirectMessagesSinceID(unsigned long long sinceID, int page) {
  return getDirectMessagesSinceID(sinceID, 0, page, 0);
}

std::optional<std::string> ZTTwitterEngine::getDirectMessagesSinceID(unsigned long long sinceID,
                                                                     unsigned long long maxID, int page, int count) {
  return timelineRequest("direct_messages.xml", sinceID, maxID, page, count, kDirectMessagesRequestFetch,
                         kDirectMessages);
}

std::optional<std::string> ZTTwitterEngine::getSentDirectMessagesSinceID(unsigned long long sinceID, int page) {
  return getSentDirectMessagesSinceID(sinceID, 0, page, 0);
}

std::optional<std::string> ZTTwitterEngine::getSentDirectMessagesSinceID(unsigned long long sinceID,
                                                                         unsigned long long maxID, int page,
                                                                         int count) {
  return timelineRequest("direct_messages/sent.xml", sinceID, maxID, page, count, kDirectMessagesRequestFetchSent,
                         kDirectMessages);
}

std::optional<std::string> ZTTwitterEngine::sendDirectMessage(const std::optional<std::string>& message,
                                                              const std::optional<std::string>& username) {
  if (!message || !username) return std::nullopt;
  // Only the message is cut to the limit; the recipient's name is kept whole. Neither is escaped
  // here because queryStringWithBase escapes the values: doing it twice would turn a space into
  // "%2520".
  Parameters parameters{{"text", text::substringTo(*message, kMaximumUpdateLength)}, {"user", *username}};
  return sendRequestWithMethod("POST", "direct_messages/new.xml", parameters,
                               queryStringWithBase(std::nullopt, parameters, false), kDirectMessagesRequestSend,
                               kDirectMessage);
}

std::optional<std::string> ZTTwitterEngine::deleteDirectMessage(unsigned long long messageID) {
  return sendRequestWithMethod("POST", "direct_messages/destroy/" + number(messageID) + ".xml", {}, std::nullopt,
                               kDirectMessagesRequestDelete, kDirectMessage);
}

std::optional<std::string> ZTTwitterEngine::enableUpdatesFor(const std::optional<std::string>& username) {
  return nameRequest("POST", "friendships/create", username, kFriendshipsRequestCreate, kUser);
}

std::optional<std::string> ZTTwitterEngine::disableUpdatesFor(const std::optional<std::string>& username) {
  return nameRequest("POST", "friendships/destroy", username, kFriendshipsRequestDestroy, kUser);
}

std::optional<std::string> ZTTwitterEngine::isUser(const std::optional<std::string>& username1,
                                                                      const std::optional<std::string>& username2) {
  if (!username1 || !username2) return std::nullopt;
  // The two names are not interchangeable: the first always goes out as user_a and the second as
  // user_b.
  return sendRequestWithMethod(std::nullopt, "friendships/exists.xml", {{"user_a", *username1}, {"user_b", *username2}},
                               std::nullopt, kFriendshipsRequestExists, kMiscellaneous);
}

std::optional<std::string> ZTTwitterEngine::checkUserCredentials() {
  // Four operations share kAccountRequest: this one, endUserSession, testService and
  // getDowntimeSchedule. The request type alone can't tell them apart, so a caller should keep the
  // returned identifier.
  return sendRequestWithMethod(std::nullopt, "account/verify_credentials.xml", {}, std::nullopt, kAccountRequest, kUser);
}

std::optional<std::string> ZTTwitterEngine::endUserSession() {
  // This is the one path here without ".xml", and the one reply filed as kGeneric.
  return sendRequestWithMethod(std::nullopt, "account/end_session", {}, std::nullopt, kAccountRequest, kGeneric);
}

std::optional<std::string> ZTTwitterEngine::setLocation(const std::optional<std::string>& location) {
  if (!location) return std::nullopt;
  // The location has its own, shorter limit of 30 units, again applied before escaping. An empty
  // location is not refused and goes out as "location=".
  Parameters parameters{{"location", text::substringTo(*location, kMaximumLocationLength)}};
  return sendRequestWithMethod("POST", "account/update_location.xml", parameters,
                               queryStringWithBase(std::nullopt, parameters, false), kAccountRequestLocation, kUser);
}

std::optional<std::string> ZTTwitterEngine::setNotificationsDeliveryMethod(const std::optional<std::string>& method) {
  // A missing or empty method becomes "none", so unlike setLocation this operation sends a request
  // even when given nothing. Other values are passed on unchecked.
  std::string device = method && !method->empty() ? *method : "none";
  return sendRequestWithMethod("POST", "account/update_delivery_device.xml", {{"device", device}}, std::nullopt,
                               kAccountRequestDeliveryDevice, kUser);
}

std::optional<std::string> ZTTwitterEngine::getRateLimitStatus() {
  return sendRequestWithMethod(std::nullopt, "account/rate_limit_status.xml", {}, std::nullopt,
                               kAccountRequestRateLimitStatus, kMiscellaneous);
}

std::optional<std::string> ZTTwitterEngine::getFavoriteUpdatesFor(const std::optional<std::string>& username, int page) {
  return timelineRequest(pathFor("favorites", username), 0, 0, page, 0,
                         given(username) ? kFavoritesRequestFetchForUser : kFavoritesRequestFetch, kStatuses);
}

std::optional<std::string> ZTTwitterEngine::markUpdate(unsigned long long updateID, bool favorite) {
  // The flag picks the path and the request type together, and both tests must stay in step. ID 42
  // with favorite false posts to "favorites/destroy/42.xml" as kFavoritesRequestDestroy.
  return sendRequestWithMethod("POST",
                               std::string(favorite ? "favorites/create/" : "favorites/destroy/") + number(updateID) +
                                   ".xml",
                               {}, std::nullopt, favorite ? kFavoritesRequestCreate : kFavoritesRequestDestroy, kStatus);
}

std::optional<std::string> ZTTwitterEngine::enableNotificationsFor(const std::optional<std::string>& username) {
  return nameRequest("POST", "notifications/follow", username, kNotificationsRequestFollow, kUser);
}

std::optional<std::string> ZTTwitterEngine::disableNotificationsFor(const std::optional<std::string>& username) {
  return nameRequest("POST", "notifications/leave", username, kNotificationsRequestLeave, kUser);
}

std::optional<std::string> ZTTwitterEngine::block(const std::optional<std::string>& username) {
  return nameRequest("POST", "blocks/create", username, kBlocksRequestCreate, kUser);
}

std::optional<std::string> ZTTwitterEngine::unblock(const std::optional<std::string>& username) {
  return nameRequest("POST", "blocks/destroy", username, kBlocksRequestDestroy, kUser);
}

std::optional<std::string> ZTTwitterEngine::testService() {
  return sendRequestWithMethod(std::nullopt, "help/test.xml", {}, std::nullopt, kAccountRequest, kMiscellaneous);
}

std::optional<std::string> ZTTwitterEngine::getDowntimeSchedule() {
  return sendRequestWithMethod(std::nullopt, "help/downtime_schedule.xml", {}, std::nullopt, kAccountRequest,
                               kMiscellaneous);
}

}  // namespace veltrin
