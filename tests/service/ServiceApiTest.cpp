// The REST API as a client uses it, against an in-process service with the seed data.
// GCC 12 reports a false maybe-uninitialized inside <regex> when sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>

#include "HarnessSuite.h"
#include "service/SeedGenerator.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;

// Plays the client against a running service: tests sign requests for demo accounts with a
// TestSigner, send them through the harness and check the status, headers and JSON or HTML of the
// replies. The checks common to statuses sit in expectStatusShape(), used both for timelines and
// for a status just posted. Later steps often depend on earlier replies: ids, counts, cookies,
// request tokens and verifiers are read from one reply and sent or compared in the next, so the
// order of calls matters. Tests that need other service options start an ApiHarness of their own
// and leave the fixture's alone.
class ServiceApiTest : public HarnessSuite {
 protected:
  std::string demoName(int i) { return h().server().demoAccounts()[static_cast<size_t>(i)].screenName; }
};

// Checks the members a client reads from a status and from the user inside it. It returns void
// because the ASSERT macros need that; a failed ASSERT ends this call but not the test that made
// it.
void expectStatusShape(const json& s, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_TRUE(s.is_object());
  // Matches times such as "Mon Nov 29 14:49:50 +0000 2010". It is static so the pattern is
  // compiled once, not again for each status of a long page.
  static const std::regex restTime(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \+0000 \d{4})");
  EXPECT_TRUE(std::regex_match(s["created_at"].get<std::string>(), restTime)) << s["created_at"];
  // The string form must be the same number in decimal, since clients may use either one.
  EXPECT_EQ(s["id_str"].get<std::string>(), std::to_string(s["id"].get<uint64_t>()));
  // Above 2^53 a double no longer holds every integer exactly, so a client that reads numbers as
  // doubles needs id_str. Seeded ids have to lie in that range for the tests to cover this.
  EXPECT_GT(s["id"].get<uint64_t>(), 1ULL << 53);
  for (const char* key : {"text", "source", "favorited", "in_reply_to_status_id_str", "in_reply_to_screen_name", "geo",
                          "place", "entities", "user"}) {
    EXPECT_TRUE(s.contains(key)) << key;
  }
  const json& u = s["user"];
  for (const char* key : {"screen_name", "name", "profile_image_url", "url", "location", "description", "friends_count",
                          "followers_count", "statuses_count", "verified", "favourites_count", "created_at", "geo_enabled"}) {
    EXPECT_TRUE(u.contains(key)) << key;
  }
  // Clients get other sizes by replacing this suffix, as the avatar test does with "_bigger".
  EXPECT_NE(u["profile_image_url"].get<std::string>().find("_normal"), std::string::npos);
  // A retweet carries the whole original, which must pass the same checks. The recursion ends at a
  // status without this member, and the longer label tells in a failure which level was wrong.
  if (s.contains("retweeted_status")) expectStatusShape(s["retweeted_status"], where + " (retweeted)");
  // The member is always expected, but it is null for a status without a position; otherwise it
  // holds a pair of coordinates.
  if (!s["geo"].is_null()) {
    EXPECT_EQ(s["geo"]["coordinates"].size(), 2u);
  }
}

TEST_F(ServiceApiTest, XAuthGivesATokenOnlyForTheRightPasswordOverHttps) {
  auto account = h().server().demoAccounts()[0];
  Reply ok = h().xAuth(account.screenName, account.password);
  ASSERT_EQ(ok.status, 200) << ok.body;
  // The leading "&" on the later pairs means they must follow another pair in the form-encoded
  // reply.
  for (const char* pair : {"oauth_token=", "&oauth_token_secret=", "&user_id=", "&screen_name=veltrin_demo"}) {
    EXPECT_NE(ok.body.find(pair), std::string::npos) << pair;
  }
  EXPECT_EQ(h().xAuth(account.screenName, "wrong").status, 401);
  EXPECT_EQ(h().xAuth("nobody_here", account.password).status, 401);
  // With an empty token and token secret the request is signed for the application alone, as there
  // is no user token yet.
  TestSigner consumer{h().consumerKey(), h().consumerSecret(), "", ""};
  // The name and password are the right ones here, so the 403 is about plain http, unlike the 401
  // given for wrong credentials.
  Reply plain = h().post(consumer, "/oauth/access_token",
                         {{"x_auth_mode", "client_auth"}, {"x_auth_username", account.screenName}, {"x_auth_password", account.password}});
  EXPECT_EQ(plain.status, 403);
}

