/*
 * Turns each REST operation into an EndpointRequest value holding the address, the body, the way
 * to send it and the request kind; nothing is sent here, and TwitterClient::start takes the
 * finished request. Most operations only write a path and a body, and let apiGet or apiPost add
 * the API host, the signed send mode and the kind. Operations on another host either fill a
 * request by hand or take one from apiPost and replace its url. The hosts given at construction
 * are the one piece of shared state and the methods are const, so calls can come in any order.
 */
#include "TwitterEndpoints.h"

#include "ServiceContentTypes.h"
#include "StringUtils.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

using Send = EndpointRequest::Send;

// "%llu" of status and message IDs, "%lld" of user and list IDs and cursors, "%d" of pages.
std::string id(std::uint64_t value) { return std::to_string(static_cast<unsigned long long>(value)); }
// The two overloads let 64-bit IDs of either signedness print unchanged, including negative
// cursors (-1 gives "-1"). A plain int would be ambiguous between them, which is why the page
// number in favorites goes through std::to_string.
std::string id(std::int64_t value) { return std::to_string(static_cast<long long>(value)); }
// Meant for one value at a time: encoding a joined query would also change the '&' and '=' that
// separate its fields.
std::string enc(const std::string& text) { return encodeAsURIComponent(text); }

// Indexed by timeline kind, so the order must match the kinds in the header. Raising
// kTimelineKinds without adding a name leaves a null entry that getTimeline would then read.
constexpr const char* kTimelineNames[TwitterEndpoints::kTimelineKinds] = {"home_timeline", "mentions",
                                                                          "direct_messages", "direct_messages/sent"};

void appendText(TwitterEndpoints::Data& data, std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }

}  // namespace

// The url must not have a query yet, because the first pair is always joined with '?'. For
// example, count=20 and page=2, in that order, turn "/x.json" into "/x.json?count=20&page=2"; an
// empty dictionary returns the url as it came. Values needing encoding must be encoded by the
// caller.
std::string TwitterEndpoints::appendParams(std::string url, const Params& params) {
  bool first = true;
  for (const auto& [key, value] : params) {
    url += first ? '?' : '&';
    first = false;
    url += key;
    url += '=';
    url += value.stringValue();
  }
  return url;
}

// Builds opening boundary, part headers, blank line, image bytes and closing boundary in that
// order. The same boundary text must also be named in the request's Content-Type header, or the
// receiver cannot find the part.
TwitterEndpoints::Data TwitterEndpoints::profileImageBody(const Data& jpeg, const char* contentType) {
  const std::string boundary = ServiceMultipartBoundary;
  Data body;
  // Room for the framing, to spare reallocations: with image/jpeg the fixed text is 116 bytes plus
  // twice the boundary length, so 256 covers a boundary of up to 70 characters. A longer one still
  // works, as the buffer grows.
  body.reserve(jpeg.size() + 256);
  appendText(body, "--" + boundary + "\r\n");
  appendText(body, "Content-Disposition:form-data; name=\"image\"; filename=\"SkarnvalePhoto.jpg\"\r\n");
  // The double line break ends the part headers; the image bytes must follow it directly.
  appendText(body, std::string("Content-Type: ") + contentType + "\r\n\r\n");
  body.insert(body.end(), jpeg.begin(), jpeg.end());
  // The leading line break belongs to the delimiter, not to the image, and the two trailing dashes
  // mark the end of the whole body.
  appendText(body, "\r\n--" + boundary + "--\r\n");
  return body;
}

// The path must bring its own leading '/', and everything in it must already be encoded, since it
// is joined to the host as it is.
std::string TwitterEndpoints::api(const std::string& pathAndQuery) const { return "http://" + hosts_.api + pathAndQuery; }

// A kind left at 0 is the same number as the home timeline's, so request() on the client cannot
// tell the two apart.
EndpointRequest TwitterEndpoints::apiGet(const std::string& pathAndQuery, int kind) const {
  EndpointRequest request;
  request.send = Send::SignedGet;
  request.url = api(pathAndQuery);
  request.requestKind = kind;
  return request;
}

