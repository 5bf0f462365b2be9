/*
 * Builds search-result JSON in memory and checks what SearchItem and NearByStatus derive from it.
 * result() supplies a full set of default keys and each test overrides those it is about. Two
 * tests feed one Value to both types, to pin where their rules for position, text offset and
 * letter case differ. The FakeModelApp in scope provides the signed-in user, bob, against whom own
 * posts and mentions are judged.
 */
#include <gtest/gtest.h>

#include "Classes/store/NearByStatus.h"
#include "Classes/store/SearchItem.h"
#include "FakeModelApp.h"
#include "ModelFixtures.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using testing::FakeModelApp;

// Keys in extra replace the defaults. A nullptr there gives an explicit JSON null, which is a
// different input from a key left out, and the defaults have no geo or location key.
Value result(Dictionary extra) {
  Dictionary base{{"id_str", "12345"},
                  {"text", "hi &amp; bye"},
                  {"from_user", "alice"},
                  {"to_user", nullptr},
                  {"profile_image_url", "http://img.example/a_normal.png"},
                  {"created_at", "Wed, 27 Aug 2008 13:08:45 +0000"},
                  {"source", "&lt;a href=&quot;http://c.example/&quot;&gt;C&lt;/a&gt;"}};
  for (const auto& [key, value] : extra) base.set(key, value);
  return Value(std::move(base));
}

TEST(SearchItemTest, Fields) {
  FakeModelApp app;
  SearchItem item(result({}));
  EXPECT_EQ(item.ID(), 12345u);
  EXPECT_EQ(item.tweetText().text(), "hi & bye");
  EXPECT_EQ(item.screenname().text(), "alice");
  EXPECT_TRUE(item.to_user().isNull());
  EXPECT_EQ(item.pImageURL().text(), "http://img.example/a_bigger.png");
  // statSource returns the source still escaped, while the page checked below must hold it as a
  // real anchor.
  EXPECT_EQ(item.statSource().text(), "&lt;a href=&quot;http://c.example/&quot;&gt;C&lt;/a&gt;");
  EXPECT_FALSE(item.isFave());
  item.setIsFave(true);
  EXPECT_TRUE(item.isFave());
  EXPECT_NE(item.getFrameSetter(), nullptr);
  const std::string page = item.webText();
  EXPECT_TRUE(page.ends_with(" . <a href=\"http://c.example/\">C</a></p>")) << page;
}

TEST(SearchItemTest, PositionAndOffsets) {
  FakeModelApp app;
  // Plain text has offset 56; a position adds 20 and the photo link 25. The location text counts
  // only for NearByStatus, so 52.52,13.40 gives 56 for search but 76 for nearby. Coordinates in
  // geo win over the location: with 0.0,10.5 both types report no position, yet lat and longt
  // return 0 and 10.5. Latitude 91, longitude 181 and trailing characters are refused.
  struct Case {
    Dictionary extra;
    bool geoSearch, geoNearby;
    DecodedText lat, longt;  // of the nearby result
    int offsetSearch, offsetNearby;
  };
  const Case cases[] = {
      {{{"geo", nullptr}}, false, false, {}, {}, 56, 56},
      {{{"geo", nullptr}, {"text", "x http://twitpic.com/a"}}, false, false, {}, {}, 81, 81},
      {{{"geo", Value(Dictionary{{"coordinates", Value(platform::foundation::Array{1.5, 2.5})}})}},
       true, true, DecodedText("1.5"), DecodedText("2.5"), 76, 76},
      {{{"geo", Value(Dictionary{{"coordinates", Value(platform::foundation::Array{0.0, 10.5})}})},
        {"location", "ÜT: 52.5,13.4"}},
       false, false, DecodedText("0"), DecodedText("10.5"), 56, 56},
      // positions from the location text: blanks kept, numbers checked
      {{{"geo", nullptr}, {"location", "ÜT: 52.52,13.40"}}, false, true, DecodedText(" 52.52"), DecodedText("13.40"), 56, 76},
      {{{"location", "iPhone: -33.8,151.2"}}, false, true, DecodedText(" -33.8"), DecodedText("151.2"), 56, 76},
      {{{"location", "Berlin"}}, false, false, {}, {}, 56, 56},
      {{{"location", "ÜT: 52.5"}}, false, false, {}, {}, 56, 56},
      {{{"location", "ÜT: 52.5,13.4x"}}, false, false, {}, {}, 56, 56},
      {{{"location", "ÜT: 91,13"}}, false, false, {}, {}, 56, 56},
      {{{"location", "ÜT: 45,181"}}, false, false, {}, {}, 56, 56},
      {{{"location", "ÜT: 1,2');alert(1)//"}}, false, false, {}, {}, 56, 56},
      {{{"location", "ÜT: nan,inf"}}, false, false, {}, {}, 56, 56},
      {{{"location", nullptr}}, false, false, {}, {}, 56, 56},
  };
  for (const Case& c : cases) {
    const Value json = result(c.extra);
    SCOPED_TRACE(json.description());
    SearchItem item(json);
    NearByStatus nearby(json);
    EXPECT_EQ(item.geoEnabled(), c.geoSearch);
    EXPECT_EQ(nearby.geoEnabled(), c.geoNearby);
    EXPECT_EQ(nearby.lat(), c.lat);
    EXPECT_EQ(nearby.longt(), c.longt);
    EXPECT_EQ(item.textOffSet(), c.offsetSearch);
    EXPECT_EQ(nearby.textOffSet(), c.offsetNearby);
  }
}