TEST_F(ServiceApiTest, EachEndpointAnswersWithTheMembersClientsRead) {
  TestSigner me = h().demoSigner(0);
  Reply lists = h().get(me, "/1/" + demoName(0) + "/lists.json", {{"cursor", "-1"}});
  ASSERT_EQ(lists.status, 200);
  // The list's id and slug are read from the service because paths in the table below are built
  // from them. The first demo account must therefore own at least one seeded list.
  json firstList = lists.json()["lists"][0];
  std::string listId = std::to_string(firstList["id"].get<int64_t>());
  std::string slug = firstList["slug"];
  std::string friendId = std::to_string(h().server().demoAccounts()[1].userId);

  // Names the kind of reply a row expects and so selects its checks in the switch below.
  enum Shape { Statuses, User, UserCollection, ListCollection, Messages, Relationship, Trends, SearchTrends, SavedSearches, Search, List, Boolean };
  struct Case {
    std::string path;
    Params params;
    Shape shape;
    // Sends the request over https; the direct message rows set it.
    bool secure = false;
  };
  const std::vector<Case> cases = {
      {"/1/statuses/home_timeline.json", {{"count", "200"}}, Statuses},
      {"/1/statuses/mentions.json", {}, Statuses},
      {"/1/statuses/user_timeline.json", {{"screen_name", demoName(1)}}, Statuses},
      {"/1/statuses/public_timeline.json", {}, Statuses},
      {"/1/statuses/retweeted_by_me.json", {}, Statuses},
      {"/1/statuses/retweeted_to_me.json", {}, Statuses},
      {"/1/statuses/retweets_of_me.json", {}, Statuses},
      {"/1/favorites.json", {}, Statuses},
      {"/1/favorites.json", {{"id", demoName(0)}, {"page", "1"}}, Statuses},
      {"/1/" + demoName(0) + "/lists/" + listId + "/statuses.json", {}, Statuses},
      {"/1/direct_messages.json", {}, Messages, true},
      {"/1/direct_messages/sent.json", {}, Messages, true},
      {"/1/users/show.json", {{"screen_name", demoName(1)}}, User},
      {"/1/account/verify_credentials.json", {}, User},
      {"/1/statuses/friends.json", {{"screen_name", demoName(0)}, {"cursor", "-1"}}, UserCollection},
      {"/1/statuses/followers.json", {{"screen_name", demoName(0)}, {"cursor", "-1"}}, UserCollection},
      {"/1/" + demoName(0) + "/lists.json", {{"cursor", "-1"}}, ListCollection},
      {"/1/" + demoName(0) + "/lists/subscriptions.json", {{"cursor", "-1"}}, ListCollection},
      {"/1/" + demoName(0) + "/lists/memberships.json", {{"cursor", "-1"}}, ListCollection},
      {"/1/" + demoName(0) + "/" + slug + "/members.json", {}, UserCollection},
      {"/1/" + demoName(0) + "/lists/" + listId + ".json", {}, List},
      {"/1/friendships/show.json", {{"source_screen_name", demoName(0)}, {"target_screen_name", demoName(1)}}, Relationship},
      {"/1/friendships/exists.json", {{"user_a", demoName(1)}, {"user_b", demoName(0)}}, Boolean},
      {"/1/trends/1.json", {}, Trends},
      {"/trends.json", {}, SearchTrends},
      {"/1/saved_searches.json", {}, SavedSearches},
      {"/search.json", {{"q", "#veltrin"}, {"rpp", "40"}}, Search},
      {"/search.json", {{"geocode", "52.52,13.405,2km"}, {"rpp", "200"}}, Search},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Reply reply = h().get(me, c.path, c.params, c.secure);
    // Ends the whole test on the first refusal, as the checks below would have no usable JSON to
    // read.
    ASSERT_EQ(reply.status, 200) << reply.body;
    json j = reply.json();
    switch (c.shape) {
      case Statuses:
        ASSERT_TRUE(j.is_array());
        for (const auto& s : j) expectStatusShape(s, c.path);
        break;
      case User:
        EXPECT_TRUE(j.contains("screen_name") && j.contains("followers_count") && j.contains("status"));
        break;
      case UserCollection:
        ASSERT_TRUE(j["users"].is_array());
        EXPECT_FALSE(j["users"].empty());
        EXPECT_TRUE(j.contains("next_cursor") && j.contains("previous_cursor"));
        // Latest statuses are required of list members here, but not of the friends and followers
        // that share this shape.
        if (c.path.ends_with("/members.json")) {
          for (const auto& u : j["users"]) EXPECT_TRUE(u.contains("status")) << u["screen_name"];
        }
        break;
      case ListCollection:
        ASSERT_TRUE(j["lists"].is_array());
        EXPECT_FALSE(j["lists"].empty());
        for (const auto& l : j["lists"]) {
          for (const char* key : {"id", "full_name", "description", "slug", "subscriber_count", "member_count", "mode", "user",
                                  "created_at"}) {
            EXPECT_TRUE(l.contains(key)) << key;
          }
        }
        break;
      case List:
        EXPECT_EQ(j["slug"], slug);
        break;
      case Messages:
        ASSERT_TRUE(j.is_array());
        // The first message is read next, so an empty inbox or outbox has to stop the test here.
        ASSERT_FALSE(j.empty());
        for (const char* key : {"id_str", "text", "created_at", "sender_screen_name", "recipient_screen_name", "sender", "recipient"}) {
          EXPECT_TRUE(j[0].contains(key)) << key;
        }
        break;
      case Relationship:
        EXPECT_TRUE(j["relationship"]["source"]["following"].is_boolean());
        EXPECT_TRUE(j["relationship"]["target"]["following"].is_boolean());
        break;
      case Boolean:
        EXPECT_TRUE(j.is_boolean());
        break;
      case Trends:
        ASSERT_TRUE(j.is_array());
        EXPECT_FALSE(j[0]["trends"].empty());
        EXPECT_TRUE(j[0]["trends"][0].contains("name"));
        for (const char* key : {"as_of", "created_at"}) {
          // Trend times use the ISO form, such as "2010-11-29T14:49:50Z", and not the form found
          // in statuses.
          static const std::regex isoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
          EXPECT_TRUE(std::regex_match(j[0][key].get<std::string>(), isoTime)) << key << " " << j[0][key];
        }
        break;
      case SearchTrends:
        EXPECT_FALSE(j["trends"].empty());
        EXPECT_TRUE(j.contains("as_of") && j.contains("created_at"));
        EXPECT_EQ(j["locations"][0]["woeid"], 1);
        break;
      case SavedSearches:
        ASSERT_FALSE(j.empty());
        EXPECT_TRUE(j[0].contains("query") && j[0].contains("id"));
        break;
      case Search: {
        ASSERT_TRUE(j["results"].is_array());
        ASSERT_FALSE(j["results"].empty());
        // Search has a third time format, with a comma and the year before the time: "Mon, 29 Nov
        // 2010 14:49:50 +0000".
        static const std::regex searchTime(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d \+0000)");
        for (const auto& r : j["results"]) {
          EXPECT_TRUE(std::regex_match(r["created_at"].get<std::string>(), searchTime));
          EXPECT_TRUE(r.contains("from_user") && r.contains("to_user") && r.contains("profile_image_url") && r.contains("geo"));
          // Search results carry the source's link markup escaped, so a raw "<" must not appear in
          // it.
          EXPECT_EQ(r["source"].get<std::string>().find('<'), std::string::npos) << "source is HTML-escaped";
        }
        EXPECT_TRUE(j.contains("max_id") && j.contains("page") && j.contains("refresh_url"));
        break;
      }
    }
  }
}