// An absent body and an empty one are kept distinct in the request: retweet passes nullopt, while
// operations such as friendship pass "".
EndpointRequest TwitterEndpoints::apiPost(const std::string& pathAndQuery, std::optional<std::string> body,
                                          int kind) const {
  EndpointRequest request;
  request.send = Send::SignedFormPost;
  request.url = api(pathAndQuery);
  request.body = std::move(body);
  request.requestKind = kind;
  return request;
}

EndpointRequest TwitterEndpoints::getCoordinates(const std::string& place) const {
  EndpointRequest request;
  request.url = "http://" + hosts_.geocoding + "/maps/api/geocode/json?address=" + enc(place) + "&sensor=true";
  return request;
}

EndpointRequest TwitterEndpoints::getTimeline(int kind, const Params& params) const {
  // No caller passes another kind; anything unknown reads the home timeline.
  int timeline = (kind >= 0 && kind < kTimelineKinds) ? kind : 0;
  // Only the two direct message kinds use the secure host; scheme and host are switched together.
  bool secure = timeline == 2 || timeline == 3;
  EndpointRequest request;
  request.url = appendParams((secure ? "https://" + hosts_.apiSecure : "http://" + hosts_.api) + "/1/statuses/" +
                                 kTimelineNames[timeline] + ".json",
                             params);
  // Stores the corrected kind, not the argument: a call with 9 reads the home timeline and reports
  // 0. The send mode is not set here, so EndpointRequest's default applies, unlike in
  // getUserTimeline, which is signed through apiGet.
  request.requestKind = timeline;
  return request;
}

EndpointRequest TwitterEndpoints::getUserTimeline(const Params& params) const {
  return apiGet(appendParams("/1/statuses/user_timeline.json", params));
}

EndpointRequest TwitterEndpoints::getUserDirectMessgaes(const Params& params) const {
  return apiGet(appendParams("/1/direct_messages.json", params));
}

EndpointRequest TwitterEndpoints::getUserDirectMessgaesSent(const Params& params) const {
  return apiGet(appendParams("/1/direct_messages/sent.json", params));
}

EndpointRequest TwitterEndpoints::getUser(const std::string& screenName) const {
  return apiGet("/1/users/show.json?screen_name=" + enc(screenName));
}

EndpointRequest TwitterEndpoints::getMessage(std::uint64_t statusId) const {
  return apiGet("/1/statuses/show/" + id(statusId) + ".json");
}

// The reply field is always written, so a status that answers nothing goes out with
// in_reply_to_status_id=0.
EndpointRequest TwitterEndpoints::post(const std::string& text, std::uint64_t inReplyTo) const {
  return apiPost("/1/statuses/update.json",
                 "status=" + enc(text) + "&in_reply_to_status_id=" + id(inReplyTo) + "&source=Veltrin");
}

// Latitude and longitude are placed in the body as given, so they must be plain number texts.
// Unlike post, no source field is sent.
EndpointRequest TwitterEndpoints::postInReplyToLattLongg(const std::string& text, std::uint64_t inReplyTo,
                                                         const std::string& latitude,
                                                         const std::string& longitude) const {
  return apiPost("/1/statuses/update.json", "status=" + enc(text) + "&in_reply_to_status_id=" + id(inReplyTo) +
                                                "&lat=" + latitude + "&long=" + longitude);
}

EndpointRequest TwitterEndpoints::retweet(std::uint64_t statusId) const {
  return apiPost("/1/statuses/retweet/" + id(statusId) + ".json", std::nullopt);
}

EndpointRequest TwitterEndpoints::send(const std::string& text, const std::string& screenName) const {
  return apiPost("/1/direct_messages/new.json", "text=" + enc(text) + "&user=" + enc(screenName));
}

