/*
 * Checks how user accounts and lists take their members from decoded JSON, above all how null,
 * missing and empty text are told apart. The helpers parse a literal and hand its members to the
 * long UserAccount constructor; the tests then read them back through the getters. ListItem makes
 * its owner itself from the nested user, so its tests check the same rules along a second path.
 */
#include <gtest/gtest.h>

#include "Classes/api/KWJSON.h"
#include "Classes/store/ListItem.h"
#include "Classes/store/UserAccount.h"

namespace veltrin {
namespace {

using platform::foundation::Decimal;
using platform::foundation::Value;

// The arguments go by position. The empty text, 0 and empty text after the image are the password,
// the OAuth flag and the token, which a plain profile lacks. The four counts are neighbouring
// integers in the order statuses, favourites, friends, followers, so a swap would still compile;
// the tests use a different number for each to catch it.
UserAccount profileFrom(const Value& user) {
  return UserAccount(user["id"], DecodedText::fromMember(user, "screen_name"), DecodedText::fromMember(user, "name"),
                     DecodedText::fromMember(user, "profile_image_url"),
                     DecodedText::fromMember(user, "description"), DecodedText::fromMember(user, "url"),
                     platform::graphics::Image(), DecodedText(), 0, DecodedText(),
                     DecodedText::fromMember(user, "location"), user["statuses_count"].intValue(),
                     user["favourites_count"].intValue(), user["friends_count"].intValue(),
                     user["followers_count"].intValue(), DecodedText::fromMember(user, "created_at"),
                     user["verified"].intValue());
}

Value decode(const char* json) {
  KWJSON reader;
  auto value = reader.objectWithString(json);
  EXPECT_TRUE(value.has_value()) << json;
  // The expectation above only records a failure and goes on, so an empty result must be turned
  // away before it is dereferenced.
  if (!value) return Value();
  return std::move(*value);
}

TEST(UserAccountTest, NullAndMissingMembersAreNormalisedOnlyWhereDocumented) {
  // A default DecodedText is a missing member, DecodedText::null() a JSON null and DecodedText("")
  // an empty text. The cases rely on equality keeping these three apart. Bio and location turn
  // missing into empty but keep null; website turns null into empty but keeps missing.
  struct Case {
    const char* json;
    DecodedText bio, website, location;
  };
  const Case cases[] = {
      // url null becomes empty text; a missing description becomes empty text; a null location stays null
      {R"({"id":1,"url":null,"location":null})", DecodedText(""), DecodedText(""), DecodedText::null()},
      // a null description stays null; a missing url stays missing; a missing location becomes empty text
      {R"({"id":1,"description":null})", DecodedText::null(), DecodedText(), DecodedText("")},
      {R"({"id":1,"description":"hi","url":"http://a.example","location":"Oslo"})", DecodedText("hi"),
       DecodedText("http://a.example"), DecodedText("Oslo")},
  };
  for (const Case& c : cases) {
    UserAccount user = profileFrom(decode(c.json));
    EXPECT_EQ(user.bio(), c.bio) << c.json;
    EXPECT_EQ(user.website(), c.website) << c.json;
    EXPECT_EQ(user.location(), c.location) << c.json;
  }
}

TEST(UserAccountTest, AvatarURLGetsTheBiggerImageOnlyThroughTheInitialiser) {
  UserAccount user = profileFrom(decode(
      R"({"id":9223372036854775807,"profile_image_url":"http://img.example/u_normal/a_normal.png","friends_count":3,
          "followers_count":4,"statuses_count":5,"favourites_count":6,"verified":true,"created_at":"x"})"));
  // Both appearances of "_normal" are replaced, the one in the directory as well as the one in the
  // file name.
  EXPECT_EQ(user.profileImageURL().text(), "http://img.example/u_bigger/a_bigger.png");
  // The largest signed 64-bit number: an id that passed through a double on the way would not come
  // back exactly.
  EXPECT_EQ(user.idValue(), 9223372036854775807LL);
  EXPECT_EQ(user.friends(), 3);
  EXPECT_EQ(user.followers(), 4);
  EXPECT_EQ(user.statusCount(), 5);
  EXPECT_EQ(user.favesCount(), 6);
  EXPECT_EQ(user.verified(), 1);
  // The setter stores the address as given, so "_normal" stays.
  user.setProfileImageURL(DecodedText("http://img.example/b_normal.png"));
  EXPECT_EQ(user.profileImageURL().text(), "http://img.example/b_normal.png");

  // A null address must stay without text instead of becoming an empty or made-up one.
  UserAccount noAvatar = profileFrom(decode(R"({"id":1,"profile_image_url":null})"));
  EXPECT_FALSE(noAvatar.profileImageURL().hasText());
}

TEST(UserAccountTest, AccountKeepsPasswordTokenAndImage) {
  platform::graphics::Image avatar = platform::graphics::Image::create(2, 2);
  // The id is given as a Decimal, and the counts 1 to 4 follow the order statuses, favourites,
  // friends, followers checked below.
  UserAccount account(Value(Decimal{"42"}), "bob", "Bob", "http://img.example/bob_normal.jpg", DecodedText(),
                      DecodedText(), avatar, "secret", 1, "oauth_token=a&oauth_token_secret=b", DecodedText(), 1, 2,
                      3, 4, "Mon Jan 01 00:00:00 +0000 2010", 0);
  EXPECT_EQ(account.idValue(), 42);
  EXPECT_EQ(account.password().text(), "secret");
  EXPECT_EQ(account.oauthEnabled(), 1);
  EXPECT_EQ(account.token_info().text(), "oauth_token=a&oauth_token_secret=b");
  EXPECT_FALSE(account.pImage().isNull());
  EXPECT_EQ(account.statusCount(), 1);
  EXPECT_EQ(account.favesCount(), 2);
  EXPECT_EQ(account.friends(), 3);
  EXPECT_EQ(account.followers(), 4);
}

TEST(ListItemTest, KeepsMembersAsDecodedAndMakesTheOwnerAProfile) {
  ListItem list(decode(R"({"id":123456789012,"full_name":"@bob/friends","description":null,"slug":"friends",
      "subscriber_count":7,"member_count":12,"mode":"public",
      "user":{"id":42,"screen_name":"bob","name":"Bob","profile_image_url":"http://img.example/bob_normal.png",
              "url":null,"friends_count":1,"followers_count":2,"statuses_count":3,"favourites_count":4,
              "created_at":"Tue Mar 02 10:00:00 +0000 2010","verified":false}})"));
  // Too large for 32 bits, so the id has to be read as a long long.
  EXPECT_EQ(list.ID().longLongValue(), 123456789012LL);
  EXPECT_EQ(list.fullname().text(), "@bob/friends");
  // A list keeps a null description as null, and its other members as they were decoded.
  EXPECT_TRUE(list.description().isNull());
  EXPECT_EQ(list.slug().text(), "friends");
  EXPECT_EQ(list.subscribers().intValue(), 7);
  EXPECT_EQ(list.members().intValue(), 12);
  EXPECT_EQ(list.mode().text(), "public");
  ASSERT_NE(list.owner(), nullptr);
  const UserAccount& owner = *list.owner();
  EXPECT_EQ(owner.idValue(), 42);
  EXPECT_EQ(owner.username().text(), "bob");
  EXPECT_EQ(owner.profileImageURL().text(), "http://img.example/bob_bigger.png");
  // The owner follows the profile rules: its null url becomes empty text, and so do its missing
  // description and location.
  EXPECT_EQ(owner.website(), DecodedText(""));
  EXPECT_EQ(owner.bio(), DecodedText(""));
  EXPECT_EQ(owner.location(), DecodedText(""));
  // A list's owner is a profile only, so it carries no OAuth flag, token or password.
  EXPECT_EQ(owner.oauthEnabled(), 0);
  EXPECT_FALSE(owner.token_info().hasText());
  EXPECT_FALSE(owner.password().hasText());
  EXPECT_EQ(owner.statusCount(), 3);
  EXPECT_EQ(owner.favesCount(), 4);
  EXPECT_EQ(owner.friends(), 1);
  EXPECT_EQ(owner.followers(), 2);

  list.setSlug("mates");
  list.setFullname("@bob/mates");
  EXPECT_EQ(list.slug().text(), "mates");
  EXPECT_EQ(list.fullname().text(), "@bob/mates");
}

TEST(ListItemTest, ListWithoutUserHasAnEmptyOwner) {
  ListItem list(decode(R"({"id":1,"slug":"x"})"));
  // The owner object exists even when the JSON has no user, so callers test its members and not
  // the pointer.
  ASSERT_NE(list.owner(), nullptr);
  EXPECT_FALSE(list.owner()->username().hasText());
  EXPECT_TRUE(list.owner()->ID().isNull());
}

}  // namespace
}  // namespace veltrin