// The replies that carry a user carry its latest status too, as the service's do.
TEST_F(ServiceApiTest, FollowingAndListMemberRepliesEmbedTheUsersStatus) {
  TestSigner me = h().demoSigner(0);
  Reply lists = h().get(me, "/1/" + demoName(0) + "/lists.json", {{"cursor", "-1"}});
  ASSERT_EQ(lists.status, 200);
  // Both the slug and the member's name come from replies, so the membership check at the end asks
  // about someone who is surely on the list.
  std::string slug = lists.json()["lists"][0]["slug"];
  Reply members = h().get(me, "/1/" + demoName(0) + "/" + slug + "/members.json");
  ASSERT_EQ(members.status, 200);
  std::string member = members.json()["users"][0]["screen_name"];

  // Unfollowing comes first because following someone already followed is refused with 403. The
  // follow after it also restores the relationship the seed data had.
  Reply unfollow = h().post(me, "/1/friendships/destroy.json", {{"screen_name", demoName(1)}});
  ASSERT_EQ(unfollow.status, 200) << unfollow.body;
  EXPECT_TRUE(unfollow.json().contains("status"));
  Reply follow = h().post(me, "/1/friendships/create.json", {{"screen_name", demoName(1)}});
  ASSERT_EQ(follow.status, 200) << follow.body;
  EXPECT_TRUE(follow.json().contains("status"));
  Reply isMember = h().get(me, "/1/" + demoName(0) + "/" + slug + "/members/" + member + ".json");
  ASSERT_EQ(isMember.status, 200) << isMember.body;
  EXPECT_TRUE(isMember.json().contains("status"));
}

// A timeline page names its newest status's time; asking again with that time gives 304 and no body
// until something newer arrives.
TEST_F(ServiceApiTest, TimelinesAnswerAnUnchangedPageWithNotModified) {
  TestSigner me = h().demoSigner(0);
  Reply first = h().get(me, "/1/statuses/user_timeline.json");
  ASSERT_EQ(first.status, 200);
  std::string stamp = ApiHarness::header(first, "Last-Modified");
  ASSERT_FALSE(stamp.empty());
  EXPECT_TRUE(stamp.ends_with(" GMT")) << stamp;

  // Signs anew on each call, since a nonce is accepted once and a reused header would give 401
  // instead of the answer under test. The signature covers the full address, while raw() takes
  // just the path.
  auto conditional = [&](const std::string& since) {
    std::string url = "http://" + h().server().address() + "/1/statuses/user_timeline.json";
    return h().raw("GET", "/1/statuses/user_timeline.json",
                   {{"Authorization", me.header("GET", url, {}, h().nextNonce(), std::time(nullptr))}, {"If-Modified-Since", since}});
  };
  // Sends back the stamp exactly as received; an equal time already counts as unchanged.
  Reply same = conditional(stamp);
  EXPECT_EQ(same.status, 304);
  EXPECT_TRUE(same.body.empty());
  // One valid time older than the newest status, then three values that are no valid date. None of
  // them may lead to a 304: the reply is the full page, byte for byte the first one.
  for (const char* ignored : {"Thu, 01 Jan 1970 00:00:00 GMT", "yesterday", "Mon, 99 Foo 2010 14:49:50 GMT", ""}) {
    SCOPED_TRACE(ignored);
    Reply full = conditional(ignored);
    EXPECT_EQ(full.status, 200);
    EXPECT_EQ(full.body, first.body);
  }
}

TEST_F(ServiceApiTest, PagesAreInOrderAndDoNotOverlap) {
  TestSigner me = h().demoSigner(0);
  // Reduces a page to its ids in the order received, so pages can be compared as plain lists.
  auto ids = [](const Reply& r) {
    std::vector<uint64_t> out;
    for (const auto& s : r.json()) out.push_back(s["id"].get<uint64_t>());
    return out;
  };
  auto page1 = ids(h().get(me, "/1/statuses/home_timeline.json", {{"count", "50"}, {"page", "1"}}));
  auto page2 = ids(h().get(me, "/1/statuses/home_timeline.json", {{"count", "50"}, {"page", "2"}}));
  ASSERT_EQ(page1.size(), 50u);
  ASSERT_EQ(page2.size(), 50u);
  // Read from the back the ids must rise, which means the page itself runs from newest to oldest.
  EXPECT_TRUE(std::is_sorted(page1.rbegin(), page1.rend()));
  // The oldest id of page 1 still lies above the newest of page 2, so no status at the border is
  // repeated.
  EXPECT_GT(page1.back(), page2.front());

  // max_id is inclusive: the page below the first one's last status starts right after it.
  auto below = ids(h().get(me, "/1/statuses/home_timeline.json", {{"count", "50"}, {"max_id", std::to_string(page1.back() - 1)}}));
  EXPECT_EQ(below, page2);
  // since_id is exclusive: asking above the second newest brings back only the newest.
  auto newer = ids(h().get(me, "/1/statuses/home_timeline.json", {{"since_id", std::to_string(page1[1])}}));
  EXPECT_EQ(newer, std::vector<uint64_t>{page1[0]});
  // A since_id past every status: an empty page.
  EXPECT_TRUE(ids(h().get(me, "/1/statuses/home_timeline.json", {{"since_id", "18446744073709551615"}})).empty());

  // Search pages follow next_page; their results do not repeat.
  std::set<uint64_t> seen;
  // Starting values only; from the second round on, the whole set is replaced by what next_page
  // holds.
  Params params = {{"q", "the"}, {"rpp", "40"}};
  for (int page = 0; page < 3; ++page) {
    json j = h().get(me, "/search.json", params).json();
    ASSERT_FALSE(j["results"].empty());
    // insert() reports false for an id already in the set, so a result repeated on a later page
    // fails here.
    for (const auto& r : j["results"]) EXPECT_TRUE(seen.insert(r["id"].get<uint64_t>()).second);
    ASSERT_TRUE(j.contains("next_page"));
    // next_page is a query string with a leading "?", which substr(1) drops before parsing. It has
    // to carry the query and page size along, because nothing from the old parameters is kept.
    params = ApiHarness::parseForm(j["next_page"].get<std::string>().substr(1));
  }
  // Three full pages of 40 distinct results make 120.
  EXPECT_EQ(seen.size(), 120u);
}

