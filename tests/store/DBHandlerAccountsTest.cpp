// The accounts store: sign-in, refresh, token and OAuth flag, profile edits and deletion, with avatars
// shaped to a rounded 72×72 square.
#include <httplib.h>

#include "DBHandlerTestSupport.h"
#include "support/LoopbackServer.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;

// Encodes a width by height PNG with constant red, zero blue and full alpha. Green holds the
// column number, so a pixel tells which source column it came from; this works for widths up to
// 256, after which the byte wraps.
Data pngOf(int width, int height, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = red;
    rgba[i + 1] = std::uint8_t(i / 4 % width);  // a gradient across, to see the crop
    rgba[i + 3] = 255;
  }
  return Image::fromRGBA(width, height, rgba.data()).encodePNG();
}

// A user as the service sends it. The default ID does not fit in 32 bits, and description and url
// are null, so the tests also cover wide IDs and absent text.
Value user(const char* screenName, long long id = 12345678901LL) {
  return Value(Dictionary{{"id", platform::foundation::Decimal{std::to_string(id)}}, {"screen_name", screenName},
                          {"name", "Ann N"}, {"profile_image_url", "http://img/ann_normal.png"},
                          {"description", nullptr}, {"url", nullptr}, {"location", "Oslo"}, {"friends_count", 1},
                          {"followers_count", 2}, {"statuses_count", 3}, {"favourites_count", 4},
                          {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}});
}

// Swaps the download for a member the tests can change. The fetcher reads avatar at the time of
// the call, so resetting it makes later fetches fail, and fetched records the addresses asked for.
class DBHandlerAccountsTest : public DBHandlerTest {
 protected:
  void SetUp() override {
    DBHandlerTest::SetUp();
    handler->setAvatarFetcher([this](const std::string& url) -> std::optional<Data> {
      fetched.push_back(url);
      return avatar;
    });
  }
  // Wider than high and not 72 on either side, so shaping it has to both scale and crop.
  std::optional<Data> avatar = pngOf(100, 50, 200);
  std::vector<std::string> fetched;
};

TEST_F(DBHandlerAccountsTest, ASignedInAccountIsStoredWithItsTokenAndARoundedAvatar) {
  // Both kinds of quote, a percent escape and ampersands must come back unchanged from the
  // database.
  const std::string token = "oauth_token=abc%20&oauth_token_secret=s'e\"c&oauth_verifier=v";
  handler->saveAccount(user("ann"), " ", 0);
  handler->updateAccountTokenInfo(token, "ann");
  handler->updateOauthStatus("ann");
  // The picture is asked for once, and under the _bigger name although the user carries _normal.
  EXPECT_EQ(fetched, (std::vector<std::string>{"http://img/ann_bigger.png"}));
  ASSERT_EQ(delegate.accounts.size(), 1u);
  EXPECT_EQ(delegate.accounts[0]->token_info().text(), token);
  EXPECT_EQ(delegate.accounts[0]->oauthEnabled(), 1);

  // Up to here the checks read the account held in memory. Emptying the list makes getAccounts
  // fill it from the database, so the checks below cover what was stored.
  delegate.accounts.clear();
  handler->getAccounts();
  ASSERT_EQ(delegate.accounts.size(), 1u);
  const UserAccount& ann = *delegate.accounts[0];
  EXPECT_EQ(ann.username().text(), "ann");
  EXPECT_EQ(ann.idValue(), 12345678901LL);
  EXPECT_EQ(ann.token_info().text(), token);
  EXPECT_EQ(ann.password().text(), " ");
  EXPECT_EQ(ann.oauthEnabled(), 1);
  // The null description reads back as empty text.
  EXPECT_EQ(ann.bio().text(), "");
  EXPECT_EQ(ann.location().text(), "Oslo");
  EXPECT_EQ(ann.profileImageURL().text(), "http://img/ann_bigger.png");
  EXPECT_EQ(ann.statusCount(), 3);
  EXPECT_EQ(ann.favesCount(), 4);
  const Image& picture = ann.pImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixelWidth(), 72);
  EXPECT_EQ(picture.pixelHeight(), 72);
  EXPECT_LT(picture.pixel(0, 0).a, 32);  // rounded corner
  EXPECT_LT(picture.pixel(71, 71).a, 32);
  // The middle of the left edge is opaque while the corners are nearly clear, so the rounding
  // stays at the corners and does not eat into the sides.
  EXPECT_EQ(picture.pixel(0, 36).a, 255);
  EXPECT_EQ(picture.pixel(36, 36).a, 255);
  // The stored bytes are the download as received.
  EXPECT_EQ(accountsScalar("SELECT length(image) FROM accounts"), static_cast<long long>(avatar->size()));
}

