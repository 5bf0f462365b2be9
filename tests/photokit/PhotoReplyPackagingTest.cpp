// The photo service's XML replies made into records, from hand-written replies.
#include <gtest/gtest.h>

#include "Comment.h"
#include "Favorite.h"
#include "Location.h"
#include "SocialFeedEvent.h"
#include "TweetPhoto.h"
#include "TweetPhotoDate.h"
#include "platform/foundation/TimeZone.h"
#include "support/ScriptedSocketServer.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using testing::ScriptedSocketServer;

// Each test gets a fresh default-built client. The package methods take the reply text as an
// argument, so a server is needed only by the picture tests, where a profile's link is fetched.
class PhotoReplyPackagingTest : public ::testing::Test {
 protected:
  TweetPhoto client_;
};

TEST_F(PhotoReplyPackagingTest, UnreadableRepliesGiveEmptyRecords) {
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<Photos>";
  // The Photo reply carries a Count of 3 under the wrong root, and the count must still read 0.
  // The nested one has the right root name but never opens a List, so its list stays unset like
  // the others. Absent, empty and ten-mebibyte input all have to end in a record, never in null.
  const std::vector<std::optional<std::string>> replies = {
      std::nullopt, std::string(), std::string("not xml at all"), std::string("<html><body><h1>500</h1></body></html>"),
      std::string("<Photo><Count>3</Count></Photo>"), deep, std::string(10 * 1024 * 1024, '<')};
  for (const auto& reply : replies) {
    auto photos = client_.packagePhotos(reply);
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->count(), 0);
    EXPECT_FALSE(photos->list());
    auto settings = client_.packageSettings(reply);
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->hideVotes());
  }
}

TEST_F(PhotoReplyPackagingTest, ListsAreRebuiltOnEachListAndTakeEveryItem) {
  // An empty List element gives a list that is present and empty, while the unreadable replies
  // above leave it unset. Callers can tell the two apart, so the cases must not be merged.
  auto empty = client_.packagePhotos(std::string("<Photos><Count>0</Count><List/></Photos>"));
  ASSERT_TRUE(empty->list());
  EXPECT_TRUE(empty->list()->empty());

  // Photos 1 and 2 stand before an empty second List, and photo 3 stands after the root has
  // closed. The result is still 1, 2, 3 in reply order: neither a further List nor the end of the
  // root may lose an item.
  auto photos = client_.packagePhotos(std::string(
      "<Photos><Count>7</Count><List><Photo><Id>1</Id></Photo><Photo><Id>2</Id></Photo></List>"
      "<List/><StartIndex>4</StartIndex></Photos><Photo><Id>3</Id></Photo>"));
  ASSERT_TRUE(photos->list());
  ASSERT_EQ(photos->list()->size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*photos->list())[i]->photoId(), i + 1);
  EXPECT_EQ(photos->count(), 7);  // as stated, not counted
  EXPECT_EQ(photos->startIndex(), 4);

  // Favorites and feed events are taken from their "List" onward only.
  auto favorites = client_.packageFavorites(std::string(
      "<Favorites><Favorite><ImageId>9</ImageId></Favorite><List><Favorite><ImageId>1</ImageId><UserId>5</UserId>"
      "<Photo><Id>11</Id><Name>n &amp;amp; m</Name></Photo></Favorite></List></Favorites>"));
  // The favorite with image 9 stands before the List and is left out, which leaves the one with
  // image 1.
  ASSERT_EQ(favorites->list()->size(), 1u);
  const auto& favorite = *(*favorites->list())[0];
  EXPECT_EQ(favorite.imageId(), 1);
  EXPECT_EQ(favorite.userId(), 5);
  ASSERT_TRUE(favorite.photo());
  EXPECT_EQ(favorite.photo()->photoId(), 11);
  EXPECT_EQ(favorite.photo()->name(), "n & m");  // the parser reads entities, then one decoding pass
}

