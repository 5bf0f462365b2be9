// The photo service client's wrappers against the stand-in's photo service: each returns the record that
// its reply describes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Comment.h"
#include "Favorite.h"
#include "Location.h"
#include "PhotoServiceHosts.h"
#include "SocialFeedEvent.h"
#include "TweetPhoto.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/net/ConnectionPool.h"
#include "support/ResetDefaults.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

// Runs each test against a service started for that test alone: SetUp publishes the service's host
// through VELTRIN_SERVICE_HOST and only then builds client_ with the first demo account's name and
// password. Members are built top down and destroyed bottom up, so home_ exists before service_
// and outlives both it and the client.
class PhotoServiceWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    std::string error;
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so no test
    // reaches client_ while it is null.
    ASSERT_TRUE(service_.start(&error)) << error;
    setenv("VELTRIN_SERVICE_HOST", service_.host().c_str(), 1);
    const auto& demo = service_.demoAccounts()[0];
    // The account keeps its id as text while the wrappers take 64-bit numbers; stoll throws if the
    // text does not start with a number.
    userId_ = std::stoll(demo.userId);
    client_ = std::make_unique<TweetPhoto>(demo.screenName, demo.password, PhotoServiceHosts::apiKey(), std::string("Twitter"), false);
  }
  void TearDown() override {
    // Members are destroyed after TearDown, so pooled connections to this test's service are
    // closed while service_ still exists, and the next test, with a service of its own, does not
    // inherit them.
    platform::net::ConnectionPool::current().closeAll();
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }
  TweetPhoto::Data png() { return platform::graphics::Image::create(5, 4).encodePNG(); }

  testing::TempHome home_;
  testing::ServiceFixture service_;
  std::unique_ptr<TweetPhoto> client_;
  std::int64_t userId_ = 0;
};

// The steps build on one another: later counts of 0 and 1 hold only because this one photo was
// uploaded, commented on and favoured in exactly this order.
TEST_F(PhotoServiceWrappersTest, APhotosLifeThroughTheWrappers) {
  auto me = client_->signIn();
  ASSERT_TRUE(me) << client_->statusCode();
  EXPECT_EQ(me->id(), userId_);
  EXPECT_EQ(me->screenName(), service_.demoAccounts()[0].screenName);
  EXPECT_TRUE(me->profileImageData() && !me->profileImageData()->empty());  // the avatar, fetched

  // The message holds a non-ASCII letter, an ampersand and angle brackets, so it comes back equal
  // below only if it is escaped on the way out and unescaped on the way in. 1.5 and -2.25 are
  // exact in binary.
  auto uploaded = client_->photoUpload(png(), std::string("h\u00e9llo & <you>"), std::string("a,b"), 1.5f, -2.25f);
  EXPECT_EQ(client_->statusCode(), 201);
  const std::int64_t id = uploaded->photoId();
  EXPECT_GT(id, 5000000000LL);  // beyond 32 bits
  EXPECT_EQ(uploaded->mediaId(), id);
  EXPECT_EQ(uploaded->userId(), userId_);
  EXPECT_EQ(uploaded->status(), "OK");
  ASSERT_TRUE(uploaded->mediaUrl());

  auto photo = client_->photoMetaData(id);
  EXPECT_EQ(photo->photoId(), id);
  EXPECT_EQ(photo->userId(), userId_);
  EXPECT_EQ(photo->message(), "h\u00e9llo & <you>");
  ASSERT_TRUE(photo->location());
  EXPECT_FLOAT_EQ(photo->location()->latitude(), 1.5f);
  EXPECT_FLOAT_EQ(photo->location()->longitude(), -2.25f);
  ASSERT_TRUE(photo->uploadDateString());
  // rfind with position 0 can match only at the very start, so this is a prefix test: 0 when the
  // text begins with the words, npos otherwise.
  EXPECT_EQ(photo->uploadDateString()->rfind("Uploaded ", 0), 0u);

  // Must be read before the comment is added, because the later check expects exactly one more
  // than this.
  const int onMyPhotos = client_->comments(userId_)->count();  // the seed's comments included
  client_->comment(userId_, id, std::string("first <comment>"), 1);
  EXPECT_EQ(client_->statusCode(), 201);
  auto comments = client_->photoComments(id);
  EXPECT_EQ(comments->count(), 1);
  ASSERT_TRUE(comments->list());
  ASSERT_EQ(comments->list()->size(), 1u);
  // The reference is used again for the deletion further down, so comments has to stay in scope
  // until then.
  const Comment& comment = *(*comments->list())[0];
  EXPECT_EQ(comment.message(), "first <comment>");
  EXPECT_EQ(comment.profileId(), userId_);
  EXPECT_EQ(client_->userComments(userId_)->count(), 1);
  EXPECT_EQ(client_->comments(userId_, 0, 10, 0)->count(), onMyPhotos + 1);
  // The photo's own record carries its comments too, and must agree with the separate listing.
  EXPECT_EQ(client_->photoMetaData(id)->photoComments()->count(), 1);
  EXPECT_EQ(client_->commentDelete(userId_, id, comment.id()), 200);
  EXPECT_EQ(client_->photoComments(id, 0, 5, 1)->count(), 0);

  // favoriteAdd, favoriteDelete, commentDelete and photoView hand back the HTTP status itself;
  // after comment, vote or deletePhoto it has to be asked from statusCode(), which the next call
  // replaces.
  EXPECT_EQ(client_->favoriteAdd(userId_, id), 201);
  auto favorites = client_->favorites(userId_);
  ASSERT_TRUE(favorites->list());
  ASSERT_EQ(favorites->list()->size(), 1u);
  ASSERT_TRUE((*favorites->list())[0]->photo());
  EXPECT_EQ((*favorites->list())[0]->photo()->photoId(), id);
  EXPECT_EQ(client_->favoriteDelete(userId_, id), 200);
  EXPECT_EQ(client_->favorites(userId_, 0, 5, 0)->count(), 0);

  // This vote counts against the photo: it reads back as "thumbsdown" here and as one unliked vote
  // in the record fetched below.
  client_->vote(id, 1, 1);
  auto vote = client_->userHasVoted(userId_, id);
  EXPECT_EQ(vote->photoId(), id);
  EXPECT_EQ(vote->status(), "thumbsdown");
  EXPECT_EQ(client_->photoView(userId_, id), 200);
  client_->setLocation(id, 3, -4, 1);
  auto moved = client_->photoMetaData(id);
  // Exactly 1, although the record has been fetched three times by now: only photoView counts as a
  // view, photoMetaData does not.
  EXPECT_EQ(moved->views(), 1);
  EXPECT_EQ(moved->unlikedVotes(), 1);
  EXPECT_FLOAT_EQ(moved->location()->latitude(), 3);

  auto mine = client_->photos(userId_);
  ASSERT_TRUE(mine->list());
  ASSERT_FALSE(mine->list()->empty());
  // The newest photo leads the list, which is how the one just uploaded can be told from the
  // account's others.
  EXPECT_EQ(mine->list()->front()->photoId(), id);
  EXPECT_EQ(client_->photos(userId_, 0, 1, 1, std::string("a"), 1, 0)->list()->size(), 1u);
  EXPECT_GT(client_->photos()->count(), 1);
  EXPECT_EQ(client_->leaderboard(0)->list()->front()->photoId(), id);  // the most viewed

  client_->deletePhoto(id, 1);
  EXPECT_EQ(client_->statusCode(), 200);
  // A photo that is gone yields a record with id 0, not a null pointer, so a caller must look at
  // the id or at the status to notice. This fetch also sets the 404 read next.
  EXPECT_EQ(client_->photoMetaData(id)->photoId(), 0);
  EXPECT_EQ(client_->statusCode(), 404);
}