TEST_F(DBHandlerAccountsTest, SigningInAgainReplacesTheAccountAndKeepsItsCachedData) {
  handler->saveAccount(user("ann"), " ", 0);
  handler->saveAccount(user("bea", 2), " ", 0);
  handler->storeTweet("ann", MyStatus(serviceStatus(1, "kept")));
  handler->saveAccount(user("ann"), "again", 0);
  ASSERT_EQ(delegate.accounts.size(), 2u);
  // The renewed account moves behind bea: it is taken out and added at the end rather than changed
  // in place. The row count stays at 2, and the tweet cached under its name survives.
  EXPECT_EQ(delegate.accounts[1]->username().text(), "ann");
  EXPECT_EQ(delegate.accounts[1]->password().text(), "again");
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts"), 2);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets"), 1);
}

TEST_F(DBHandlerAccountsTest, AFailedAvatarFetchKeepsTheStoredImage) {
  handler->saveAccount(user("ann"), " ", 0);
  avatar.reset();
  Value changed = user("ann");
  changed.asDictionary()->set("name", "Renamed");
  changed.asDictionary()->set("description", "new bio");
  handler->updateAccount(changed);
  EXPECT_FALSE(delegate.accounts[0]->pImage().isNull());
  EXPECT_EQ(delegate.accounts[0]->name().text(), "Renamed");
  // One query covers both halves: the row must carry the new name and bio and still hold the full
  // length of the first download.
  EXPECT_EQ(accountsScalar("SELECT length(image) FROM accounts WHERE name = 'Renamed' AND bio = 'new bio'"),
            static_cast<long long>(pngOf(100, 50, 200).size()));

  // A body that is not an image counts as a failed fetch too.
  avatar = Data{'<', 'h', 't', 'm', 'l', '>'};
  handler->updateAccount(changed);
  EXPECT_FALSE(delegate.accounts[0]->pImage().isNull());
  // The body "<html>" is 6 bytes long, so a greater length shows that it did not replace the
  // picture.
  EXPECT_GT(accountsScalar("SELECT length(image) FROM accounts"), 6);

  // A sign-in without an avatar stores none and reads back without one.
  handler->saveAccount(user("cat", 3), " ", 0);
  // The fetcher still returned the "<html>" body when cat signed in. After the reload ann comes
  // first and cat second.
  delegate.accounts.clear();
  handler->getAccounts();
  ASSERT_EQ(delegate.accounts.size(), 2u);
  EXPECT_TRUE(delegate.accounts[1]->pImage().isNull());
}

// The name " ann\n" finds the account in memory, but no row in the table takes the token, because
// the stored name is "ann" without the white space.
TEST_F(DBHandlerAccountsTest, ScreenNamesWithWhiteSpaceMatchInMemoryOnly) {
  handler->saveAccount(user("ann"), " ", 0);
  handler->updateAccountTokenInfo("t", " ann\n");
  EXPECT_EQ(delegate.accounts[0]->token_info().text(), "t");
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts WHERE token_info = 't'"), 0);
}

TEST_F(DBHandlerAccountsTest, ProfileEditsWriteTheActiveAccount) {
  handler->saveAccount(user("ann"), " ", 0);
  // doProfileUpdates takes no screen name; the account to write is the one the delegate calls
  // active. The null bio is stored as an empty string, and the differing values would show a
  // mix-up of columns.
  delegate.active = "ann";
  handler->doProfileUpdates(DecodedText("New Name"), DecodedText::null(), DecodedText("http://w"), DecodedText("Rome"));
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts WHERE name = 'New Name' AND bio = '' AND "
                           "website = 'http://w' AND location = 'Rome'"),
            1);
}