// A nested record reads as its source would, wrapped and packaged as a reply of its own; also where the
// element's place in the whole reply would tell another story: a stray closing tag of the wrapper's name,
// a nested element of the wrapper's name, a reply cut off inside the record.
TEST_F(PhotoReplyPackagingTest, NestedRecordsReadAsTheirWrappedSource) {
  // Kept as bare inner source, so that the same string can go between PhotoComments tags in the
  // photo and between Comments tags in the reply it is compared with.
  const std::string comments =
      "<Count>2</Count><PhotoId>8</PhotoId><List><Comment><Id>1</Id><Message>a &amp;amp;lt;3</Message></Comment>"
      "<Comment><Id>2</Id><ScreenName>b</ScreenName></Comment></List>";
  struct Case {
    const char* name;
    std::string photo;       // the source between a photo's tags
    std::string comments;    // the source between its PhotoComments tags
    bool closed = true;      // the reply goes on after the photo
  };
  // In the second case the stand-alone reply ends its wrapper at the stray Comments tag, with
  // Count 9 and comment 3 left over behind it. Inside the photo the real element is PhotoComments,
  // which that tag does not close, yet the result has to be the same. The fourth case sets an
  // inner Id 6 against the outer Id 5, with Views following the inner photo.
  const std::vector<Case> cases = {
      {"plain", "<Id>5</Id><Views>3</Views><Message>m &amp;amp; n</Message>", comments},
      {"stray closing tag of the wrapper", "<Id>5</Id>", comments + "</Comments><Count>9</Count><Comment><Id>3</Id></Comment>"},
      {"comments inside comments", "<Id>5</Id>", comments + "<Comments><Count>4</Count></Comments>"},
      {"a photo inside the photo", "<Id>5</Id><Photo><Id>6</Id><Name>inner</Name></Photo><Views>7</Views>", comments},
      {"cut off inside the record", "<Id>5</Id><Views>3</Views><Message>cut", "", false},
  };
  for (const auto& c : cases) {
    std::string photo = c.photo + (c.comments.empty() ? "" : "<PhotoComments>" + c.comments + "</PhotoComments>");
    std::string reply = "<Photos><Count>1</Count><List><Photo>" + photo + (c.closed ? "</Photo></List></Photos>" : "");
    auto photos = client_.packagePhotos(reply);
    ASSERT_TRUE(photos->list()) << c.name;
    ASSERT_FALSE(photos->list()->empty()) << c.name;
    const Photo& read = *photos->list()->front();
    // For the cut-off case the reference photo leaves out the word "cut": its source runs up to
    // the open Message tag and is then closed as a Photo. Equal descriptions mean that the
    // half-received text makes no difference there, and the complete Views before it must read
    // alike in both.
    auto alone = client_.packagePhoto(std::string("<Photo>" + (c.closed ? photo : c.photo.substr(0, c.photo.rfind("cut"))) + "</Photo>"));
    EXPECT_EQ(read.description(), alone->description()) << c.name;
    EXPECT_EQ(read.views(), alone->views()) << c.name;
    if (!c.comments.empty()) {
      // The nested element's content is read as a Comments reply although its own tag is
      // PhotoComments, so the reference is wrapped in Comments.
      auto commentsAlone = client_.packageComments("<Comments>" + c.comments + "</Comments>");
      ASSERT_TRUE(read.photoComments()) << c.name;
      EXPECT_EQ(read.photoComments()->description(), commentsAlone->description()) << c.name;
      EXPECT_EQ(read.photoComments()->count(), commentsAlone->count()) << c.name;
    }
  }

  // A feed event's user is a profile reply of its own, stray closing tag and all.
  const std::string user = "<Id>4</Id></Profile><ScreenName>late</ScreenName>";
  // Once wrapped as a Profile, the user's source ends at its own closing Profile tag: the Id is
  // inside and the ScreenName outside. The name is therefore expected to be missing below, though
  // it stands between the User tags.
  auto feed = client_.packageSocialFeed("<SocialFeed><List><SocialFeedEvent><User>" + user +
                                        "</User></SocialFeedEvent></List></SocialFeed>");
  ASSERT_TRUE(feed->list() && feed->list()->size() == 1u);
  ASSERT_TRUE(feed->list()->front()->user());
  EXPECT_EQ(feed->list()->front()->user()->description(), client_.packageProfile("<Profile>" + user + "</Profile>")->description());
  EXPECT_FALSE(feed->list()->front()->user()->screenName().has_value());
}

TEST_F(PhotoReplyPackagingTest, LaterValuesWinFieldByField) {
  // Two Photo elements fold into one record. Views goes 1, 2, 3 and ends at 3, while the name,
  // given once, survives: a later element overwrites the fields it names and does not start the
  // record afresh.
  auto photo = client_.packagePhoto(std::string(
      "<Photo><Name>first</Name><Views>1</Views><unLikedVotes>4</unLikedVotes><Location><Latitude>1.5</Latitude></Location>"
      "</Photo><Photo><Views>2</Views><Views>3</Views><UnlikedVotes>5</UnlikedVotes><LikedVotes>6</LikedVotes>"
      "<Location><Longitude>-2.25</Longitude></Location></Photo>"));
  EXPECT_EQ(photo->name(), "first");
  EXPECT_EQ(photo->views(), 3);
  // Neither the 4 nor the 5 arrives, since both spellings differ from the one that is read;
  // LikedVotes does arrive.
  EXPECT_EQ(photo->unlikedVotes(), 0);  // names are case-sensitive
  EXPECT_EQ(photo->likedVotes(), 6);
  ASSERT_TRUE(photo->location());
  EXPECT_EQ(photo->location()->latitude(), 0.0f);  // the second location replaced the first whole
  EXPECT_EQ(photo->location()->longitude(), -2.25f);

  auto emptyLocation = client_.packagePhoto(std::string("<Photo><Location/></Photo>"));
  ASSERT_TRUE(emptyLocation->location());
  EXPECT_EQ(emptyLocation->location()->latitude(), 0.0f);
}