// One long scenario in which the second account reacts to what the first one does. The status must
// be favourited and retweeted before it is destroyed, because the later checks ask what became of
// both.
TEST_F(ServiceApiTest, PostingThenReadingBack) {
  TestSigner me = h().demoSigner(0);
  TestSigner other = h().demoSigner(1);
  json friendStatus = h().get(other, "/1/statuses/user_timeline.json", {{"count", "1"}}).json()[0];
  std::string replyTo = friendStatus["id_str"];
  // Reads the count from the account's own profile, so it shows what the service holds now and not
  // what a posting reply claimed.
  auto statusesCount = [&](const TestSigner& who) {
    return h().get(who, "/1/account/verify_credentials.json").json()["statuses_count"].get<int64_t>();
  };
  // Taken before posting, because the checks compare against these numbers and not against fixed
  // seed counts.
  const int64_t countBefore = statusesCount(me), otherCountBefore = statusesCount(other);

  // The text mixes a mention, a non-Latin hashtag, an accent, characters that need escaping and an
  // emoji, so one post exercises both the escaping and the entities.
  Reply posted = h().post(me, "/1/statuses/update.json",
                          {{"status", "@" + demoName(1) + " Hello from the tests, #東京 café & <friends> 🎉"}, {"in_reply_to_status_id", replyTo},
                           {"lat", "52.5201"}, {"long", "13.4049"}, {"source", "Veltrin"}});
  ASSERT_EQ(posted.status, 200) << posted.body;
  json status = posted.json();
  expectStatusShape(status, "posted");
  // Of the whole text only "&", "<" and ">" come back changed; the other characters return as they
  // were sent.
  EXPECT_EQ(status["text"], "@" + demoName(1) + " Hello from the tests, #東京 café &amp; &lt;friends&gt; 🎉");
  // The range starts at the "@" and excludes its end: 0 to 15 is the sign plus a screen name of 14
  // characters.
  EXPECT_EQ(status["entities"]["user_mentions"][0]["indices"], json::array({0, 15}));
  EXPECT_EQ(status["in_reply_to_status_id_str"], replyTo);
  EXPECT_EQ(status["user"]["statuses_count"], countBefore + 1);
  EXPECT_EQ(status["geo"]["coordinates"][0], 52.5201);
  // No place was sent, so the service has to derive its name from the latitude and longitude.
  EXPECT_EQ(status["place"]["name"], "Mitte");
  // The hashtag's text comes without the "#".
  EXPECT_EQ(status["entities"]["hashtags"][0]["text"], "東京");
  std::string id = status["id_str"];

  json home = h().get(me, "/1/statuses/home_timeline.json", {{"count", "1"}}).json();
  EXPECT_EQ(home[0]["id_str"], id);
  // The mention in the text puts the status at the top of the other account's mentions.
  EXPECT_EQ(h().get(other, "/1/statuses/mentions.json", {{"count", "1"}}).json()[0]["id_str"], id);
  // The same text sent again right away is refused as a repeat, even without the reply id and
  // position of the first.
  EXPECT_EQ(h().post(me, "/1/statuses/update.json", {{"status", "@" + demoName(1) + " Hello from the tests, #東京 café & <friends> 🎉"}}).status, 403);
  // 141 characters is one more than a status may have.
  EXPECT_EQ(h().post(me, "/1/statuses/update.json", {{"status", std::string(141, 'x')}}).status, 403);

  // Favourite, retweet and delete.
  EXPECT_TRUE(h().post(other, "/1/favorites/create/" + id + ".json").json()["favorited"].get<bool>());
  // A favourite can be set once; the second attempt is refused and not silently accepted.
  EXPECT_EQ(h().post(other, "/1/favorites/create/" + id + ".json").status, 403);
  EXPECT_EQ(h().get(other, "/1/favorites.json").json()[0]["id_str"], id);
  // The retweet is a status with its own id that holds the original inside, so both ids are needed
  // below.
  json retweet = h().post(other, "/1/statuses/retweet/" + id + ".json").json();
  EXPECT_EQ(retweet["retweeted_status"]["id_str"], id);
  EXPECT_EQ(h().get(other, "/1/statuses/retweeted_by_me.json").json()[0]["id_str"], retweet["id_str"]);
  // The other account may not destroy a status it did not write. This has to come before the
  // author's own destroy, after which the status is gone for everyone.
  EXPECT_EQ(h().post(other, "/1/statuses/destroy/" + id + ".json").status, 403);
  EXPECT_EQ(h().post(me, "/1/statuses/destroy/" + id + ".json").status, 200);
  EXPECT_EQ(h().get(me, "/1/statuses/show/" + id + ".json").status, 404);
  // Destroying the original takes its retweet along, though that one belongs to another account.
  EXPECT_EQ(h().get(me, "/1/statuses/show/" + retweet["id_str"].get<std::string>() + ".json").status, 404);
  EXPECT_EQ(statusesCount(me), countBefore) << "the deleted status no longer counts";
  EXPECT_EQ(statusesCount(other), otherCountBefore) << "nor does its retweet, deleted with it";

  // A direct message both ways.
  json message = h().post(me, "/1/direct_messages/new.json", {{"text", "See you at 10 ☕"}, {"user", demoName(1)}}, true).json();
  EXPECT_EQ(message["recipient_screen_name"], demoName(1));
  // The recipient sees the message first in the inbox, under the id the sender was given.
  EXPECT_EQ(h().get(other, "/1/direct_messages.json", {{"count", "1"}}, true).json()[0]["id_str"], message["id_str"]);
  EXPECT_EQ(h().post(other, "/1/direct_messages/destroy/" + message["id_str"].get<std::string>() + ".json").status, 200);
  // The inbox must still hold an older seeded message, whose id is compared with the destroyed
  // one.
  EXPECT_NE(h().get(other, "/1/direct_messages.json", {{"count", "1"}}, true).json()[0]["id_str"], message["id_str"]);

  // Follows, lists and saved searches.
  EXPECT_EQ(h().post(me, "/1/friendships/destroy/" + demoName(1) + ".json", {}).status, 200);
  EXPECT_FALSE(h().get(me, "/1/friendships/show.json", {{"source_screen_name", demoName(0)}, {"target_screen_name", demoName(1)}})
                   .json()["relationship"]["source"]["following"].get<bool>());
  // Following again works after the unfollow, and a repeat while already following gives 403.
  EXPECT_EQ(h().post(me, "/1/friendships/create/" + demoName(1) + ".json", {}).status, 200);
  EXPECT_EQ(h().post(me, "/1/friendships/create/" + demoName(1) + ".json", {}).status, 403);

  json list = h().post(me, "/1/" + demoName(0) + "/lists.json", {{"name", "Test crew"}, {"description", "from tests"}, {"mode", "private"}}).json();
  // This path names the list by its number, while the membership checks use the slug "test-crew",
  // which the service made from the name "Test crew". Both forms have to reach the same list.
  std::string listPath = "/1/" + demoName(0) + "/" + std::to_string(list["id"].get<int64_t>());
  std::string friendId = std::to_string(h().server().demoAccounts()[1].userId);
  EXPECT_EQ(h().post(me, listPath + "/members.json", {{"id", friendId}}).json()["member_count"], 1);
  EXPECT_EQ(h().get(me, "/1/" + demoName(0) + "/test-crew/members/" + friendId + ".json").status, 200);
  // For anyone but its owner a private list looks as if it did not exist: 404 and not 403.
  EXPECT_EQ(h().get(other, "/1/" + demoName(0) + "/test-crew/members/" + friendId + ".json").status, 404) << "private list";
  // The same path and id as when adding; the _method parameter turns the POST into a removal, and
  // the count falls back to 0.
  EXPECT_EQ(h().post(me, listPath + "/members.json", {{"_method", "DELETE"}, {"id", friendId}}).json()["member_count"], 0);
  EXPECT_EQ(h().post(me, "/1/" + demoName(0) + "/lists/" + std::to_string(list["id"].get<int64_t>()) + ".json", {{"_method", "DELETE"}}).status, 200);
  // Asking by slug shows that the list deleted by its number is gone under its name too.
  EXPECT_EQ(h().get(me, "/1/" + demoName(0) + "/lists/test-crew.json").status, 404);

  json saved = h().post(me, "/1/saved_searches/create.json", {{"query", "ramen 🍜"}}).json();
  EXPECT_EQ(saved["query"], "ramen 🍜");
  EXPECT_EQ(h().post(me, "/1/saved_searches/destroy/" + saved["id_str"].get<std::string>() + ".json").status, 200);
  // The search is already gone, so destroying it twice gives 404.
  EXPECT_EQ(h().post(me, "/1/saved_searches/destroy/" + saved["id_str"].get<std::string>() + ".json").status, 404);

  json profile = h().post(me, "/1/account/update_profile.json", {{"location", "Zürich"}, {"description", "Testing & more"}}).json();
  EXPECT_EQ(profile["location"], "Zürich");
  // A name of 21 characters is too long, and the profile update is refused.
  EXPECT_EQ(h().post(me, "/1/account/update_profile.json", {{"name", std::string(21, 'n')}}).status, 403);
}