TEST_F(DBHandlerAccountsTest, DeletingAnAccountTakesItsCachedDataDraftsAndAttachments) {
  handler->saveAccount(user("ann"), " ", 0);
  handler->saveAccount(user("bea", 2), " ", 0);
  // Both accounts get the same items under the same IDs, so a deletion that went by ID instead of
  // account name would show in the counts below.
  for (const char* who : {"ann", "bea"}) {
    handler->storeTweet(who, MyStatus(serviceStatus(1, "t")));
    handler->storeMention(who, MyStatus(serviceStatus(1, "m")));
    handler->storeFave(who, MyStatus(serviceStatus(1, "f")));
    handler->storeDM(who, Value(Dictionary{{"id_str", "1"}}));
    handler->storeDMSent(who, Value(Dictionary{{"id_str", "1"}}));
    handler->storeContact(UserAccount(Value(5), "friend", "F", "", "", "", Image(), "", 0, "", "", 0, 0, 0, 0, "", 0), who);
    handler->storeDraftForAccount(0, "draft", std::nullopt, 0, {Image::create(4, 4)}, {*platform::foundation::URL::parse("file:///v.mov")}, who);
  }
  handler->deleteAccount("ann", true);  // the accounts row only
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts"), 1);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets"), 2);

  // With false the cached data goes too. Ann's rows were left behind by the first deletion, so the
  // single draft, image and video counted at the end are hers.
  handler->deleteAccount("bea", false);
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts"), 0);
  // The friends table names its owner column account, the other tables accountusername.
  for (const char* table : {"storedtweets", "storedmentions", "storedfaves", "storedDMs", "storedDMsSent", "friends"})
    EXPECT_EQ(cacheScalar(std::string("SELECT count(*) FROM ") + table + " WHERE " +
                          (std::string(table) == "friends" ? "account" : "accountusername") + " = 'bea'"),
              0)
        << table;
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM drafts"), 1);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM ImageAttachments"), 1);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM VideoAttachments"), 1);
}

// Built on the base fixture, which does not get the replaced fetcher, so the pictures travel over
// HTTP from the local server. The routes carry the _bigger names because that is what the store
// requests for a _normal address.
TEST_F(DBHandlerTest, AvatarsAreDownloadedAndAFailedDownloadStoresNone) {
  LoopbackServer server;
  const Data png = pngOf(80, 80, 1);
  server.server().Get("/ann_bigger.png", [&](const httplib::Request&, httplib::Response& reply) {
    reply.set_content(std::string(png.begin(), png.end()), "image/png");
  });
  server.server().Get("/gone_bigger.png", [](const httplib::Request&, httplib::Response& reply) { reply.status = 404; });
  server.start();
  Value ann = user("ann");
  ann.asDictionary()->set("profile_image_url", server.url("/ann_normal.png"));
  Value gone = user("gone", 2);
  gone.asDictionary()->set("profile_image_url", server.url("/gone_normal.png"));
  handler->saveAccount(ann, " ", 0);
  handler->saveAccount(gone, " ", 0);
  EXPECT_EQ(delegate.accounts[0]->pImage().pixelWidth(), 72);
  EXPECT_TRUE(delegate.accounts[1]->pImage().isNull());
  EXPECT_EQ(accountsScalar("SELECT length(image) FROM accounts WHERE username = 'ann'"), static_cast<long long>(png.size()));
  // A failed download leaves NULL in the column, not an empty blob.
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts WHERE username = 'gone' AND image IS NULL"), 1);
}

// The 60×40 picture, with neither side above 72, comes back at its own size, while 100×50 is
// enlarged until its shorter side goes from 50 to 72 and is then cut to a square.
TEST(DBHandlerAvatarTest, ResizingScalesTheShorterSideTo72AndKeepsTheCentre) {
  const struct {
    int width, height, expectWidth, expectHeight;
  } cases[] = {{100, 50, 72, 72}, {60, 40, 60, 40}, {200, 200, 72, 72}, {72, 72, 72, 72}};
  for (const auto& c : cases) {
    Image shaped = DBHandlerUpdate::resizeImage(Image::decode(pngOf(c.width, c.height, 9)));
    EXPECT_EQ(shaped.pixelWidth(), c.expectWidth) << c.width << "x" << c.height;
    EXPECT_EQ(shaped.pixelHeight(), c.expectHeight) << c.width << "x" << c.height;
  }
  // 100×50 becomes 144×72 with its middle kept: the left edge shows column 100·36/144 = 25 of the original.
  Image cropped = DBHandlerUpdate::resizeImage(Image::decode(pngOf(100, 50, 9)));
  // Green is the source column, give or take the blending of scaling. Squeezing the whole width
  // into the square would give a value near 0 here.
  EXPECT_NEAR(cropped.pixel(0, 36).g, 25, 2);
  EXPECT_TRUE(DBHandlerUpdate::resizeImage(Image()).isNull());

  // Unlike resizeImage, which hands a null image back as null, convertImage answers with a
  // 72-pixel-wide picture that is clear in the middle.
  Image empty = DBHandlerUpdate::convertImage(Image());
  ASSERT_EQ(empty.pixelWidth(), 72);
  EXPECT_EQ(empty.pixel(36, 36).a, 0);
}

}  // namespace
}  // namespace veltrin::testing