TEST_F(PhotoReplyPackagingTest, NumbersAndFlagsReadAsThePlatformReadsThem) {
  struct Case {
    const char* text;
    std::int64_t int64;
    std::int32_t int32;
  };
  // Leading digits count and the rest is dropped, so 123abc reads 123 and x reads 0. Numbers out
  // of range stop at the nearest limit instead of wrapping: 99999999999 fits the 64-bit Id but
  // becomes 2147483647 in the 32-bit Views. The 32-bit minimum is written as a subtraction because
  // 2147483648 alone does not fit an int.
  const std::vector<Case> cases = {
      {"123abc", 123, 123}, {"-5", -5, -5}, {"99999999999", 99999999999LL, 2147483647}, {" 7", 7, 7}, {"x", 0, 0},
      {"-99999999999", -99999999999LL, -2147483647 - 1}, {"99999999999999999999", INT64_MAX, 2147483647}};
  for (const Case& c : cases) {
    auto photo = client_.packagePhoto("<Photo><Id>" + std::string(c.text) + "</Id><Views>" + c.text + "</Views></Photo>");
    EXPECT_EQ(photo->photoId(), c.int64) << c.text;
    EXPECT_EQ(photo->views(), c.int32) << c.text;
  }
  const std::vector<std::pair<const char*, bool>> flags = {{"true", true},  {"yes", true}, {"1", true},  {"t", true},
                                                           {"false", false}, {"no", false}, {"0", false}, {"", false}};
  for (const auto& [text, expected] : flags) {
    auto settings = client_.packageSettings("<ProfileSettings><HideVotes>" + std::string(text) + "</HideVotes></ProfileSettings>");
    EXPECT_EQ(settings->hideVotes(), expected) << text;
  }
}

TEST_F(PhotoReplyPackagingTest, CommentsDecodeTwiceAndPhotosOnce) {
  // Photo and comment carry the same message source, with three ampersand escapes stacked before
  // the lt. The parser takes off one and a decoding pass another, which leaves the photo's text
  // with one. The comment's second pass removes that one and then decodes the lt it uncovers,
  // because ampersands are decoded first.
  auto photo = client_.packagePhoto(std::string(
      "<Photo><Message>a &amp;amp;amp;lt;b</Message><PhotoComments><Count>1</Count><List><Comment><Id>8</Id>"
      "<Message>a &amp;amp;amp;lt;b</Message><ScreenName>x&amp;amp;amp;y</ScreenName></Comment></List></PhotoComments></Photo>"));
  EXPECT_EQ(photo->message(), "a &amp;lt;b");
  ASSERT_TRUE(photo->photoComments());
  EXPECT_EQ(photo->photoComments()->count(), 1);
  ASSERT_EQ(photo->photoComments()->list()->size(), 1u);
  const Comment& comment = *(*photo->photoComments()->list())[0];
  EXPECT_EQ(comment.id(), 8);
  EXPECT_EQ(comment.message(), "a <b");
  // The screen name gets one decoding pass, not the message's two, so one ampersand escape of its
  // three is left.
  EXPECT_EQ(comment.screenName(), "x&amp;y");
}

TEST_F(PhotoReplyPackagingTest, FeedEventsKeepTheirOwnDates) {
  platform::foundation::TimeZone::setDefault(platform::foundation::TimeZone::gmt());
  // The clock stands 120 seconds after the first upload time, read as GMT. The second upload is
  // 121 seconds old and still reads as 2 minutes, because part minutes are dropped.
  testing::VirtualClock clock(1272968430 + 120);
  auto feed = client_.packageSocialFeed(std::string(
      "<SocialFeed><Filter>all</Filter><List>"
      "<SocialFeedEvent><Date><UploadDate>1</UploadDate><UploadDateString>2010-05-04T10:20:30Zz</UploadDateString></Date>"
      "<User><ScreenName>ann</ScreenName></User><Content>&amp;amp;amp;</Content></SocialFeedEvent>"
      "<SocialFeedEvent><Date><UploadDate>2</UploadDate><UploadDateString>2010-05-04T10:20:29Zz</UploadDateString></Date>"
      "</SocialFeedEvent></List></SocialFeed>"));
  // The default zone is shared by the whole process. It is put back before the first ASSERT, which
  // could leave the function early and let GMT leak into later tests.
  platform::foundation::TimeZone::resetDefault();
  EXPECT_EQ(feed->filter(), "all");
  ASSERT_EQ(feed->list()->size(), 2u);
  const auto& first = *(*feed->list())[0];
  const auto& second = *(*feed->list())[1];
  ASSERT_TRUE(first.date() && second.date());
  EXPECT_EQ(first.date()->uploadDate(), 1);
  EXPECT_EQ(first.date()->uploadDateString(), "Uploaded 2 minutes ago");
  EXPECT_EQ(second.date()->uploadDate(), 2);
  EXPECT_EQ(second.date()->uploadDateString(), "Uploaded 2 minutes ago");
  EXPECT_EQ(first.content(), "&amp;");
  ASSERT_TRUE(first.user());
  EXPECT_EQ(first.user()->screenName(), "ann");
  EXPECT_FALSE(second.user());
}