TEST_F(ServiceApiTest, AvatarUploadReplacesTheImageUrl) {
  TestSigner me = h().demoSigner(1);
  const std::string boundary = "0194784892923";
  // The upload starts with the marker bytes of a JPEG, followed by filler. That is enough to be
  // taken as an image, so the picture need not be one that can be drawn.
  std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string(200, 'j');
  // Written by hand to control the exact bytes: the first header has no blank after its colon, and
  // the parser must still find the part.
  std::string body = "--" + boundary + "\r\nContent-Disposition:form-data; name=\"image\"; filename=\"SkarnvalePhoto.jpg\"\r\n"
                     "Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n--" + boundary + "--\r\n";
  std::string url = "http://" + h().server().address() + "/1/account/update_profile_image.json";
  // The signature is made without parameters, because OAuth 1.0 leaves a multipart body out of
  // what is signed.
  httplib::Headers headers = {{"Authorization", me.header("POST", url, {}, h().nextNonce(), std::time(nullptr))}};
  Reply reply = h().raw("POST", "/1/account/update_profile_image.json", headers, body, "multipart/form-data; boundary=" + boundary);
  ASSERT_EQ(reply.status, 200) << reply.body;
  std::string image = reply.json()["profile_image_url"];
  EXPECT_NE(image.find("1_normal.jpg"), std::string::npos) << image;
  // Cuts off scheme and host, as raw() expects a path on the service.
  std::string path = image.substr(image.find("/images"));
  Reply normal = h().raw("GET", path, {});
  // The image comes back with the very bytes that were uploaded.
  EXPECT_EQ(normal.body, jpeg);
  EXPECT_EQ(h().raw("GET", std::regex_replace(path, std::regex("_normal"), "_bigger"), {}).status, 200);

  // A second request needs a header of its own, as the nonce of the first is used up.
  headers = {{"Authorization", me.header("POST", url, {}, h().nextNonce(), std::time(nullptr))}};
  // The file name still ends in .jpg but the content is plain text, so the refusal rests on the
  // bytes and not on the name.
  std::string notImage = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"a.jpg\"\r\n\r\nhello\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(h().raw("POST", "/1/account/update_profile_image.json", headers, notImage, "multipart/form-data; boundary=" + boundary).status, 403);
}