EndpointRequest TwitterEndpoints::getFriends(const std::string& screenName, std::int64_t cursor,
                                             bool isFollowers) const {
  return apiGet(std::string("/1/statuses/") + (isFollowers ? "followers" : "friends") +
                ".json?screen_name=" + enc(screenName) + "&cursor=" + id(cursor));
}

// The kind records the direction, 6 for follow and 7 for unfollow, so the callback can tell which
// one was asked for.
EndpointRequest TwitterEndpoints::friendship(const std::string& screenName, bool create) const {
  return apiPost(std::string("/1/friendships/") + (create ? "create" : "destroy") + "/" + enc(screenName) + ".json",
                 "", create ? 6 : 7);
}

EndpointRequest TwitterEndpoints::getRelationShip(const std::string& sourceScreenName,
                                                  const std::string& targetScreenName) const {
  return apiGet("/1/friendships/show.json?source_screen_name=" + enc(sourceScreenName) +
                "&target_screen_name=" + enc(targetScreenName));
}

EndpointRequest TwitterEndpoints::destroy(std::uint64_t statusOrMessageId, bool isDM) const {
  return apiPost(std::string(isDM ? "/1/direct_messages/destroy/" : "/1/statuses/destroy/") + id(statusOrMessageId) +
                     ".json",
                 "");
}

// Without a screen name the page is ignored: nullopt with page 3 still asks for the plain address.
EndpointRequest TwitterEndpoints::favorites(const std::optional<std::string>& screenName, int page) const {
  if (!screenName) return apiGet("/1/favorites.json");
  return apiGet("/1/favorites.json?id=" + enc(*screenName) + "&page=" + std::to_string(page));
}

// The name travels in the body here, and the kind stays 0, so the callback cannot learn the
// direction from request() as it can with toggleFavorite.
EndpointRequest TwitterEndpoints::toggleBlock(const std::string& screenName, bool isBlock) const {
  return apiPost(std::string("/1/blocks/") + (isBlock ? "destroy" : "create") + ".json",
                 "screen_name=" + enc(screenName));
}

EndpointRequest TwitterEndpoints::reportUserAsSpam(const std::string& screenName) const {
  return apiPost("/1/report_spam.json", "screen_name=" + enc(screenName));
}

// The kind names the action performed, not the current state: isFave true gives "destroy" and 5,
// false gives "create" and 4.
EndpointRequest TwitterEndpoints::toggleFavorite(std::uint64_t statusId, bool isFave) const {
  return apiPost(std::string("/1/favorites/") + (isFave ? "destroy" : "create") + "/" + id(statusId) + ".json", "",
                 isFave ? 5 : 4);
}

// formText is the complete form body and is not encoded here, so the caller must supply finished
// name=value pairs.
EndpointRequest TwitterEndpoints::searchForTerm(const std::string& formText) const {
  EndpointRequest request = apiPost("", formText);
  // Replaces the address apiPost built from an empty path; the signed form post mode and the body
  // are kept.
  request.url = "http://" + hosts_.search + "/search.json";
  return request;
}

EndpointRequest TwitterEndpoints::getUserLists(const std::string& screenName, std::int64_t cursor) const {
  return apiGet("/1/" + enc(screenName) + "/lists.json?cursor=" + id(cursor));
}

EndpointRequest TwitterEndpoints::getListsUserFollows(const std::string& screenName, std::int64_t cursor) const {
  return apiGet("/1/" + enc(screenName) + "/lists/subscriptions.json?cursor=" + id(cursor));
}

EndpointRequest TwitterEndpoints::getListsFollowingUser(const std::string& screenName, std::int64_t cursor) const {
  return apiGet("/1/" + enc(screenName) + "/lists/memberships.json?cursor=" + id(cursor));
}

EndpointRequest TwitterEndpoints::getListStatuses(std::int64_t listId, const std::string& ownerScreenName,
                                                  const Params& params) const {
  return apiGet(appendParams("/1/" + enc(ownerScreenName) + "/lists/" + id(listId) + "/statuses.json", params));
}