TEST_F(PhotoReplyPackagingTest, ProfilePicturesComeOnlyFromWebLinks) {
  ScriptedSocketServer server({ScriptedSocketServer::Step::readRequest(),
                               ScriptedSocketServer::Step::send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nPNG!"),
                               ScriptedSocketServer::Step::close()});
  ScriptedSocketServer silent({ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::hold()});
  struct Case {
    std::string link;
    std::optional<std::string> bytes;
  };
  // Three links are not http and give no bytes; the last two are http but fail, one by refusal and
  // one by silence. A failed picture must not cost the profile its link, so the link text is
  // checked in each case.
  const std::vector<Case> cases = {
      {server.url("/avatar.png"), std::string("PNG!")},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:x", std::nullopt},
      {"not a link", std::nullopt},
      {"http://127.0.0.1:1/refused.png", std::nullopt},
      {silent.url("/never.png"), std::nullopt},  // given up after the picture's time-out
  };
  for (const Case& c : cases) {
    auto profile = client_.packageProfile("<Profile><ProfileImage>" + c.link + "</ProfileImage></Profile>");
    EXPECT_EQ(profile->profileImage(), c.link);
    if (c.bytes) {
      ASSERT_TRUE(profile->profileImageData()) << c.link;
      EXPECT_EQ(std::string(profile->profileImageData()->begin(), profile->profileImageData()->end()), *c.bytes);
    } else {
      EXPECT_FALSE(profile->profileImageData()) << c.link;
    }
  }
}

// The pictures of one reply come one after another over the connection the first one left open.
TEST_F(PhotoReplyPackagingTest, PicturesOfOneReplyShareAKeptAliveConnection) {
  // The Content-Length marks where a reply ends. With keep-alive no close does so, and the client
  // has to know the end before it can send the next request.
  const std::string picture = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: keep-alive\r\n\r\nPNG!";
  // Each send has to follow its own read, and the close may come only after the third picture.
  std::vector<ScriptedSocketServer::Step> script;
  for (int i = 0; i < 3; ++i) {
    script.push_back(ScriptedSocketServer::Step::readRequest());
    script.push_back(ScriptedSocketServer::Step::send(picture));
  }
  script.push_back(ScriptedSocketServer::Step::close());
  ScriptedSocketServer server(script);
  std::string reply = "<Profiles><List>";
  for (int i = 0; i < 3; ++i) {
    reply += "<Profile><Id>" + std::to_string(i) + "</Id><ProfileImage>" + server.url("/a" + std::to_string(i) + ".png") +
             "</ProfileImage></Profile>";
  }
  auto profiles = client_.packageProfiles(reply + "</List></Profiles>");
  ASSERT_TRUE(profiles->list());
  ASSERT_EQ(profiles->list()->size(), 3u);
  for (const auto& profile : *profiles->list()) {
    ASSERT_TRUE(profile->profileImageData()) << profile->id();
    EXPECT_EQ(std::string(profile->profileImageData()->begin(), profile->profileImageData()->end()), "PNG!");
  }
  EXPECT_EQ(server.connectionsAccepted(), 1);
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(PhotoReplyPackagingTest, UploadResultAndVoteStatus) {
  // The media id lies above the 32-bit range, so the field has to stay 64 bits wide.
  auto response = client_.packageResponse(std::string(
      "<?xml version=\"1.0\"?><TweetPhotoResponse><MediaId>5000000001</MediaId><MediaUrl>http://h/x</MediaUrl>"
      "<Status>OK</Status><UserId>3</UserId></TweetPhotoResponse>"));
  EXPECT_EQ(response->mediaId(), 5000000001LL);
  EXPECT_EQ(response->mediaUrl(), "http://h/x");
  EXPECT_EQ(response->status(), "OK");
  EXPECT_EQ(response->userId(), 3);
  auto vote = client_.packageVoteStatus(std::string("<VoteStatus><PhotoId>1</PhotoId><Status>thumbsdown</Status></VoteStatus>"));
  EXPECT_EQ(vote->photoId(), 1);
  EXPECT_EQ(vote->status(), "thumbsdown");
}

}  // namespace
}  // namespace veltrin