// A user's page on the web site answers over http and https by the screen name; a name nobody has is not
// found, and what does not fit a screen name is no user's page.
TEST_F(ServiceApiTest, AUsersWebPageAnswersByTheScreenName) {
  const std::string name = demoName(0);
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "https" : "http");
    // The last argument selects https; everything else is the same in both rounds.
    Reply page = h().raw("GET", "/" + name, {}, "", "", secure);
    ASSERT_EQ(page.status, 200) << page.body;
    // Tests for a prefix, so a charset may follow the type.
    EXPECT_EQ(ApiHarness::header(page, "Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(page.body.find("<p id=\"screen_name\">@" + name + "</p>"), std::string::npos) << page.body;
    EXPECT_EQ(h().raw("GET", "/nobody_has_this", {}, "", "", secure).status, 404);
    EXPECT_EQ(h().raw("GET", "/" + std::string(21, 'a'), {}, "", "", secure).status, 404);
  }
}

// Walks the three steps of OAuth 1.0a: get a request token, let the user allow it on the web page,
// then trade token and verifier for an access token. Each step uses values from the reply before
// it.
TEST_F(ServiceApiTest, WebSignInRedirectsToTheCallbackWithAVerifier) {
  TestSigner consumer{h().consumerKey(), h().consumerSecret(), "", ""};
  std::string tls = "https://" + h().server().tlsAddress();
  // The callback travels as a signed parameter in the Authorization header, not in the body, and
  // the signed address is the https one the request is sent to.
  httplib::Headers headers = {{"Authorization", consumer.header("POST", tls + "/oauth/request_token", {}, h().nextNonce(),
                                                                std::time(nullptr), {{"oauth_callback", "veltrinHD://handleoauth"}})}};
  Reply requestToken = h().raw("POST", "/oauth/request_token", headers, "", "application/x-www-form-urlencoded", true);
  ASSERT_EQ(requestToken.status, 200) << requestToken.body;
  EXPECT_NE(requestToken.body.find("oauth_callback_confirmed=true"), std::string::npos);
  // From here on the signer stands for the request token and its secret, not yet for a user.
  TestSigner request = h().signerFor(requestToken.body);

  auto account = h().server().demoAccounts()[0];
  Reply page = h().raw("GET", "/oauth/authorize?oauth_token=" + request.token + "&force_login=true&screen_name=" + account.screenName, {}, "", "", true);
  ASSERT_EQ(page.status, 200);
  // The screen name given in the address is already filled in on the form.
  EXPECT_NE(page.body.find("value=\"" + account.screenName + "\""), std::string::npos);
  EXPECT_NE(page.body.find("name=\"session[password]\""), std::string::npos);

  // The password must stay the third entry, since form[2] is replaced below for the second
  // attempt.
  Params form = {{"oauth_token", request.token}, {"session[username_or_email]", account.screenName}, {"session[password]", "nope"}};
  // A wrong password must not use up the request token: the very same token is allowed right
  // after.
  EXPECT_EQ(h().raw("POST", "/oauth/authorize", {}, ApiHarness::formEncode(form), "application/x-www-form-urlencoded", true).status, 401);
  form[2].second = account.password;
  Reply allowed = h().raw("POST", "/oauth/authorize", {}, ApiHarness::formEncode(form), "application/x-www-form-urlencoded", true);
  ASSERT_EQ(allowed.status, 302) << allowed.body;
  std::string location = ApiHarness::header(allowed, "Location");
  std::smatch m;
  // The match must cover the whole address, with the token before the verifier. The results in m
  // point into location, so that string has to stay alive and unchanged while they are read.
  ASSERT_TRUE(std::regex_match(location, m, std::regex(R"(veltrinHD://handleoauth\?oauth_token=([^&]+)&oauth_verifier=([^&]+))"))) << location;
  EXPECT_EQ(m[1].str(), request.token);
  std::string verifier = m[2].str();

  // A second visit in the same browser skips the password unless force_login is given.
  std::string cookie = ApiHarness::header(allowed, "Set-Cookie");
  // Keeps the name=value part and drops the attributes after the first ";", which a browser does
  // not send back.
  cookie = cookie.substr(0, cookie.find(';'));
  Reply again = h().raw("GET", "/oauth/authorize?oauth_token=" + request.token, {{"Cookie", cookie}}, "", "", true);
  EXPECT_NE(again.body.find("Signed in as"), std::string::npos);
  Reply forced = h().raw("GET", "/oauth/authorize?oauth_token=" + request.token + "&force_login=true", {{"Cookie", cookie}}, "", "", true);
  EXPECT_EQ(forced.body.find("Signed in as"), std::string::npos);

  // The access token: a GET whose oauth_token and oauth_verifier travel in the header only.
  auto accessHeader = [&](const std::string& v) {
    // The token is left out of the signer and passed as an extra header parameter instead. Its
    // secret must stay, because the signature is made with it.
    TestSigner bare{request.consumerKey, request.consumerSecret, "", request.tokenSecret};
    return httplib::Headers{{"Authorization", bare.header("GET", tls + "/oauth/access_token", {}, h().nextNonce(), std::time(nullptr),
                                                          {{"oauth_token", request.token}, {"oauth_verifier", v}})}};
  };
  // The wrong verifier comes first on purpose: it must be refused without spending the token, or
  // the exchange after it could not succeed.
  EXPECT_EQ(h().raw("GET", "/oauth/access_token", accessHeader("wrong"), "", "", true).status, 401);
  Reply access = h().raw("GET", "/oauth/access_token", accessHeader(verifier), "", "", true);
  ASSERT_EQ(access.status, 200) << access.body;
  EXPECT_NE(access.body.find("&screen_name=" + account.screenName), std::string::npos);
  // Uses the new token for a real call, which proves that it belongs to the account that signed in
  // on the page.
  EXPECT_EQ(h().get(h().signerFor(access.body), "/1/account/verify_credentials.json").json()["screen_name"], account.screenName);
  EXPECT_EQ(h().raw("GET", "/oauth/access_token", accessHeader(verifier), "", "", true).status, 401) << "the request token is used up";
}