// The list is given as text and encoded as a path segment, while subscribing and unsubscribing
// take the numeric list ID.
EndpointRequest TwitterEndpoints::subscribedToList(const std::string& owner, const std::string& list,
                                                   std::int64_t userId) const {
  return apiGet("/1/" + enc(owner) + "/" + enc(list) + "/subscribers/" + id(userId) + ".json");
}

EndpointRequest TwitterEndpoints::subscribeToList(const std::string& owner, std::int64_t listId) const {
  return apiPost("/1/" + enc(owner) + "/" + id(listId) + "/subscribers.json", "");
}

// Same address as subscribeToList: the _method field in the posted body is what turns the call
// into a removal.
EndpointRequest TwitterEndpoints::unsubscribeFromList(const std::string& owner, std::int64_t listId) const {
  return apiPost("/1/" + enc(owner) + "/" + id(listId) + "/subscribers.json", "_method=DELETE");
}

// Shares its address with saveList, so the body alone decides between deleting the list and
// changing it.
EndpointRequest TwitterEndpoints::deleteList(const std::string& owner, std::int64_t listId) const {
  return apiPost("/1/" + enc(owner) + "/lists/" + id(listId) + ".json", "_method=DELETE");
}

// All three fields are sent each time, so an empty argument goes out as an empty value rather than
// being left out; pass the current value for anything that should stay.
EndpointRequest TwitterEndpoints::saveList(const std::string& owner, std::int64_t listId, const std::string& name,
                                           const std::string& description, const std::string& mode) const {
  return apiPost("/1/" + enc(owner) + "/lists/" + id(listId) + ".json",
                 "name=" + enc(name) + "&description=" + enc(description) + "&mode=" + enc(mode));
}

EndpointRequest TwitterEndpoints::createList(const std::string& owner, const std::string& name,
                                             const std::string& description, const std::string& mode) const {
  return apiPost("/1/" + enc(owner) + "/lists.json",
                 "name=" + enc(name) + "&description=" + enc(description) + "&mode=" + enc(mode));
}

EndpointRequest TwitterEndpoints::isMemberOfList(const std::string& owner, const std::string& list,
                                                 std::int64_t userId) const {
  return apiGet("/1/" + enc(owner) + "/" + enc(list) + "/members/" + id(userId) + ".json");
}

EndpointRequest TwitterEndpoints::addMemberToList(const std::string& owner, std::int64_t listId,
                                                  std::int64_t userId) const {
  return apiPost("/1/" + enc(owner) + "/" + id(listId) + "/members.json", "id=" + id(userId));
}

// Posts to the address addMemberToList uses; without the _method field the same id would be a
// request to add the member.
EndpointRequest TwitterEndpoints::removeMemberFromList(const std::string& owner, std::int64_t listId,
                                                       std::int64_t userId) const {
  return apiPost("/1/" + enc(owner) + "/" + id(listId) + "/members.json", "_method=DELETE&id=" + id(userId));
}

EndpointRequest TwitterEndpoints::getMyRetweets(const Params& params) const {
  return apiGet(appendParams("/1/statuses/retweeted_by_me.json", params));
}

EndpointRequest TwitterEndpoints::getRetweetsToMe(const Params& params) const {
  return apiGet(appendParams("/1/statuses/retweeted_to_me.json", params));
}

EndpointRequest TwitterEndpoints::getRetweetsOfMe(const Params& params) const {
  return apiGet(appendParams("/1/statuses/retweets_of_me.json", params));
}

EndpointRequest TwitterEndpoints::getSavedSearches() const { return apiGet("/1/saved_searches.json"); }

EndpointRequest TwitterEndpoints::saveSearch(const std::string& query) const {
  return apiPost("/1/saved_searches/create.json", "query=" + enc(query));
}