// A photo's place reaches the stand-in with a decimal point whatever the person's locale: as uploaded, and
// as moved.
class PhotoServiceLocaleTest : public PhotoServiceWrappersTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PhotoServiceLocaleTest, APhotosPlaceReachesTheServiceAsInC) {
  // Stays in force until the end of the test, so both the writing of the numbers into requests and
  // the reading of them from replies happen under this locale.
  testing::ScopedLocale locale(GetParam());
  // Without the locale in force the checks below could pass and yet prove nothing about it.
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  ASSERT_TRUE(client_->signIn()) << client_->statusCode();
  // Both numbers have fractions, so a decimal comma would show: "52,52" read with C rules stops at
  // the comma and gives 52.
  auto uploaded = client_->photoUpload(png(), std::string("here"), std::string(), 52.52f, 13.405f);
  ASSERT_EQ(client_->statusCode(), 201);
  const std::int64_t id = uploaded->photoId();
  auto photo = client_->photoMetaData(id);
  ASSERT_TRUE(photo->location()) << "the stand-in kept no place";
  EXPECT_FLOAT_EQ(photo->location()->latitude(), 52.52f);
  EXPECT_FLOAT_EQ(photo->location()->longitude(), 13.405f);

  // Moving a photo is a request of its own, so its numbers are checked separately, this time with
  // a negative latitude.
  client_->setLocation(id, -33.9f, 18.4f, 1);
  auto moved = client_->photoMetaData(id);
  ASSERT_TRUE(moved->location());
  EXPECT_FLOAT_EQ(moved->location()->latitude(), -33.9f);
  EXPECT_FLOAT_EQ(moved->location()->longitude(), 18.4f);
  client_->deletePhoto(id, 1);
}

// GoogleTest allows only letters, digits and underscores in a parameter's test name, and locale
// names such as "de_DE.UTF-8" hold dots and hyphens, hence the name function.
INSTANTIATE_TEST_SUITE_P(Locales, PhotoServiceLocaleTest, ::testing::ValuesIn(testing::ScopedLocale::people()),
                         [](const auto& info) { return testing::ScopedLocale::testName(info.param); });