TEST_F(ServiceApiTest, BadInputGetsItsErrorReplyAndChangesNothing) {
  TestSigner me = h().demoSigner(0);
  // A copy of the timeline to compare with at the end, when all the bad requests have been sent.
  std::string before = h().get(me, "/1/statuses/home_timeline.json", {{"count", "200"}}).body;
  std::string url = "http://" + h().server().address() + "/1/statuses/home_timeline.json";
  // Built once with a fixed nonce, so two rows can send the identical header.
  std::string header = me.header("GET", url, {}, "replayed-nonce", std::time(nullptr));
  struct Case {
    std::string name, method, path;
    httplib::Headers headers;
    std::string body, contentType;
    int status;
  };
  // The first two rows depend on their order: the same header gives 200 when first used and 401
  // when replayed. The rows for an unknown path, a broken multipart body and an oversized body
  // have no signature yet do not expect 401, so those refusals are given without one.
  const std::vector<Case> cases = {
      {"first use of a nonce", "GET", "/1/statuses/home_timeline.json", {{"Authorization", header}}, "", "", 200},
      {"replayed nonce", "GET", "/1/statuses/home_timeline.json", {{"Authorization", header}}, "", "", 401},
      {"no signature", "GET", "/1/statuses/home_timeline.json", {}, "", "", 401},
      {"garbage header", "GET", "/1/statuses/home_timeline.json", {{"Authorization", "OAuth \"\"\"=,,=\""}}, "", "", 401},
      {"basic auth", "GET", "/1/statuses/home_timeline.json", {{"Authorization", "Basic dXNlcjpwYXNz"}}, "", "", 401},
      {"unknown path", "GET", "/1/no/such/thing.json", {}, "", "", 404},
      {"unknown status", "GET", "/1/statuses/show/99999999999999999999.json", {}, "", "", 404},
      {"bad multipart", "POST", "/1/account/update_profile_image.json", {}, "--x\r\nbroken", "multipart/form-data; boundary=x", 400},
      {"huge body", "POST", "/1/statuses/update.json", {}, std::string(Server::kMaxBodyBytes + 10, 'a'), "application/x-www-form-urlencoded", 413},
      {"bad geocode", "GET", "/search.json?geocode=a,b,c", {}, "", "", 400},
  };
  for (const auto& c : cases) {
    Reply reply = h().raw(c.method, c.path, c.headers, c.body, c.contentType);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (c.status != 200) {
      // Refusals must be JSON as well, naming the error and the request it belongs to.
      json j = reply.json();
      EXPECT_TRUE(j.contains("error") && j.contains("request")) << c.name << ": " << reply.body;
    }
  }
  EXPECT_EQ(h().get(me, "/1/statuses/home_timeline.json", {{"count", "200"}}).body, before);
}

}  // namespace
}  // namespace veltrin::service::testing