EndpointRequest TwitterEndpoints::unSaveSearch(std::uint64_t savedSearchId) const {
  return apiPost("/1/saved_searches/destroy/" + id(savedSearchId) + ".json", "");
}

EndpointRequest TwitterEndpoints::getCurrentTrends() const { return apiGet("/1/trends/1.json"); }

// All four fields are sent on every call, empty ones included, so callers should pass the
// unchanged ones too.
EndpointRequest TwitterEndpoints::updateUserProfile(const std::string& name, const std::string& bio,
                                                    const std::string& url, const std::string& location) const {
  return apiPost("/1/account/update_profile.json", "name=" + enc(name) + "&description=" + enc(bio) +
                                                       "&url=" + enc(url) + "&location=" + enc(location));
}

EndpointRequest TwitterEndpoints::searchNearBy(const std::string& latitudeCommaLongitude) const {
  EndpointRequest request;
  // The radius is added after encoding, completing the geocode value as latitude, longitude and
  // distance.
  request.url = "http://" + hosts_.search + "/search.json?geocode=" + enc(latitudeCommaLongitude) + ",2km&rpp=200";
  return request;
}

// Differs from upload in being signed and in labelling the part image/jpeg instead of image/jpg;
// address and framing are the same.
EndpointRequest TwitterEndpoints::uploadUsingOAuth(const Data& jpeg) const {
  EndpointRequest request;
  request.send = Send::SignedMultipartPost;
  request.url = api("/1/account/update_profile_image.json");
  request.data = profileImageBody(jpeg, "image/jpeg");
  return request;
}

// Kind 8 marks the reply as the friendship test, which the client hands on as a boolean instead of
// a JSON tree.
EndpointRequest TwitterEndpoints::existFriendship(const std::string& screenNameA, const std::string& screenNameB) const {
  // The second argument goes first, as user_a.
  return apiGet("/1/friendships/exists.json?user_a=" + enc(screenNameB) + "&user_b=" + enc(screenNameA), 8);
}

EndpointRequest TwitterEndpoints::blockExists(const std::string& screenName) const {
  return apiGet("/1/blocks/exists/" + enc(screenName) + ".json");
}

EndpointRequest TwitterEndpoints::updateLocation(float latitude, float longitude) const {
  // %f prints six decimals, so 37.5 and -122.25 give "location=iPhone: 37.500000,-122.250000".
  const std::string body = platform::foundation::text::format("location=iPhone: %f,%f", static_cast<double>(latitude),
                                                              static_cast<double>(longitude));
  EndpointRequest request = apiPost("", body);
  // As in searchForTerm, apiPost supplies the signed form post and its placeholder address is
  // replaced, here by one on the web host.
  request.url = "http://" + hosts_.web + "/account/update_location.json";
  return request;
}

// queryText is joined straight after ".json", so it must start with its own '?' and be encoded
// already.
EndpointRequest TwitterEndpoints::search(const std::string& queryText) const {
  EndpointRequest request;
  request.url = "http://" + hosts_.search + "/search.json" + queryText;
  return request;
}

EndpointRequest TwitterEndpoints::trends() const {
  EndpointRequest request;
  request.url = "http://" + hosts_.search + "/trends.json";
  return request;
}

EndpointRequest TwitterEndpoints::getDayTrends() const { return apiGet("/1/trends/daily.json"); }
EndpointRequest TwitterEndpoints::getWeekTrends() const { return apiGet("/1/trends/weekly.json"); }

EndpointRequest TwitterEndpoints::getPublicTimeLine(const Params& params) const {
  return apiGet(appendParams("/1/statuses/public_timeline.json", params));
}

EndpointRequest TwitterEndpoints::upload(const Data& jpeg) const {
  EndpointRequest request;
  request.send = Send::UnsignedMultipartPost;
  request.url = api("/1/account/update_profile_image.json");
  request.data = profileImageBody(jpeg, "image/jpg");
  return request;
}

}  // namespace veltrin
