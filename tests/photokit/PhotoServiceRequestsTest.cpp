// Every photo service request as it goes over the wire: method, path and query, our header fields in
// order, and the body byte for byte, read by a server that records raw requests.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "Base64EncodeBytes.h"
#include "TweetPhoto.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using testing::ScriptedSocketServer;
using Data = TweetPhoto::Data;

// An unusual success code, so that a 203 seen by a test must come from this reply and not from a
// default. Connection: close makes the client open a new connection for its next request.
const char* const kReply = "HTTP/1.1 203 Fine\r\nContent-Length: 2\r\nX-Mark: m\r\nConnection: close\r\n\r\nok";

struct Wire {
  std::string requestLine;
  std::vector<std::string> fields;  // ours only, in order
};

// The header fields that the client sets itself (the transport adds Host, Accept and the like).
Wire parse(const std::string& head) {
  // Reads the head line by line, keeping our fields whole and in the order sent, so that a
  // comparison covers names, values and sequence at once.
  Wire wire;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  // getline leaves the carriage return of the line ending in place; the last character is cut for
  // that reason.
  wire.requestLine = line.substr(0, line.size() - 1);
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The blank line ends the head.
    if (line.empty()) break;
    std::string name = line.substr(0, line.find(':'));
    if (name.rfind("TP", 0) == 0 || name == "Authorization" || name == "Content-Type" || name == "Content-Length") {
      wire.fields.push_back(line);
    }
  }
  return wire;
}

class PhotoServiceRequestsTest : public ::testing::Test {
 protected:
  // Runs after both members are built, so the server already has its port when its URL is asked
  // for. The client must be pointed there before its first call.
  PhotoServiceRequestsTest() {
    client_.setServiceRoot(server_.url(kRoot));
  }
  static constexpr const char* kRoot = "/tweetphoto/api/tpapi.svc/";
  ScriptedSocketServer server_{{ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::send(kReply),
                                ScriptedSocketServer::Step::close()}};
  TweetPhoto client_{std::string("ann"), std::string("pw"), std::string("KEY"), std::string("Twitter"), false};
};

// The four fields that a headed request starts with, followed by the request's own. Order matters,
// since the vectors are compared whole. The Authorization value is the Base64 form of ann:pw, the
// credentials of the fixture's client.
std::vector<std::string> common(std::vector<std::string> own, const char* isoAuth = "False") {
  std::vector<std::string> fields = {"TPSERVICE: Twitter", std::string("TPISOAUTH: ") + isoAuth, "TPAPIKEY: KEY",
                                     "Authorization: Basic YW5uOnB3"};
  fields.insert(fields.end(), own.begin(), own.end());
  return fields;
}