TEST(SearchItemTest, OwnPostAndMentionCase) {
  FakeModelApp app;  // bob
  // SearchItem matches the user's name in any letter case, NearByStatus only exactly, so BOB
  // against bob is an own post for the first and not for the second. The @bobby row needs
  // whole-name matching, because a prefix test would find @bob in it.
  struct Case {
    const char* author;
    const char* text;
    bool ownSearch, ownNearby, mentionSearch, mentionNearby;
  };
  const Case cases[] = {
      {"BOB", "@BOB hi", true, false, true, false},
      {"bob", "@bob hi", true, true, true, true},
      {"x", "@bobby", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value json = result({{"from_user", c.author}, {"text", c.text}});
    SearchItem item(json);
    NearByStatus nearby(json);
    EXPECT_EQ(item.isMyPost(), c.ownSearch);
    EXPECT_EQ(nearby.isMyPost(), c.ownNearby);
    EXPECT_EQ(item.isMentioned(), c.mentionSearch);
    EXPECT_EQ(nearby.isMentioned(), c.mentionNearby);
  }
}

TEST(SearchItemTest, CompareByFullUnsignedId) {
  FakeModelApp app;
  // These are 2^63-1 and 2^64-1. Read as signed 64-bit numbers, the larger would become -1 or be
  // clamped to the smaller, and the comparison would come out wrong.
  NearByStatus small(result({{"id_str", "9223372036854775807"}}));
  NearByStatus large(result({{"id_str", "18446744073709551615"}}));
  EXPECT_EQ(small.compare(large), -1);
  EXPECT_EQ(large.compare(small), 1);
  EXPECT_EQ(large.compare(large), 0);
  SearchItem a(result({{"id_str", "1"}}));
  SearchItem b(result({{"id_str", "2"}}));
  EXPECT_EQ(a.compare(b), -1);
}

TEST(SearchItemTest, NearbyPageIsBuiltOnceWithContacts) {
  FakeModelApp app;
  NearByStatus nearby(result({{"text", "@ab @cd @ab http://twitpic.com/x"}}));
  // Contacts are read before the page is requested, and a repeated name is listed again.
  EXPECT_EQ(nearby.contactsInTweet(), (std::vector<std::string>{"@ab", "@cd", "@ab"}));
  EXPECT_NE(nearby.webText().find("background-color: transparent;"), std::string::npos);
  EXPECT_EQ(nearby.webText().find("divOuter'>"), std::string::npos);  // no thumbnails
  EXPECT_TRUE(nearby.hasAttachments());
}

TEST(SearchItemTest, PlainLinkRule) {
  EXPECT_EQ(SearchItem::getXHTML("@ab hi #cd"), "profile://ab hi hash://#cd");
  // An entity already in the input comes out as one entity, not escaped a second time.
  EXPECT_EQ(SearchItem::getXHTML("a < b &amp; @bob @bobby"), "a &lt; b &amp; profile://bob profile://bobby");
}

}  // namespace
}  // namespace veltrin
