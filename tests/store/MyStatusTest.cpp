/*
 * Checks how MyStatus and the smaller MyStatusMini read a status from decoded JSON, and where the
 * two differ on purpose. Statuses come from statuses.json or are built in place, and the getters
 * are then compared with fixed values, often through the shared base StatusRecord. Own posts and
 * mentions depend on the active account, so most tests first install a FakeModelApp, which answers
 * "bob" unless told otherwise and must outlive the statuses' checks.
 */
#include <gtest/gtest.h>

#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "FakeModelApp.h"
#include "ModelFixtures.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using testing::FakeModelApp;
using testing::fixture;

Value statusFixture(const char* name) { return fixture("statuses.json", name); }

// Holds only what the text rules need: id 1, the text and an author.
Value statusWithText(const std::string& text, const std::string& author = "alice") {
  return Value(Dictionary{{"id_str", "1"}, {"text", text}, {"user", Value(Dictionary{{"screen_name", author}})}});
}

// Wraps a status in a retweet by zed with its own id, 2, and no text outside the inner status.
Value asRetweet(const Value& inner) {
  return Value(Dictionary{{"id_str", "2"}, {"user", Value(Dictionary{{"screen_name", "zed"}})}, {"retweeted_status", inner}});
}

TEST(MyStatusTest, PlainStatusFields) {
  FakeModelApp app;
  MyStatus status(statusFixture("plain"));
  // An id of this size is beyond 2^53, so passing it through a double would change its last
  // digits.
  EXPECT_EQ(status.ID(), 1234567890123456789ULL);
  EXPECT_EQ(status.tweetText().text(), "Hello & welcome <3 @Bob, see http://example.com/a #tag");
  EXPECT_EQ(status.screenname().text(), "alice");
  EXPECT_EQ(status.name().text(), "Alice A.");
  EXPECT_EQ(status.pImageURL().text(), "http://img.example/p/alice_bigger.png");
  EXPECT_EQ(status.sinceTime().text(), "Wed Aug 27 13:08:45 +0000 2008");
  EXPECT_EQ(status.isFave(), 1);
  EXPECT_FALSE(status.isRT());
  // Three kinds of absent text are kept apart here: empty text for the retweet fields of a plain
  // status, null for the user URL, and missing for the bio.
  EXPECT_EQ(status.retweetedBy(), DecodedText(""));
  EXPECT_EQ(status.rtImageUrl(), DecodedText(""));
  EXPECT_TRUE(status.userUrl().isNull());
  EXPECT_EQ(status.userLocation().text(), "Berlin");
  EXPECT_TRUE(status.user_bio().isMissing());
  EXPECT_TRUE(status.inreplyToUser().isNull());
  EXPECT_EQ(status.inreplyToID(), 0u);
  EXPECT_FALSE(status.isReply());
  EXPECT_EQ(status.followingNumber(), 10);
  EXPECT_EQ(status.followerNumber(), 20);
  EXPECT_EQ(status.statusNumber(), 30);
  EXPECT_EQ(status.favesCount(), 5);
  EXPECT_EQ(status.isVerified(), 0);
  EXPECT_EQ(status.userCreatedAt().text(), "Mon Jan 05 10:00:00 +0000 2009");
  EXPECT_EQ(status.geoEnabled(), 1);
  EXPECT_EQ(status.lat().text(), "52.5");
  EXPECT_EQ(status.longt().text(), "13.4");
  EXPECT_TRUE(status.isMentioned());  // "@Bob," with the active account bob
  EXPECT_FALSE(status.isMyPost());
  EXPECT_FALSE(status.isRead());
  EXPECT_EQ(status.r_c(), 0);
  EXPECT_TRUE(status.webText().empty());
  EXPECT_TRUE(status.contactsInTweet().empty());
  EXPECT_NE(status.getFrameSetter(), nullptr);
}

TEST(MyStatusTest, RetweetTakesOuterIdsAndRetweeterButInnerAuthor) {
  FakeModelApp app;
  for (bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "MyStatusMini" : "MyStatus");
    const Value json = statusFixture("retweet");
    // Takes the base class, so the same expectations run against both classes. Only isMyPost
    // differs and is checked outside.
    auto check = [](const StatusRecord& rt) {
      EXPECT_TRUE(rt.isRT());
      EXPECT_EQ(rt.ID(), 200u);
      EXPECT_EQ(rt.inreplyToID(), 150u);
      EXPECT_TRUE(rt.isReply());
      EXPECT_EQ(rt.inreplyToUser().text(), "dave");
      EXPECT_EQ(rt.retweetedBy().text(), "carol");
      EXPECT_EQ(rt.rtImageUrl().text(), "http://img.example/carol_bigger.jpg");
      EXPECT_EQ(rt.screenname().text(), "BOB");
      EXPECT_EQ(rt.pImageURL().text(), "http://img.example/bob_bigger.png");
      EXPECT_EQ(rt.tweetText().text(), "@dave look http://twitgoo.com/x1");
      EXPECT_EQ(rt.sinceTime().text(), "Wed Aug 27 13:00:00 +0000 2008");
      EXPECT_EQ(rt.statSource().text(), "web");
      EXPECT_TRUE(rt.userLocation().isNull());
      EXPECT_EQ(rt.user_bio().text(), "bio");
      EXPECT_EQ(rt.isVerified(), 1);
      EXPECT_EQ(rt.favesCount(), 4);
      // never a favourite, never a location
      EXPECT_EQ(rt.isFave(), 0);
      EXPECT_EQ(rt.geoEnabled(), 0);
      EXPECT_EQ(rt.lat(), DecodedText(""));
      EXPECT_EQ(rt.longt(), DecodedText(""));
      // a Twitgoo link counts for plain statuses only
      EXPECT_FALSE(rt.hasAttachments());
    };
    if (compact) {
      MyStatusMini rt(json);
      check(rt);
      EXPECT_FALSE(rt.isMyPost());  // "BOB" is not "bob" exactly
    } else {
      MyStatus rt(json);
      check(rt);
      EXPECT_TRUE(rt.isMyPost());  // a retweet of the active account's own tweet
    }
  }
}