TEST_F(PhotoServiceRequestsTest, EveryRequestGoesOutAsTheServiceExpects) {
  const std::vector<std::string> form = {"Content-Type: application/x-www-form-urlencoded"};
  // The zero byte in the middle shows that the body is sent by its length and not as a C string.
  const Data image = {0xff, 0xd8, 0x00, 0x01};
  struct Case {
    const char* name;
    std::function<void(TweetPhoto&)> call;
    std::string target;  // after the root
    const char* method;
    // An unset value and an empty vector would compare alike on the wire. The difference decides
    // whether the status code is expected to change.
    std::optional<std::vector<std::string>> fields;  // nullopt: a plain fetch, none of ours
    std::string body;
  };
  // The last argument mostly picks the format: 0 puts json/ in front of the path and 1 leaves it
  // bare, while getPhotos also has rss for 2 and atom for 3. For comments, friends and favorites a
  // sort of 0 gives asc and other values give desc. Content-Length counts bytes, so the comment's
  // six characters are 7 in UTF-8. In the bare upload a latitude of 0 drops both coordinates, even
  // with a longitude of 3, and empty tags are left out while an absent message still sends an
  // empty TPMSG.
  const std::vector<Case> cases = {
      {"comment", [](TweetPhoto& c) { c.comment(5000000000LL, 7, std::string("nice é"), 0); },
       "json/users/5000000000/comments/7", "POST", common({"TPPOST: True", "Content-Length: 7"}), "nice é"},
      {"commentDelete", [](TweetPhoto& c) { EXPECT_EQ(c.commentDelete(1, 2, 3), 203); }, "users/1/comments/2/3", "DELETE",
       common({"TPPOST: True"}), ""},
      {"deletePhoto", [](TweetPhoto& c) { c.deletePhoto(9, 2); }, "photos/9", "DELETE", common({}), ""},
      {"favoriteAdd", [](TweetPhoto& c) { EXPECT_EQ(c.favoriteAdd(1, 2), 203); }, "users/1/favorites/2", "POST", common({"Content-Length: 0"}), ""},
      {"favoriteDelete", [](TweetPhoto& c) { c.favoriteDelete(1, 2); }, "users/1/favorites/2", "DELETE", common({}), ""},
      {"getComments", [](TweetPhoto& c) { c.getComments(1, 0); }, "json/users/1/photos/comments", "GET", common({}), ""},
      {"getComments paged", [](TweetPhoto& c) { c.getComments(1, 2, 3, 2, 1); }, "users/1/photos/comments?ps=3&ind=2&sort=desc",
       "GET", common({}), ""},
      {"getPhotoComments", [](TweetPhoto& c) { c.getPhotoComments(4, 3); }, "photos/4/comments", "GET", common({}), ""},
      {"getPhotoComments paged", [](TweetPhoto& c) { c.getPhotoComments(4, 2, 3, 0, 0); },
       "json/photos/4/comments?ind=2&ps=3&sort=asc", "GET", common({}), ""},
      {"getUserComments", [](TweetPhoto& c) { c.getUserComments(1, 1); }, "users/1/comments", "GET", common({}), ""},
      {"getUserComments paged", [](TweetPhoto& c) { c.getUserComments(1, 0, 10, 1, 1); }, "users/1/comments?ind=0&ps=10&sort=desc",
       "GET", common({}), ""},
      {"getFavorites", [](TweetPhoto& c) { c.getFavorites(1, 1); }, "users/1/favorites", "GET", common({}), ""},
      {"getFavorites paged", [](TweetPhoto& c) { c.getFavorites(1, 1, 2, 0, 1); }, "users/1/favorites?ind=1&ps=2&sort=asc", "GET",
       common({}), ""},
      {"getFeed atom", [](TweetPhoto& c) { c.getFeed(std::string("a b/c?%"), 0); }, "atom/users/a%20b%2Fc%3F%25/photos", "GET",
       common({}), ""},
      {"getFeed rss", [](TweetPhoto& c) { c.getFeed(std::string("ann"), 4); }, "rss/users/ann/photos", "GET", common({}), ""},
      {"getFriends", [](TweetPhoto& c) { c.getFriends(1, 1); }, "users/1/friends", "GET", common({}), ""},
      {"getFriends paged", [](TweetPhoto& c) { c.getFriends(1, 5, 6, 7, 1); }, "users/1/friends?ind=5&ps=6&sort=desc", "GET",
       common({}), ""},
      {"getNext", [](TweetPhoto& c) { c.getNext(77, 8, 1); }, "photos/8/next", "GET", common({}), ""},
      {"getPrevious", [](TweetPhoto& c) { c.getPrevious(77, 8, 0); }, "json/photos/8/previous", "GET", common({}), ""},
      {"getPhotoMetaData", [](TweetPhoto& c) { c.getPhotoMetaData(8, 1); }, "photos/8", "GET", common({}), ""},
      {"getUserSettings", [](TweetPhoto& c) { c.getUserSettings(1, 1); }, "users/1/settings", "GET", common({}), ""},
      {"photoView", [](TweetPhoto& c) { EXPECT_EQ(c.photoView(1, 2), 203); }, "users/1/views/2", "POST", common({"Content-Length: 0"}), ""},
      {"deleteLocation", [](TweetPhoto& c) { c.deleteLocation(8, 1); }, "photos/8/location", "DELETE", common({}), ""},
      {"setLocation", [](TweetPhoto& c) { c.setLocation(8, 1.5f, -2.25f, 1); }, "photos/8/location", "PUT",
       common({form[0], "Content-Length: 18"}), "1.500000,-2.250000"},
      {"setMapType", [](TweetPhoto& c) { c.setMapType(1, 3); }, "users/1/settings/maptype", "PUT",
       common({form[0], "Content-Length: 1"}), "3"},
      {"setPin", [](TweetPhoto& c) { c.setPin(1, 5000000000LL); }, "users/1/settings/pin", "PUT",
       common({form[0], "Content-Length: 10"}), "5000000000"},
      {"setShortenUrl", [](TweetPhoto& c) { c.setShortenUrl(1, true); }, "users/1/settings/shortenurl", "PUT",
       common({form[0], "Content-Length: 1"}), "1"},
      {"setDoNotTweetFavoritePhoto", [](TweetPhoto& c) { c.setDoNotTweetFavoritePhoto(1, false); },
       "users/1/settings/donottweetfavoritephoto", "PUT", common({form[0], "Content-Length: 1"}), "0"},
      {"setHideViewingPatterns", [](TweetPhoto& c) { c.setHideViewingPatterns(1, true); }, "users/1/settings/hideviewingpatterns",
       "PUT", common({form[0], "Content-Length: 1"}), "1"},
      {"setHideVotes", [](TweetPhoto& c) { c.setHideVotes(1, false); }, "users/1/settings/hidevotes", "PUT",
       common({form[0], "Content-Length: 1"}), "0"},
      {"getLinkedServices", [](TweetPhoto& c) { c.getLinkedServices(); }, "profiles", "GET", common(form), ""},
      {"unlinkService", [](TweetPhoto& c) { c.unlinkService(std::string("Face book/x")); }, "unlink/Face%20book%2Fx", "DELETE",
       common({}), ""},
      {"apiSignIn", [](TweetPhoto& c) { c.apiSignIn(1); }, "signin", "GET", common({}), ""},
      {"apiSignIn json", [](TweetPhoto& c) { c.apiSignIn(0); }, "json/signin", "GET", common({}), ""},
      {"upload", [&image](TweetPhoto& c) { c.upload(image, std::string("hi"), std::string("a,b"), 1.5f, -2.25f, 1); }, "upload2",
       "POST",
       std::vector<std::string>{"TPSERVICE: Twitter", "TPISOAUTH: False", "TPAPIKEY: KEY", "TPMIMETYPE: image/jpg", "TPPOST: True",
                                "TPLAT: 1.500000", "TPLONG: -2.250000", "Authorization: Basic YW5uOnB3", "TPUTF8: True",
                                "TPMSG: aGk=", "TPTAGS: YSxi", "Content-Length: 4"},
       std::string(image.begin(), image.end())},
      {"upload bare", [&image](TweetPhoto& c) { c.upload(image, std::nullopt, std::string(), 0, 3, 0); }, "json/upload2", "POST",
       std::vector<std::string>{"TPSERVICE: Twitter", "TPISOAUTH: False", "TPAPIKEY: KEY", "TPMIMETYPE: image/jpg", "TPPOST: True",
                                "Authorization: Basic YW5uOnB3", "TPUTF8: True", "TPMSG: ", "Content-Length: 4"},
       std::string(image.begin(), image.end())},
      {"vote", [](TweetPhoto& c) { c.vote(8, 0, 0); }, "json/photos/8/thumbsup", "PUT", common({"Content-Length: 0"}), ""},
      {"vote down", [](TweetPhoto& c) { c.vote(8, 5, 1); }, "photos/8/thumbsdown", "PUT", common({"Content-Length: 0"}), ""},
      {"hasVoted", [](TweetPhoto& c) { c.hasVoted(1, 8, 1); }, "users/1/votes/8", "GET", common({}), ""},
      {"getLeaderboard", [](TweetPhoto& c) { c.getLeaderboard(3, 1); }, "leaderboard/uploadedtoday/viewed", "GET", std::nullopt,
       ""},
      {"getLeaderboard json", [](TweetPhoto& c) { c.getLeaderboard(2, 0); }, "json/leaderboard/uploadedtoday/voted", "GET",
       std::nullopt, ""},
      {"getPhotos of user", [](TweetPhoto& c) { c.getPhotos(1, 2); }, "rss/users/1/photos", "GET", std::nullopt, ""},
      {"getPhotos filtered", [](TweetPhoto& c) { c.getPhotos(1, 2, 3, 1, std::string("tag"), 2, 2, 3); },
       "atom/users/1/photos?ind=2&ps=3&sf=date&sort=asc&size=medium", "GET", std::nullopt, ""},
      {"getPhotos filtered other words", [](TweetPhoto& c) { c.getPhotos(1, 0, 1, 7, std::nullopt, 1, 9, 1); },
       "users/1/photos?ind=0&ps=1&sf=views&sort=desc&size=thumbnail", "GET", std::nullopt, ""},
      {"getPhotos", [](TweetPhoto& c) { c.getPhotos(0); }, "json/photos", "GET", std::nullopt, ""},
      {"getSocial", [](TweetPhoto& c) { c.getSocial(10, 20, 0, 1); }, "socialfeed?ps=10&ind=20&sort=asc", "GET", std::nullopt, ""},
      {"getSocial of user", [](TweetPhoto& c) { c.getSocial(5000000000LL, 10, 20, 1, 0); },
       "json/users/5000000000/feed?ps=10&ind=20&sort=desc", "GET", std::nullopt, ""},
      {"getUserProfileById", [](TweetPhoto& c) { c.getUserProfileById(4, 0); }, "json/users/4", "GET", std::nullopt, ""},
      {"getUserProfileByName", [](TweetPhoto& c) { c.getUserProfileByName(std::string("an n"), 1); }, "users/an%20n", "GET",
       std::nullopt, ""},
  };
  // The server keeps the requests of the whole loop, so this count is also the index of the newest
  // one.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no reply here gives. If it is still there after the call, the request did not
    // record its exchange.
    client_.setStatusCode(-1);
    c.call(client_);
    auto heads = server_.requests();
    auto bodies = server_.bodies();
    // One call has to make exactly one request, with no retry or extra fetch. The check is an
    // ASSERT because the lines below index by the count.
    ASSERT_EQ(heads.size(), seen + 1);
    Wire wire = parse(heads[seen]);
    EXPECT_EQ(wire.requestLine, std::string(c.method) + " " + kRoot + c.target + " HTTP/1.1");
    // Plain fetches expect an empty vector, so a stray API key or Authorization field on them
    // fails here.
    EXPECT_EQ(wire.fields, c.fields.value_or(std::vector<std::string>{}));
    EXPECT_EQ(bodies[seen], c.body);
    // Headed requests record the exchange; plain fetches leave it alone.
    EXPECT_EQ(client_.statusCode(), c.fields ? 203 : -1);
    ++seen;
  }
}

