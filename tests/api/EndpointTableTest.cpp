// Every REST operation's method, address, body, content type and request kind, built without a network.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/api/TwitterEndpoints.h"

namespace veltrin {
namespace {

using platform::foundation::Data;
using platform::foundation::Dictionary;
using platform::foundation::Value;

// Compares the request built for each REST operation with literal expected values, so a changed
// address, parameter order or escape shows up as a text difference. TwitterEndpoints only builds
// EndpointRequest values, which is why nothing is sent and no service is needed. The main test
// builds a table of finished requests beside their expected parts and then walks it with one set
// of checks. Image uploads have their own test because their body is binary data and not form
// text.
const char* const kNoBody = "<none>";
const char* const kForm = "application/x-www-form-urlencoded";
// The body repeats this boundary with two hyphens in front, and with two more behind it at the
// very end, so header and body must change together.
const char* const kMultipart = "multipart/form-data; boundary=0194784892923";

struct Row {
  const char* operation;
  // Holds the finished request, so all operations have run before the first row is checked.
  EndpointRequest request;
  const char* method;
  std::string url;
  const char* body;  // the form text, kNoBody for none
  // Empty for the GET rows. The POST rows expect the form type even when they carry no body.
  const char* contentType;
  // Timelines carry their own number, 0 to 3. Adding and removing a favorite are 4 and 5, creating
  // and destroying a friendship 6 and 7, and existFriendship is 8. The other rows expect 0.
  int kind;
};

TEST(EndpointTableTest, EveryOperation) {
  // Five different names, so an operation that goes to the wrong host fails on its address. Only
  // updateLocation uses the web host and only getCoordinates the geocoding one; the TLS host, with
  // its port, serves timeline kinds 2 and 3.
  TwitterEndpoints e(ServiceHosts{"api.test", "secure.test:8443", "search.test", "web.test", "geo.test"});
  // Parameters must come out in the order given here: since_id stays ahead of count, so the query
  // is not sorted by name.
  Dictionary sinceAndCount{{"since_id", Value(5)}, {"count", Value(200)}};
  // The page is text while the values above are numbers; both kinds are written without quotes, as
  // in page=2.
  Dictionary page{{"page", Value("2")}};
  // With no parameters the address must end at the path, without a trailing "?".
  Dictionary none;
  // The largest unsigned 64-bit value. A signed conversion would print -1 and a trip through a
  // double would lose digits, so this pins ids and max_id to exact unsigned text.
  const std::uint64_t big = 18446744073709551615ull;

  // Names and texts are percent-encoded in paths, queries and forms: a space becomes %20 and a dot
  // %2E, while an underscore stays. A slash in an owner name becomes %2F, so "a/b c" remains one
  // path segment. Flags on the toggle operations give the present state, so true undoes it:
  // toggleFavorite(11, true) goes to destroy. Removing a list, a subscription or a member is a
  // POST whose form carries _method=DELETE.
  const Row rows[] = {
      {"getCoordinates", e.getCoordinates("Unter den Linden 1, Berlin"), "GET",
       "http://geo.test/maps/api/geocode/json?address=Unter%20den%20Linden%201%2C%20Berlin&sensor=true", kNoBody, "", 0},
      {"getTimeline 0", e.getTimeline(0, sinceAndCount), "GET",
       "http://api.test/1/statuses/home_timeline.json?since_id=5&count=200", kNoBody, "", 0},
      {"getTimeline 1", e.getTimeline(1, none), "GET", "http://api.test/1/statuses/mentions.json", kNoBody, "", 1},
      {"getTimeline 2", e.getTimeline(2, page), "GET", "https://secure.test:8443/1/statuses/direct_messages.json?page=2",
       kNoBody, "", 2},
      {"getTimeline 3", e.getTimeline(3, none), "GET", "https://secure.test:8443/1/statuses/direct_messages/sent.json",
       kNoBody, "", 3},
      {"getUserTimeline", e.getUserTimeline(Dictionary{{"screen_name", Value("a_b")}, {"max_id", Value(big)}}), "GET",
       "http://api.test/1/statuses/user_timeline.json?screen_name=a_b&max_id=18446744073709551615", kNoBody, "", 0},
      {"getUserDirectMessgaes", e.getUserDirectMessgaes(page), "GET", "http://api.test/1/direct_messages.json?page=2",
       kNoBody, "", 0},
      {"getUserDirectMessgaesSent", e.getUserDirectMessgaesSent(none), "GET",
       "http://api.test/1/direct_messages/sent.json", kNoBody, "", 0},
      {"getUser", e.getUser("some_one.x"), "GET", "http://api.test/1/users/show.json?screen_name=some_one%2Ex", kNoBody,
       "", 0},
      {"getMessage", e.getMessage(big), "GET", "http://api.test/1/statuses/show/18446744073709551615.json", kNoBody, "",
       0},
      {"post", e.post("caf\xc3\xa9 & more", 0), "POST", "http://api.test/1/statuses/update.json",
       "status=caf%C3%A9%20%26%20more&in_reply_to_status_id=0&source=Veltrin", kForm, 0},
      {"postInReplyToLattLongg", e.postInReplyToLattLongg("hi", 42, "52.5", "13.4"), "POST",
       "http://api.test/1/statuses/update.json", "status=hi&in_reply_to_status_id=42&lat=52.5&long=13.4", kForm, 0},
      {"retweet", e.retweet(7), "POST", "http://api.test/1/statuses/retweet/7.json", kNoBody, kForm, 0},
      {"send", e.send("see you", "bob.b"), "POST", "http://api.test/1/direct_messages/new.json",
       "text=see%20you&user=bob%2Eb", kForm, 0},
      {"getFriends followers", e.getFriends("ann", -1, true), "GET",
       "http://api.test/1/statuses/followers.json?screen_name=ann&cursor=-1", kNoBody, "", 0},
      {"getFriends friends", e.getFriends("ann", 1300794057949944903, false), "GET",
       "http://api.test/1/statuses/friends.json?screen_name=ann&cursor=1300794057949944903", kNoBody, "", 0},
      {"friendship create", e.friendship("ann", true), "POST", "http://api.test/1/friendships/create/ann.json", "",
       kForm, 6},
      {"friendship destroy", e.friendship("ann", false), "POST", "http://api.test/1/friendships/destroy/ann.json", "",
       kForm, 7},
      {"getRelationShip", e.getRelationShip("me", "you"), "GET",
       "http://api.test/1/friendships/show.json?source_screen_name=me&target_screen_name=you", kNoBody, "", 0},
      {"destroy message", e.destroy(9, true), "POST", "http://api.test/1/direct_messages/destroy/9.json", "", kForm, 0},
      {"destroy status", e.destroy(9, false), "POST", "http://api.test/1/statuses/destroy/9.json", "", kForm, 0},
      {"favorites of a user", e.favorites(std::string("ann"), 3), "GET", "http://api.test/1/favorites.json?id=ann&page=3",
       kNoBody, "", 0},
      {"favorites of mine", e.favorites(std::nullopt, 3), "GET", "http://api.test/1/favorites.json", kNoBody, "", 0},
      {"toggleBlock unblock", e.toggleBlock("spam", true), "POST", "http://api.test/1/blocks/destroy.json",
       "screen_name=spam", kForm, 0},
      {"toggleBlock block", e.toggleBlock("spam", false), "POST", "http://api.test/1/blocks/create.json",
       "screen_name=spam", kForm, 0},
      {"reportUserAsSpam", e.reportUserAsSpam("spam"), "POST", "http://api.test/1/report_spam.json", "screen_name=spam",
       kForm, 0},
      {"toggleFavorite remove", e.toggleFavorite(11, true), "POST", "http://api.test/1/favorites/destroy/11.json", "",
       kForm, 5},
      {"toggleFavorite add", e.toggleFavorite(11, false), "POST", "http://api.test/1/favorites/create/11.json", "", kForm,
       4},
      {"searchForTerm", e.searchForTerm("q=%23tag&rpp=50"), "POST", "http://search.test/search.json", "q=%23tag&rpp=50",
       kForm, 0},
      {"getUserLists", e.getUserLists("a.b", -1), "GET", "http://api.test/1/a%2Eb/lists.json?cursor=-1", kNoBody, "", 0},
      {"getListsUserFollows", e.getListsUserFollows("ann", 5), "GET",
       "http://api.test/1/ann/lists/subscriptions.json?cursor=5", kNoBody, "", 0},
      {"getListsFollowingUser", e.getListsFollowingUser("ann", -1), "GET",
       "http://api.test/1/ann/lists/memberships.json?cursor=-1", kNoBody, "", 0},
      {"getListStatuses", e.getListStatuses(123, "a.b", Dictionary{{"per_page", Value(20)}}), "GET",
       "http://api.test/1/a%2Eb/lists/123/statuses.json?per_page=20", kNoBody, "", 0},
      {"subscribedToList", e.subscribedToList("ann", "my list", 77), "GET",
       "http://api.test/1/ann/my%20list/subscribers/77.json", kNoBody, "", 0},
      {"subscribeToList", e.subscribeToList("ann", 123), "POST", "http://api.test/1/ann/123/subscribers.json", "", kForm,
       0},
      {"unsubscribeFromList", e.unsubscribeFromList("a/b c", 123), "POST",
       "http://api.test/1/a%2Fb%20c/123/subscribers.json", "_method=DELETE", kForm, 0},
      {"deleteList", e.deleteList("ann", 123), "POST", "http://api.test/1/ann/lists/123.json", "_method=DELETE", kForm, 0},
      {"deleteList owner stays in its segment", e.deleteList("../x", 123), "POST",
       "http://api.test/1/%2E%2E%2Fx/lists/123.json", "_method=DELETE", kForm, 0},
      {"saveList", e.saveList("ann", 123, "a b", "d&e", "private"), "POST", "http://api.test/1/ann/lists/123.json",
       "name=a%20b&description=d%26e&mode=private", kForm, 0},
      {"createList", e.createList("ann", "n", "", "public"), "POST", "http://api.test/1/ann/lists.json",
       "name=n&description=&mode=public", kForm, 0},
      {"isMemberOfList", e.isMemberOfList("ann", "friends", 8), "GET", "http://api.test/1/ann/friends/members/8.json",
       kNoBody, "", 0},
      {"addMemberToList", e.addMemberToList("ann", 123, 8), "POST", "http://api.test/1/ann/123/members.json", "id=8",
       kForm, 0},
      {"removeMemberFromList", e.removeMemberFromList("ann", 123, 8), "POST", "http://api.test/1/ann/123/members.json",
       "_method=DELETE&id=8", kForm, 0},
      {"getMyRetweets", e.getMyRetweets(page), "GET", "http://api.test/1/statuses/retweeted_by_me.json?page=2", kNoBody,
       "", 0},
      {"getRetweetsToMe", e.getRetweetsToMe(none), "GET", "http://api.test/1/statuses/retweeted_to_me.json", kNoBody, "",
       0},
      {"getRetweetsOfMe", e.getRetweetsOfMe(none), "GET", "http://api.test/1/statuses/retweets_of_me.json", kNoBody, "",
       0},
      {"getSavedSearches", e.getSavedSearches(), "GET", "http://api.test/1/saved_searches.json", kNoBody, "", 0},
      {"saveSearch", e.saveSearch("#tag one"), "POST", "http://api.test/1/saved_searches/create.json",
       "query=%23tag%20one", kForm, 0},
      {"unSaveSearch", e.unSaveSearch(31), "POST", "http://api.test/1/saved_searches/destroy/31.json", "", kForm, 0},
      {"getCurrentTrends", e.getCurrentTrends(), "GET", "http://api.test/1/trends/1.json", kNoBody, "", 0},
      {"updateUserProfile", e.updateUserProfile("A B", "bio", "http://x.y/", "Köln"), "POST",
       "http://api.test/1/account/update_profile.json",
       "name=A%20B&description=bio&url=http%3A%2F%2Fx%2Ey%2F&location=K%C3%B6ln", kForm, 0},
      {"searchNearBy", e.searchNearBy("52.5,13.4"), "GET",
       "http://search.test/search.json?geocode=52%2E5%2C13%2E4,2km&rpp=200", kNoBody, "", 0},
      {"existFriendship", e.existFriendship("first", "second"), "GET",
       "http://api.test/1/friendships/exists.json?user_a=second&user_b=first", kNoBody, "", 8},
      {"blockExists", e.blockExists("x"), "GET", "http://api.test/1/blocks/exists/x.json", kNoBody, "", 0},
      {"updateLocation", e.updateLocation(52.5f, 13.25f), "POST", "http://web.test/account/update_location.json",
       "location=iPhone: 52.500000,13.250000", kForm, 0},
      {"search", e.search("?q=a%20b"), "GET", "http://search.test/search.json?q=a%20b", kNoBody, "", 0},
      {"trends", e.trends(), "GET", "http://search.test/trends.json", kNoBody, "", 0},
      {"getDayTrends", e.getDayTrends(), "GET", "http://api.test/1/trends/daily.json", kNoBody, "", 0},
      {"getWeekTrends", e.getWeekTrends(), "GET", "http://api.test/1/trends/weekly.json", kNoBody, "", 0},
      {"getPublicTimeLine", e.getPublicTimeLine(none), "GET", "http://api.test/1/statuses/public_timeline.json", kNoBody,
       "", 0},
  };
  for (const Row& row : rows) {
    // Names the operation in each failure below, as all rows share the same check lines.
    SCOPED_TRACE(row.operation);
    // Wrapping the expected method in a string makes this a comparison of text and not of
    // pointers.
    EXPECT_EQ(row.request.method(), std::string(row.method));
    EXPECT_EQ(row.request.url, row.url);
    // Compares addresses, not characters, so a row without a body has to use the kNoBody constant
    // itself and not spell out its text.
    if (row.body == kNoBody) {
      // No body and an empty body are different results: retweet has none, while the destroy
      // operations for statuses and messages carry an empty form.
      EXPECT_FALSE(row.request.body);
    } else {
      // An absent body does not equal an empty string, so a row that expects "" also proves that a
      // body was set.
      EXPECT_EQ(row.request.body, std::string(row.body));
    }
    EXPECT_EQ(row.request.contentType(), row.contentType);
    EXPECT_EQ(row.request.requestKind, row.kind);
  }
}

TEST(EndpointTableTest, ProfileImageUploads) {
  // Only the api host appears in the checked address, so the other four are mere fillers.
  TwitterEndpoints e(ServiceHosts{"api.test", "s", "s", "w", "g"});
  // Holds a zero byte and a CR LF pair in the middle, which would cut or split the image if the
  // body were handled as a C string or as lines.
  Data jpeg = {0xFF, 0xD8, 0x00, 0x0D, 0x0A, 0xFF, 0xD9};
  // Builds the string from the iterators, so zero bytes are kept and the whole body is compared.
  auto text = [](const Data& data) { return std::string(data.begin(), data.end()); };
  std::string image(jpeg.begin(), jpeg.end());

  EndpointRequest signedUpload = e.uploadUsingOAuth(jpeg);
  EXPECT_EQ(signedUpload.send, EndpointRequest::Send::SignedMultipartPost);
  EXPECT_EQ(signedUpload.url, "http://api.test/1/account/update_profile_image.json");
  EXPECT_EQ(signedUpload.contentType(), kMultipart);
  // The image sits between the blank line that ends the part's headers and the CR LF that belongs
  // to the closing boundary, byte for byte as passed in. One missing line break would shift where
  // a receiver sees the image begin or end.
  EXPECT_EQ(text(signedUpload.data),
            "--0194784892923\r\nContent-Disposition:form-data; name=\"image\"; filename=\"SkarnvalePhoto.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n" + image + "\r\n--0194784892923--\r\n");

  EndpointRequest unsignedUpload = e.upload(jpeg);
  EXPECT_EQ(unsignedUpload.send, EndpointRequest::Send::UnsignedMultipartPost);
  EXPECT_EQ(unsignedUpload.method(), std::string("POST"));
  // The unsigned form labels the image image/jpg where the signed one says image/jpeg. Searching
  // for the blank line as well shows that this is the last header before the data.
  EXPECT_NE(text(unsignedUpload.data).find("Content-Type: image/jpg\r\n\r\n"), std::string::npos);
}

TEST(EndpointTableTest, UnknownTimelineKindReadsTheHomeTimeline) {
  TwitterEndpoints e(ServiceHosts{"api.test", "s", "s", "w", "g"});
  // 9 lies outside the known kinds 0 to 3 and still gives a usable address, so a caller gets no
  // error for a wrong kind.
  EXPECT_EQ(e.getTimeline(9, {}).url, "http://api.test/1/statuses/home_timeline.json");
}

}  // namespace
}  // namespace veltrin