// The two reply fields have different sources: the id is the retweet's own, here 0, while the user
// name, erin, is that of the inner status. isReply follows the id, so a name alone does not make a
// reply.
TEST(MyStatusTest, RetweetIsAReplyOnlyWhenTheRetweetItselfIs) {
  FakeModelApp app;
  MyStatus rt(statusFixture("retweetWithoutOuterReply"));
  EXPECT_EQ(rt.inreplyToID(), 0u);
  EXPECT_FALSE(rt.isReply());
  EXPECT_EQ(rt.inreplyToUser().text(), "erin");
  // the active account's retweet of someone else's tweet
  EXPECT_FALSE(rt.isMyPost());
  EXPECT_EQ(rt.retweetedBy().text(), "bob");
}

TEST(MyStatusTest, LocationRule) {
  FakeModelApp app;
  struct Case {
    const char* fixture;
    int geoEnabled;
    DecodedText lat, longt;
  };
  // Columns are the fixture, geoEnabled, latitude and longitude. A latitude of 0 switches the
  // location off even with a longitude of 10.5, though both texts are kept. A null position gives
  // null texts, while a missing, non-numeric or switched-off one gives empty texts.
  const Case cases[] = {
      {"geoNull", 0, DecodedText(), DecodedText()},
      {"geoZero", 0, DecodedText("0"), DecodedText("0")},
      {"geoZeroLatitude", 0, DecodedText("0"), DecodedText("10.5")},
      {"geoText", 0, DecodedText(""), DecodedText("")},
      {"geoMissing", 0, DecodedText(""), DecodedText("")},
      {"geoOff", 0, DecodedText(""), DecodedText("")},
      {"plain", 1, DecodedText("52.5"), DecodedText("13.4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    MyStatus status(statusFixture(c.fixture));
    MyStatusMini mini(statusFixture(c.fixture));
    // The casts give both pointers one type; a braced list of two different pointer types would
    // not compile here.
    for (const StatusRecord* record : {static_cast<const StatusRecord*>(&status), static_cast<const StatusRecord*>(&mini)}) {
      EXPECT_EQ(record->geoEnabled(), c.geoEnabled);
      EXPECT_EQ(record->lat(), c.lat);
      EXPECT_EQ(record->longt(), c.longt);
    }
  }
}

// The base follows the prefix as in strtoull with base 0: 0x1f reads as 31 and 017 as 15. A null
// or absent id gives 0, and the last check is the largest 64-bit value, which must not be cut or
// wrapped.
TEST(MyStatusTest, IdsReadWithAutomaticBase) {
  FakeModelApp app;
  EXPECT_EQ(MyStatus(statusFixture("idNull")).ID(), 0u);
  EXPECT_EQ(MyStatus(statusWithText("x")).ID(), 1u);
  EXPECT_EQ(MyStatus(Value(Dictionary{{"text", "x"}})).ID(), 0u);
  EXPECT_EQ(MyStatus(statusFixture("idHex")).ID(), 31u);
  EXPECT_EQ(MyStatusMini(statusFixture("idOctal")).ID(), 15u);
  EXPECT_EQ(MyStatus(Value(Dictionary{{"id_str", "18446744073709551615"}})).ID(), 18446744073709551615ULL);
}

// MyStatus ignores case and MyStatusMini does not, so "@Bob!" is a mention and the author "Bob" is
// the active account only for the former.
TEST(MyStatusTest, OwnPostAndMentionRulesDifferInCase) {
  FakeModelApp app;  // active account "bob"
  struct Case {
    const char* text;
    const char* author;
    bool mentioned, mentionedMini, ownPost, ownPostMini;
  };
  // The name must end where the match ends: "@bob." counts and "@bobby" does not. Nothing is
  // required before the @, so "bob@bob" counts as a mention too.
  const Case cases[] = {
      {"hi @bob there", "alice", true, true, false, false},
      {"hi @bob.", "alice", true, true, false, false},
      {"@Bob!", "alice", true, false, false, false},
      {"hi @bobby", "alice", false, false, false, false},
      {"mail bob@bob", "Bob", true, true, true, false},
      {"nothing", "bob", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MyStatus status(statusWithText(c.text, c.author));
    MyStatusMini mini(statusWithText(c.text, c.author));
    EXPECT_EQ(status.isMentioned(), c.mentioned);
    EXPECT_EQ(mini.isMentioned(), c.mentionedMini);
    EXPECT_EQ(status.isMyPost(), c.ownPost);
    EXPECT_EQ(mini.isMyPost(), c.ownPostMini);
  }
}

TEST(MyStatusTest, WithoutActiveAccountNothingIsOwnOrMentioned) {
  FakeModelApp app(std::nullopt);
  // The author is empty on purpose: with no active account, an empty name must not be taken as a
  // match for it.
  MyStatus status(statusWithText("@bob hi", ""));
  EXPECT_FALSE(status.isMentioned());
  EXPECT_FALSE(status.isMyPost());
}

TEST(MyStatusTest, PhotoHostFlags) {
  FakeModelApp app;
  struct Case {
    const char* text;
    bool plain, retweet, mini;
  };
  // Columns are a plain MyStatus, a MyStatus retweet, and MyStatusMini, which answers alike for
  // both forms. Twitgoo and moby.to links count only in the first column.
  const Case cases[] = {
      {"pic http://yfrog.us/abc", true, true, true},
      {"pic http://twitpic.com/abc", true, true, true},
      {"pic http://img.ly/abc", true, true, true},
      {"pic http://tweetphoto.com/123", true, true, true},
      {"pic http://twitgoo.com/abc", true, false, false},
      {"pic http://moby.to/abc", true, false, false},
      {"pic HTTP://TWITPIC.COM/abc", false, false, false},  // case-sensitive
      {"pic http://example.com/a.jpg", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyStatus(statusWithText(c.text)).hasAttachments(), c.plain);
    EXPECT_EQ(MyStatus(asRetweet(statusWithText(c.text))).hasAttachments(), c.retweet);
    EXPECT_EQ(MyStatusMini(statusWithText(c.text)).hasAttachments(), c.mini);
    EXPECT_EQ(MyStatusMini(asRetweet(statusWithText(c.text))).hasAttachments(), c.mini);
  }
}

TEST(MyStatusTest, GapRowsAndMarks) {
  // Built and measured before the FakeModelApp below is installed. A gap row has no text to lay
  // out, so its frame setter is null and its heights are 0.
  MyStatus gap = MyStatus::initForGap(77);
  EXPECT_EQ(gap.ID(), 77u);
  EXPECT_EQ(gap.isFave(), -1);
  EXPECT_FALSE(gap.tweetText().hasText());
  EXPECT_EQ(gap.getFrameSetter(), nullptr);
  EXPECT_EQ(gap.portraitHeight(), 0);
  EXPECT_EQ(gap.landscapeHeight(), 0);
  EXPECT_EQ(gap.landscapeHeightList(), 0);
  MyStatusMini miniGap = MyStatusMini::initForGap(78);
  EXPECT_EQ(miniGap.ID(), 78u);
  // Unlike MyStatus, the mini gap row has no -1 here, so isFave() cannot be used to recognise it.
  EXPECT_EQ(miniGap.isFave(), 0);

  FakeModelApp app;
  MyStatus status(statusWithText("x"));
  status.setToRead(true);
  status.setisFave(1);
  status.setR_c(1);
  EXPECT_TRUE(status.isRead());
  EXPECT_EQ(status.isFave(), 1);
  EXPECT_EQ(status.r_c(), 1);
}

TEST(MyStatusTest, StatusWithoutTextIsNotLaidOut) {
  FakeModelApp app;
  MyStatus status(statusFixture("noText"));
  EXPECT_FALSE(status.tweetText().hasText());
  EXPECT_FALSE(status.hasAttachments());
  EXPECT_FALSE(status.isMentioned());
  EXPECT_EQ(status.getFrameSetter(), nullptr);
  EXPECT_EQ(status.heightForAttributedStringWithWidth(300), 0);
  // The text itself takes no height, but the row still does, unlike a gap row, whose height is 0.
  EXPECT_EQ(status.portraitHeight(), 102);
}

TEST(MyStatusTest, MalformedStatusesBuildEmptyTweets) {
  FakeModelApp app;
  // Wrong shapes at each level: an array for the whole status, an array or string for the user, a
  // number for the text, a single coordinate, and coordinates given as a string. Building must
  // survive them all and leave the location off, even where geo_enabled is true.
  for (const char* json : {R"([])", R"({"user":[],"text":5,"geo":{"coordinates":[1]}})",
                           R"({"retweeted_status":null,"user":"x"})", R"({"user":{"geo_enabled":true},"geo":{"coordinates":"1,2"}})"}) {
    SCOPED_TRACE(json);
    const Value value = testing::decodeJSON(json);
    MyStatus status(value);
    MyStatusMini mini(value);
    EXPECT_EQ(status.geoEnabled(), 0);
    EXPECT_EQ(mini.geoEnabled(), 0);
    // No result is compared; the calls only have to return for a status with nothing usable in it.
    status.getWebText();
    mini.getWebText();
  }
}

}  // namespace
}  // namespace veltrin