TEST_F(PhotoServiceRequestsTest, SignInPathsAndLinkBody) {
  struct Case {
    bool isoAuth;
    const char* service;
    int returnType;
    const char* path;
  };
  // With isoAuth set, the path is oauthsignin whatever the service, and the return type chooses
  // the json/ prefix. Without it, Facebook has a path of its own that is json for both return
  // types tested, and another service falls back to signin, where a type of 2 gets no prefix.
  const std::vector<Case> cases = {{true, "Twitter", 0, "json/oauthsignin"}, {true, "Facebook", 1, "oauthsignin"},
                                   {false, "Facebook", 1, "json/facebooksignin"}, {false, "Facebook", 0, "json/facebooksignin"},
                                   {false, "Other", 2, "signin"}};
  for (size_t i = 0; i < cases.size(); ++i) {
    client_.setIsoAuth(cases[i].isoAuth);
    client_.setServiceName(std::string(cases[i].service));
    client_.apiSignIn(cases[i].returnType);
    // The fixture's server is new for this test, so request i belongs to case i.
    Wire wire = parse(server_.requests().at(i));
    EXPECT_EQ(wire.requestLine, std::string("GET ") + kRoot + cases[i].path + " HTTP/1.1");
    // TPISOAUTH is the second field of a headed request, after TPSERVICE.
    EXPECT_EQ(wire.fields[1], cases[i].isoAuth ? "TPISOAUTH: True" : "TPISOAUTH: False");
  }
  // The service in the body comes from this call's argument: the client itself is still set to
  // Other from the last case.
  client_.linkService(std::string("k<1>"), std::string("Twitter"), std::string("t&o"), std::string("s\"'"));
  // The body's default namespace is the host of the service root, port included, so it has to be
  // built from the port the server was given.
  std::string host = "127.0.0.1:" + std::to_string(server_.port());
  // All five special characters are escaped: angle brackets in the key, both quotes in the secret
  // and the ampersand in the token. The elements stand in the order key, secret, token, service,
  // which is not the order of the arguments.
  EXPECT_EQ(server_.bodies().back(),
            "<LinkedProfile xmlns=\"http://" + host +
                "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><APIKey>k&lt;1&gt;</APIKey>"
                "<IdentitySecret>s&quot;&apos;</IdentitySecret><IdentityToken>t&amp;o</IdentityToken><Service>Twitter</Service>"
                "</LinkedProfile>");
  EXPECT_EQ(parse(server_.requests().back()).requestLine, std::string("POST ") + kRoot + "link HTTP/1.1");
}