namespace veltrin::service::testing {
namespace {

// Cursor 0 is where a user list ends: it answers an empty page, never the first page again.
TEST_F(ServiceApiTest, UserListsEndAtCursorZero) {
  TestSigner me = h().demoSigner(0);
  for (const char* path : {"/1/statuses/friends.json", "/1/statuses/followers.json"}) {
    SCOPED_TRACE(path);
    // Cursor -1 asks for the first page. It must have users, or the empty page at cursor 0 would
    // prove nothing.
    Reply first = h().get(me, path, {{"screen_name", demoName(0)}, {"cursor", "-1"}});
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_FALSE(first.json()["users"].empty());
    Reply end = h().get(me, path, {{"screen_name", demoName(0)}, {"cursor", "0"}});
    ASSERT_EQ(end.status, 200) << end.body;
    EXPECT_TRUE(end.json()["users"].is_array());
    EXPECT_TRUE(end.json()["users"].empty());
    // The next cursor stays 0, so a client that pages until it sees 0 stops here.
    EXPECT_EQ(end.json()["next_cursor"], 0);
  }
}

// A service whose request tokens are expired from the start: the page, the form and the exchange refuse
// them as they refuse one too old.
TEST(RequestTokenLifetimeTest, AnExpiredRequestTokenIsRefusedByThePageTheFormAndTheExchange) {
  // The change to the options is made by the function passed in, so it applies to this harness
  // alone.
  ApiHarness expiring([](ServiceOptions& options) { options.requestTokenLifetime = 0; });
  ASSERT_TRUE(expiring.started()) << expiring.error();
  TestSigner consumer{expiring.consumerKey(), expiring.consumerSecret(), "", ""};
  std::string tls = "https://" + expiring.server().tlsAddress();
  httplib::Headers headers = {{"Authorization", consumer.header("POST", tls + "/oauth/request_token", {}, expiring.nextNonce(),
                                                                std::time(nullptr), {{"oauth_callback", "veltrinHD://handleoauth"}})}};
  Reply requestToken = expiring.raw("POST", "/oauth/request_token", headers, "", "application/x-www-form-urlencoded", true);
  // A token is still handed out; the lifetime matters when the token is used.
  ASSERT_EQ(requestToken.status, 200) << requestToken.body;
  TestSigner request = expiring.signerFor(requestToken.body);

  Reply page = expiring.raw("GET", "/oauth/authorize?force_login=true&screen_name=&oauth_token=" + request.token, {}, "", "", true);
  EXPECT_EQ(page.status, 403);
  EXPECT_NE(page.body.find("Whoa there!"), std::string::npos) << page.body;
  auto account = expiring.server().demoAccounts()[0];
  // Name and password are the right ones, so the refusal has to come from the token.
  Params form = {{"oauth_token", request.token}, {"session[username_or_email]", account.screenName},
                 {"session[password]", account.password}, {"allow", "Allow"}};
  Reply allowed = expiring.raw("POST", "/oauth/authorize", {}, ApiHarness::formEncode(form), "application/x-www-form-urlencoded", true);
  EXPECT_EQ(allowed.status, 403);
  EXPECT_NE(allowed.body.find("id=\"error\">The request token for this page is invalid."), std::string::npos) << allowed.body;
  // Without a redirect no verifier reaches the callback.
  EXPECT_EQ(ApiHarness::header(allowed, "Location"), "");
  // Signed the same way as in a sign-in that works, with the token as an extra parameter and its
  // secret in the signer.
  TestSigner bare{request.consumerKey, request.consumerSecret, "", request.tokenSecret};
  Reply access = expiring.raw("GET", "/oauth/access_token",
                              {{"Authorization", bare.header("GET", tls + "/oauth/access_token", {}, expiring.nextNonce(), std::time(nullptr),
                                                             {{"oauth_token", request.token}, {"oauth_verifier", "any"}})}},
                              "", "", true);
  EXPECT_EQ(access.status, 401);
}

// The range includes both ends: 0 and 86400 seconds are taken, 86401 is not. Negative numbers and
// words are refused as well, and for refused rows the stored lifetime is not looked at.
TEST(RequestTokenLifetimeTest, TheOptionTakesSecondsUpToADay) {
  struct Case {
    const char* value;
    bool accepted;
    int64_t lifetime;
  } cases[] = {{"0", true, 0}, {"900", true, 900}, {"86400", true, 86400}, {"86401", false, 0}, {"-1", false, 0}, {"soon", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ServiceOptions options;
    std::string error;
    // Laid out as a real command line with the program's name first, which makes five arguments.
    // The const_cast fits the list to the char** that parse() takes.
    const char* argv[] = {"veltrin-service", "--data", "/tmp/unused", "--request-token-lifetime", c.value};
    EXPECT_EQ(options.parse(5, const_cast<char**>(argv), &error), c.accepted) << error;
    if (c.accepted) {
      EXPECT_EQ(options.requestTokenLifetime, c.lifetime);
    }
  }
  // Without the option a request token lasts 15 minutes.
  EXPECT_EQ(ServiceOptions().requestTokenLifetime, 15 * 60);
}

// Names given on the command line name the seeded users in turn, the demo accounts first, exactly as given
// (any script, marks of direction kept); an empty one is refused.
TEST(DisplayNamesTest, TheSeededUsersTakeTheNamesGivenInTurn) {
  // One name in Arabic script and one that begins with a right-to-left override, a mark that must
  // come back unchanged.
  const std::vector<std::string> names = {"\u0641\u0631\u062D \u062D\u0633\u0646", "\u202Eyelraf anad"};
  ApiHarness named([&](ServiceOptions& options) { options.displayNames = names; });
  ASSERT_TRUE(named.started()) << named.error();
  TestSigner me = named.demoSigner(0);
  // Three users for two names show the wrap-around: users 0 and 1 take the two names, and user 2
  // gets the first again because 2 % 2 is 0.
  for (int user = 0; user < 3; ++user) {
    SCOPED_TRACE(user);
    Reply shown = named.get(me, "/1/users/show.json", {{"screen_name", SeedGenerator::screenNameAt(user)}});
    ASSERT_EQ(shown.status, 200) << shown.body;
    EXPECT_EQ(shown.json()["name"].get<std::string>(), names[static_cast<std::size_t>(user) % names.size()]);
  }

  ServiceOptions options;
  std::string error;
  const char* empty[] = {"veltrin-service", "--data", "/tmp/unused", "--display-name", ""};
  EXPECT_FALSE(options.parse(5, const_cast<char**>(empty), &error));
  // No names are set by default.
  EXPECT_TRUE(ServiceOptions().displayNames.empty());
}

}  // namespace
}  // namespace veltrin::service::testing