// signIn is not called here; the name and password given to the constructor are enough for these
// requests.
TEST_F(PhotoServiceWrappersTest, ProfilesSettingsFeedsAndLinks) {
  auto byId = client_->userProfileById(userId_);
  EXPECT_EQ(byId->screenName(), service_.demoAccounts()[0].screenName);
  auto byName = client_->userProfileByName(service_.demoAccounts()[0].screenName);
  EXPECT_EQ(byName->id(), userId_);
  // The slash, space and question mark would change the request's path or start a query if they
  // were sent unescaped. An unknown name gives a record with id 0.
  EXPECT_EQ(client_->userProfileByName(std::string("no/such ?user"))->id(), 0);

  client_->setHideVotes(userId_, true);
  client_->setPin(userId_, 5000000000LL);
  client_->setMapType(userId_, 2);
  auto settings = client_->userSettings(userId_);
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->hideVotes());
  // Nothing in this test sets this one, so it also shows that the three setters leave other
  // settings alone.
  EXPECT_FALSE(settings->shortenUrl());
  EXPECT_EQ(settings->pin(), 5000000000LL);
  // Set as the number 2, but read back as text.
  EXPECT_EQ(settings->mapType(), "2");
  // A refusal gives a null result here, unlike the profile lookup above, which returns an empty
  // record.
  EXPECT_FALSE(client_->userSettings(std::stoll(service_.demoAccounts()[1].userId)));  // not ours: 403
  EXPECT_EQ(client_->statusCode(), 403);

  auto feed = client_->social(10, 0, 1);
  ASSERT_TRUE(feed->list());
  ASSERT_FALSE(feed->list()->empty());
  const SocialFeedEvent& event = *feed->list()->front();
  EXPECT_GT(event.photoId(), 5000000000LL);
  ASSERT_TRUE(event.user() && event.date());
  EXPECT_FALSE(event.user()->screenName().value_or("").empty());
  // The same name with a user id ahead of the same three numbers is a separate request, for one
  // person's events.
  ASSERT_TRUE(client_->social(userId_, 10, 0, 1)->list());
  ASSERT_TRUE(client_->friends(userId_)->list());
  // The expected size follows the account's data: with five friends it is 2, with one friend it is
  // 1.
  EXPECT_EQ(client_->friends(userId_, 0, 2, 0)->list()->size(), std::min<size_t>(2, client_->friends(userId_)->count()));

  client_->linkService(PhotoServiceHosts::apiKey(), std::string("Flickr"), std::string("t<1>"), std::string("s&2"));
  EXPECT_EQ(client_->statusCode(), 200);
  EXPECT_EQ(client_->linkedServices()->linkedServices(), "Flickr");
  client_->unlinkService(std::string("Flickr"));
  EXPECT_EQ(client_->statusCode(), 200);
  // The link is already gone, so a second removal is answered with 404 and not with a repeated
  // success.
  client_->unlinkService(std::string("Flickr"));
  EXPECT_EQ(client_->statusCode(), 404);
}

TEST_F(PhotoServiceWrappersTest, RefusalsAndOtherFormats) {
  struct Case {
    const char* name;
    std::string secret;
    std::string apiKey;
    int status;
  };
  const std::vector<Case> cases = {{"wrong password", "nope", PhotoServiceHosts::apiKey(), 401},
                                   {"wrong key", service_.demoAccounts()[0].password, "not-the-key", 401},
                                   {"long credentials", std::string(2000, 'p'), PhotoServiceHosts::apiKey(), 401}};
  for (const Case& c : cases) {
    TweetPhoto client(service_.demoAccounts()[0].screenName, c.secret, c.apiKey, std::string("Twitter"), false);
    EXPECT_FALSE(client.signIn()) << c.name;
    EXPECT_EQ(client.statusCode(), c.status) << c.name;
    // signIn reduces a refusal to a null result, while the raw call still hands over the body,
    // here the service's XML error document.
    auto body = client.apiSignIn(1);
    ASSERT_TRUE(body) << c.name;
    EXPECT_NE(std::string(body->begin(), body->end()).find("<TweetPhotoErrorResponse>"), std::string::npos) << c.name;
  }
  TweetPhoto facebook(std::string("x"), std::string("y"), PhotoServiceHosts::apiKey(), std::string("Facebook"), false);
  EXPECT_FALSE(facebook.signIn());
  EXPECT_EQ(facebook.statusCode(), 401);

  auto json = client_->getPhotoMetaData(5000000001LL, 0);
  ASSERT_TRUE(json);
  EXPECT_EQ(std::string(json->begin(), json->end()).substr(0, 1), "{");
  // The number chooses the reply's format: 0 gave JSON above, 2 gives RSS and 3 gives Atom, each
  // known by its opening characters.
  for (const auto& [type, marker] : std::vector<std::pair<int, std::string>>{{2, "<rss"}, {3, "<feed"}}) {
    auto listing = client_->getPhotos(type);
    ASSERT_TRUE(listing);
    EXPECT_NE(std::string(listing->begin(), listing->end()).find(marker), std::string::npos);
  }
}

}  // namespace
}  // namespace veltrin