TEST(PhotoServiceRequestsFailureTest, NoReplyClearsTheRecordedExchange) {
  TweetPhoto client(std::string("a"), std::string("b"), std::string("k"), std::string("s"), false);
  client.setServiceRoot("http://127.0.0.1:1/tweetphoto/api/tpapi.svc/");
  // A status and header fields as an earlier exchange would leave them, so that the checks below
  // show them being cleared and not merely unset from the start.
  client.setStatusCode(200);
  client.setHeaderFields(platform::foundation::Dictionary());
  EXPECT_FALSE(client.getFavorites(1, 1));
  EXPECT_EQ(client.statusCode(), 0);
  EXPECT_FALSE(client.headerFields());
  // Calls that return a status give 0 when no reply came, which is how a caller tells this from
  // any code the service sends.
  EXPECT_EQ(client.favoriteAdd(1, 2), 0);
  // Wrappers package the absent reply as the empty record; the two that check the status give nothing.
  auto favorites = client.favorites(1);
  // The record is there but its list is unset, the same result as packaging an absent reply
  // directly. A caller has to look at the list, or at the status code, to notice the failure.
  ASSERT_TRUE(favorites);
  EXPECT_FALSE(favorites->list());
  // These two give null instead of an empty record, so their callers must check the result before
  // using it.
  EXPECT_FALSE(client.userSettings(1));
  EXPECT_FALSE(client.signIn());
  // Set again because the failed calls above left the status at 0, where a plain fetch that
  // wrongly cleared it would go unnoticed.
  client.setStatusCode(7);
  EXPECT_FALSE(client.getPhotos(1));
  EXPECT_EQ(client.statusCode(), 7);  // a plain fetch leaves it
}

}  // namespace
}  // namespace veltrin
