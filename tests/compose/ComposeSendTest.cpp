// The send pipeline against the stand-in service: uploads one at a time through each host, the links
// appended, the post, reply or direct message read back from the service, failures and resends, and the
// long-text detour.
#include <gtest/gtest.h>

#include "Classes/compose/ComposeView.h"
#include "Classes/photokit/ImgLyClient.h"
#include "Classes/photokit/TweetPhotoClient.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/services/TwitVidClient.h"
#include "ComposeServiceTest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TestDriver.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;

// Fills 24 x 16 pixels of four bytes, 1536 in all, with a pattern shifted by the seed. Seed 1
// starts 1, 8, 15, 22 and wraps at 256, so photos with different small seeds differ in content.
Image photo(int seed) {
  std::vector<std::uint8_t> rgba(24 * 16 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return Image::fromRGBA(24, 16, rgba.data());
}

// Stands in for the screen that opened the composer. Its counter is the tests' sign that a send
// went through, so a test that sends more than once sets it back to 0 first; otherwise the next
// wait would end at once on the old count.
class Opener : public ComposeViewDelegate {
 public:
  int refreshed = 0;
  void refreshContent() override { ++refreshed; }
};

class ComposeSendTest : public ComposeServiceTest {
 protected:
  // Sets the delegate before the view loads and calls the appearance callbacks by hand, in the
  // order a screen would. The fixture keeps its own hold on the opener, so the delegate outlives
  // the composer's work. Returns the same composer, so a factory call can be wrapped directly.
  std::shared_ptr<ComposeView> open(std::shared_ptr<ComposeView> composer) {
    composer->setDelegate(opener);
    composer->view();
    composer->viewWillAppear(false);
    composer->viewDidAppear(false);
    return composer;
  }
  // Sends and runs until the composer closed (the opener refreshed) or a notice other than
  // "Processing" went up.
  bool sendAndSettle(ComposeView& composer) {
    // Remembers how many notices were already up, so that an error left from an earlier send does
    // not end this wait. The resend after a refused photo depends on it, as "YFROG Error" is then
    // still in the list.
    const std::size_t before = compose.notices.size();
    composer.sendTweet();
    return waitFor([&] {
      // True means settled, not sent: a refusal ends the wait with true as well. Callers tell the
      // two apart by the refreshed count.
      if (opener->refreshed > 0) return true;
      for (std::size_t i = before; i < compose.notices.size(); ++i) {
        // An error notice can go up while the composer is still winding down, so the wait goes on
        // until neither an upload nor a post is running. The buttons and the list can then be
        // checked in their final state.
        if (compose.notices[i] != "Processing") return !composer.uploading() && !composer.sending();
      }
      return false;
    });
  }
  // The newest status of the demo account, "text|in_reply_to|lat|lon".
  std::string lastStatus() {
    // The query answers with columns joined by bars and a newline after the row. A plain tweet
    // reads "hello|0||" and a placed reply "@someone hi|123|52.5|13.4", since ifnull turns missing
    // values into 0 or empty text.
    return query("select text, ifnull(in_reply_to_status_id,0), ifnull(lat,''), ifnull(lon,'') from statuses where user_id=" +
                 demo(0).userId + " order by id desc limit 1");
  }
  std::string lastNotice() const { return compose.notices.empty() ? "" : compose.notices.back(); }

  std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(ComposeSendTest, TwoPhotosGoOneAfterTheOtherThroughEachHostThenThePostHoldsBothLinks) {
  struct Case {
    int imageService;
    const char* linkPart;  // in each link
  } cases[] = {{0, "/yfrog/"}, {1, "twitpic"}, {2, "posterous"}, {3, "moby"}, {4, "twitgoo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imageService);
    opener->refreshed = 0;
    // The setting is in place before the composer is opened, and the shell object is shared by all
    // rounds, so each round sets its host and photos anew.
    compose.imageHost = c.imageService;
    compose.attachedImages() = {photo(1), photo(2)};
    // The host's number makes the text differ in each round. The service refuses a repeated text
    // as a duplicate, so one fixed text would fail from the second round on.
    auto composer = open(ComposeView::initWithText("two photos " + std::to_string(c.imageService)));
    ASSERT_EQ(composer->numberOfAttachments()->text(), "2");
    std::vector<std::string> counts;
    composer->sendTweet();
    ASSERT_TRUE(waitFor([&] {
      // Notes the attachment label whenever it changes between two looks. A value that comes and
      // goes between looks can be missed, so just the first and the last entry are checked.
      if (counts.empty() || counts.back() != composer->numberOfAttachments()->text()) {
        counts.push_back(composer->numberOfAttachments()->text());
      }
      return opener->refreshed > 0;
    })) << lastNotice();
    EXPECT_EQ(counts.front(), "2");
    EXPECT_EQ(counts.back(), "0");
    const std::string posted = lastStatus();
    // rfind with position 0 looks at the start alone, so this is a "starts with" test: the typed
    // text, one blank, then the first link.
    EXPECT_EQ(posted.rfind("two photos " + std::to_string(c.imageService) + " http", 0), 0u) << posted;
    std::size_t first = posted.find(c.linkPart);
    ASSERT_NE(first, std::string::npos) << posted;
    // Searching from one past the first hit demands a second occurrence, so a single link is not
    // enough.
    EXPECT_NE(posted.find(c.linkPart, first + 1), std::string::npos) << posted;
    EXPECT_TRUE(compose.attachedImages().empty());
    EXPECT_FALSE(compose.composeActive);
  }
}

TEST_F(ComposeSendTest, APhotoAndAVideoGoThroughEachVideoHostBeforeThePost) {
  // One file serves all four rounds, as the hosts just read it. The movie list is filled again in
  // each round.
  const std::string movie = writeFile(home_.path(), "clip.mov", videoBytes(4096));
  struct Case {
    int videoService;
    const char* videoPart;
  } cases[] = {{0, "/yfrog/"}, {1, "posterous"}, {2, "twitvid"}, {3, "moby"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videoService);
    opener->refreshed = 0;
    // The photo goes to the twitpic host in all rounds while the video host changes, so the two
    // links can be told apart even when the video goes to a host that also takes photos.
    compose.imageHost = 1;
    compose.videoHost = c.videoService;
    compose.attachedImages() = {photo(3)};
    compose.attachedMovies() = {*platform::foundation::URL::parse("file://" + movie)};
    auto composer = open(ComposeView::initWithText("clip " + std::to_string(c.videoService)));
    ASSERT_TRUE(sendAndSettle(*composer)) << lastNotice();
    ASSERT_EQ(opener->refreshed, 1) << lastNotice();
    const std::string posted = lastStatus();
    std::size_t picture = posted.find("twitpic");
    // Searched from the end, so the last link with this part counts as the video's. The comparison
    // below then demands that the photo's link stands before it.
    std::size_t video = posted.rfind(c.videoPart);
    ASSERT_NE(picture, std::string::npos) << posted;
    ASSERT_NE(video, std::string::npos) << posted;
    EXPECT_LT(picture, video) << posted;
  }
}

TEST_F(ComposeSendTest, ARefusedPhotoStopsWithItsTitleAndTheNextSendGoesOn) {
  compose.imageHost = 0;
  // The empty image in the middle is the one the host refuses. The first photo goes through, so
  // two stay in the list, the refused one and photo 5, and the text already holds one link.
  compose.attachedImages() = {photo(4), Image(), photo(5)};
  auto composer = open(ComposeView::initWithText("three photos"));
  ASSERT_TRUE(sendAndSettle(*composer));
  EXPECT_EQ(opener->refreshed, 0);
  EXPECT_EQ(lastNotice(), "YFROG Error");
  EXPECT_EQ(compose.attachedImages().size(), 2u);
  EXPECT_NE(composer->TweetText()->text().find("/yfrog/"), std::string::npos);
  EXPECT_TRUE(composer->sendButton()->isEnabled());
  EXPECT_TRUE(composer->blackWindow()->isHidden());
  // The error notice takes itself down after this time. Nothing but the clock moves here, so the
  // send does not start again on its own.
  clock_.advance(ComposeView::kErrorSeconds);
  clock_.runUntil([] { return false; }, 0);
  EXPECT_FALSE(compose.noticeUp);

  // The refused image now stands at the front, because the first photo left the list when its link
  // arrived. Replacing it lets the same composer go on from where it stopped.
  compose.attachedImages().front() = photo(6);
  ASSERT_TRUE(sendAndSettle(*composer)) << lastNotice();
  ASSERT_EQ(opener->refreshed, 1) << lastNotice();
  const std::string posted = lastStatus();
  std::size_t links = 0;
  for (std::size_t at = posted.find("/yfrog/"); at != std::string::npos; at = posted.find("/yfrog/", at + 1)) ++links;
  // One link from the first send and two from the second. A fourth would mean that the first photo
  // had been uploaded twice.
  EXPECT_EQ(links, 3u) << posted;
}

// The two photo hosts no setting picks answer the composer through the photo kit's own clients: a refusal
// shows its title like any host's, a stored photo's link goes into the text and takes the photo off the list.
TEST_F(ComposeSendTest, ThePhotoKitsUploadClientsReportToTheComposer) {
  compose.imageHost = -1;  // no host picked: nothing uploads on its own
  compose.attachedImages() = {photo(1), photo(2)};
  auto composer = open(ComposeView::initWithText("two photos"));
  auto refused = TweetPhotoClient::create(composer, 0);
  // The wrong password makes the service answer 401, and that code ends up in the title. The photo
  // list must stay at two, since nothing was stored.
  refused->upload(photo(1), demo(0).screenName, "wrong password", "not sent");
  ASSERT_TRUE(waitFor([&] { return !compose.notices.empty(); }));
  EXPECT_EQ(lastNotice(), "TweetPhoto Error: 401");
  EXPECT_TRUE(composer->sendButton()->isEnabled());
  EXPECT_EQ(compose.attachedImages().size(), 2u);

  auto stored = ImgLyClient::create(composer, 0);
  // The callback is called directly with a made-up link and no upload runs. The client is just the
  // sender the composer is told about, so this checks the composer's side alone.
  composer->ImgLyClientDidPost(*stored, "http://img.ly/abc");
  EXPECT_EQ(composer->TweetText()->text(), "two photos http://img.ly/abc");
  EXPECT_EQ(compose.attachedImages().size(), 1u);
  EXPECT_EQ(composer->numberOfAttachments()->text(), "1");
}

TEST_F(ComposeSendTest, AReplyWithAPlaceCarriesTheStatusAndTheCoordinates) {
  // Takes the newest status by somebody other than the demo account as the one to answer. The
  // result ends in a newline, at which stoull stops reading.
  const std::string target = query("select id from statuses where user_id<>" + demo(0).userId + " order by id desc limit 1");
  const std::uint64_t targetId = std::stoull(target);
  auto composer = open(ComposeView::initWithReplyStatusSingleUser({"someone", "hi", targetId}));
  composer->TweetText()->insertText("placed reply");
  // Sets the coordinates directly, so the test needs no location feed. They are strings and must
  // reach the service unchanged.
  composer->setPlace("52.5", "13.4");
  ASSERT_TRUE(sendAndSettle(*composer)) << lastNotice();
  ASSERT_EQ(opener->refreshed, 1) << lastNotice();
  // The composer has put "@someone " in front by itself. The inserted words follow it, and the id,
  // latitude and longitude fill the other three columns.
  EXPECT_EQ(lastStatus(), "@someone placed reply|" + std::to_string(targetId) + "|52.5|13.4\n");
}

TEST_F(ComposeSendTest, ADirectMessageReachesItsRecipient) {
  // Picks a user who follows the demo account, so that the message has a recipient who is linked
  // to the sender.
  const std::string follower = query("select screen_name from users join follows on follower_id=users.id where followee_id=" +
                                     demo(0).userId + " limit 1");
  ASSERT_FALSE(follower.empty());
  const std::string name = follower.substr(0, follower.find('\n'));
  auto composer = open(ComposeView::initWithDMandText(name));
  composer->TweetText()->insertText("a private word");
  ASSERT_TRUE(sendAndSettle(*composer)) << lastNotice();
  ASSERT_EQ(opener->refreshed, 1) << lastNotice();
  EXPECT_EQ(query("select text from messages where sender_id=" + demo(0).userId + " order by id desc limit 1"),
            "a private word\n");
}

TEST_F(ComposeSendTest, ServiceRefusalsShowTheirDetailAndKeepTheText) {
  auto first = open(ComposeView::initWithText("said once, said twice"));
  ASSERT_TRUE(sendAndSettle(*first));
  ASSERT_EQ(opener->refreshed, 1);
  opener->refreshed = 0;
  // The second composer must start with nothing attached, so that the repeated text alone decides
  // the outcome.
  compose.attachedImages().clear();
  auto again = open(ComposeView::initWithText("said once, said twice"));
  ASSERT_TRUE(sendAndSettle(*again));
  EXPECT_EQ(opener->refreshed, 0);
  // The notice has to carry the service's own wording, not just a general title. The text and the
  // send button are left ready for another try.
  EXPECT_NE(lastNotice().find("duplicate"), std::string::npos) << lastNotice();
  EXPECT_EQ(again->TweetText()->text(), "said once, said twice");
  EXPECT_TRUE(again->sendButton()->isEnabled());
  EXPECT_FALSE(again->sending());
}

TEST_F(ComposeSendTest, EmptyTextWithNothingAttachedIsNotSent) {
  auto composer = open(ComposeView::initWithDelegate({}));
  composer->sendTweet();
  // Checked without running the clock: the refusal comes inside sendTweet itself, before anything
  // is sent.
  EXPECT_EQ(lastNotice(), "Empty Tweet");
  EXPECT_FALSE(composer->sending());
  clock_.advance(ComposeView::kErrorSeconds);
  clock_.runUntil([] { return false; }, 0);
  EXPECT_FALSE(compose.noticeUp);
}

TEST_F(ComposeSendTest, OverLongTweetsAndRepliesGoThroughTheLongTextService) {
  const std::string target = query("select id from statuses where user_id<>" + demo(0).userId + " order by id desc limit 1");
  const std::uint64_t targetId = std::stoull(target);
  struct Case {
    const char* name;
    // A function rather than a ready composer, so each one is built inside the loop after the
    // round before it has ended.
    std::function<std::shared_ptr<ComposeView>()> make;
    std::uint64_t inReplyTo;
  } cases[] = {
      {"tweet", [] { return ComposeView::initWithDelegate({}); }, 0},
      {"reply", [&] { return ComposeView::initWithReplyStatusSingleUser({"someone", "hi", targetId}); }, targetId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opener->refreshed = 0;
    auto composer = open(c.make());
    // "long tweet " and "long reply " are 11 characters each, so with 200 more the text has 211,
    // well over the 140 that fit.
    const std::string longText = std::string("long ") + c.name + " " + std::string(200, 'x');
    composer->TweetText()->setText(longText);
    // Setting the text from code is not typing, so the change is reported by hand for the composer
    // to see the new length.
    composer->textViewDidChange(*composer->TweetText());
    composer->sendTweet();
    ASSERT_TRUE(composer->actionSheet() && composer->actionSheet()->isVisible());
    EXPECT_EQ(composer->actionSheet()->title(), "Message longer than 140 characters!");
    // Button 0 is the one that goes on through the long-text service. Until that is done the close
    // button must stay off.
    composer->actionSheet()->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(composer->closeButton()->isEnabled());
    // Ends on success or on a notice other than "Processing", so a refusal fails at the next check
    // with its title instead of running into the time limit.
    ASSERT_TRUE(waitFor([&] { return opener->refreshed > 0 || (!compose.notices.empty() && lastNotice() != "Processing"); }))
        << lastNotice();
    ASSERT_EQ(opener->refreshed, 1) << lastNotice();
    const std::string posted = lastStatus();
    const std::size_t link = posted.find("/tl/");
    ASSERT_NE(link, std::string::npos) << posted;
    // The bars on both sides make the whole column match: "|0|" for the tweet, the target's id for
    // the reply. The long-text detour must not lose what is being answered.
    EXPECT_NE(posted.find("|" + std::to_string(c.inReplyTo) + "|"), std::string::npos) << posted;
    // The short form's link shows the whole text.
    std::string id = posted.substr(link + 4, posted.find_first_of(" |", link + 4) - link - 4);
    // The id runs from behind the four characters "/tl/" to the next blank or bar. The service's
    // copy must match the full text, plus the newline that ends a query row.
    EXPECT_EQ(query("select text from long_texts where id='" + id + "'"), longText + "\n");
  }
}

TEST_F(ComposeSendTest, AnOverLongDirectMessageGoesThroughTheLongTextServiceToTheSameRecipient) {
  const std::string follower = query("select users.id, screen_name from users join follows on follower_id=users.id "
                                     "where followee_id=" + demo(0).userId + " limit 1");
  ASSERT_FALSE(follower.empty());
  const std::string recipientId = follower.substr(0, follower.find('|'));
  // Cuts the name out of "id|name" and the newline. For "12|ann" the bar is at 2 and the newline
  // at 6, so the length is 6 - 2 - 1 = 3.
  const std::string name = follower.substr(follower.find('|') + 1, follower.find('\n') - follower.find('|') - 1);
  auto composer = open(ComposeView::initWithDMandText(name));
  ScreenWindow shown(composer);
  const std::string longText = "a private word that runs on and on, " + std::string(150, 'z') + " to the end";
  // Typed through the driver, so the composer learns of the change the way it would from a user.
  // The text has 36 + 150 + 11 = 197 characters.
  ASSERT_TRUE(platform::ui::TestDriver::type(*composer->TweetText(), longText));
  const std::string before = query("select count(*) from messages");

  ASSERT_TRUE(shown.tap(ControlFinder::Query::title("Send")));
  auto sheet = platform::ui::ControllerTestDriver::visibleSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "Message longer than 140 characters!");
  // While the sheet waits for an answer no message may have gone out, neither whole nor cut short.
  EXPECT_EQ(query("select count(*) from messages"), before);
  ASSERT_TRUE(platform::ui::ControllerTestDriver::answerSheet("Post to TwitLonger"));
  ASSERT_TRUE(waitFor([&] { return opener->refreshed > 0 || (!compose.notices.empty() && lastNotice() != "Processing"); }))
      << lastNotice();
  ASSERT_EQ(opener->refreshed, 1) << lastNotice();

  // The short form went to the same recipient, and its link holds the whole text.
  const std::string sent = query("select recipient_id, text from messages where sender_id=" + demo(0).userId +
                                 " order by id desc limit 1");
  ASSERT_EQ(sent.substr(0, sent.find('|')), recipientId) << sent;
  // Drops the bar in front and the newline at the end. In "12|hello" plus newline, 9 bytes long,
  // that leaves 9 - 2 - 2 = 5 characters.
  const std::string text = sent.substr(sent.find('|') + 1, sent.size() - sent.find('|') - 2);
  EXPECT_EQ(text.rfind("a private word that runs on and on,", 0), 0u) << text;
  EXPECT_LE(text.size(), 140u) << text;
  const std::size_t link = text.find("/tl/");
  ASSERT_NE(link, std::string::npos) << text;
  // The link closes the short form, so all that follows "/tl/" is the id and no end has to be
  // searched for.
  EXPECT_EQ(query("select text from long_texts where id='" + text.substr(link + 4) + "'"), longText + "\n");
}

TEST_F(ComposeSendTest, ALongTextReplyWithoutContentReturnsToEditing) {
  auto composer = open(ComposeView::initWithDelegate({}));
  composer->TweetText()->setText(std::string(150, 'z'));
  composer->textViewDidChange(*composer->TweetText());
  composer->sendTweet();
  composer->actionSheet()->dismissWithClickedButtonIndex(0, false);
  ASSERT_TRUE(composer->forTwitLonger());
  // Three ways to get no usable answer: well-formed XML without the expected content, text that is
  // not XML, and no reply at all. All of them must unlock the buttons and uncover the view, or the
  // user could neither resend nor close.
  for (const std::optional<std::string>& reply :
       {std::optional<std::string>("<twitlonger><post><id>7</id></post></twitlonger>"),
        std::optional<std::string>("not xml at all <"), std::optional<std::string>()}) {
    // The reply reaches the composer as the client would hand it over.
    auto client = TwitLongerClient::create(std::weak_ptr<MediaClientDelegate>(), nullptr);
    composer->didPostToTwitLonger(*client, reply);
    EXPECT_EQ(lastNotice(), "TwitLonger Error");
    EXPECT_FALSE(composer->forTwitLonger());
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    EXPECT_TRUE(composer->closeButton()->isEnabled());
    EXPECT_TRUE(composer->blackWindow()->isHidden());
    compose.hideNotification(*composer->view());
  }
}

TEST_F(ComposeSendTest, ClosingStopsEveryClientSoNothingReportsLater) {
  compose.attachedImages() = {photo(7)};
  auto composer = open(ComposeView::initWithText("closed before the upload ended"));
  const std::string before = query("select count(*) from uploads");
  composer->sendTweet();
  // No event has run since sendTweet, so the upload is still open and closing meets it halfway.
  ASSERT_TRUE(composer->uploading());
  composer->dismissModal();
  // The upload stops with the call to close, before the sheet is answered. Waiting for the answer
  // would let a link arrive in the meantime.
  EXPECT_FALSE(composer->uploading());
  ASSERT_TRUE(composer->actionSheet() && composer->actionSheet()->isVisible());
  composer->actionSheet()->dismissWithClickedButtonIndex(1, false);  // "Don't Save"
  EXPECT_TRUE(compose.attachedImages().empty());
  // The condition does not hold, so the loop runs for the whole half second and gives a late reply
  // the chance to show itself. An added link or a refresh of the opener would then be seen.
  clock_.runUntil([] { return false; }, 0.5);
  EXPECT_EQ(opener->refreshed, 0);
  EXPECT_EQ(composer->TweetText()->text(), "closed before the upload ended");
}

// Nothing in the program starts the link-first flow; driven here, each video's link comes first, the
// post follows and the files go to the shell with their upload targets.
TEST_F(ComposeSendTest, LinkFirstVideosAppendTheirLinksPostAndLeaveTheUploadsToTheShell) {
  const std::string movie = writeFile(home_.path(), "first.mov", videoBytes(2048));
  const auto url = *platform::foundation::URL::parse("file://" + movie);
  // The same file is listed twice on purpose: each entry needs its own link and its own upload
  // target.
  compose.attachedMovies() = {url, url};
  auto composer = open(ComposeView::initWithText("two clips first"));
  composer->getVideoLinks();
  ASSERT_TRUE(waitFor([&] { return opener->refreshed > 0; })) << lastNotice();
  ASSERT_EQ(compose.handedTargets.size(), 2u);
  EXPECT_EQ(compose.handedMovies.size(), 2u);
  for (const auto& target : compose.handedTargets) EXPECT_FALSE(target.empty());
  const std::string posted = lastStatus();
  EXPECT_EQ(posted.rfind("two clips first http", 0), 0u) << posted;
  // The inner search finds the first link and the outer one starts just behind it, so the check
  // fails with a single link.
  EXPECT_NE(posted.find(" http", posted.find(" http") + 1), std::string::npos) << "both links: " << posted;

  // The media-id form: the id as the target, the host's link prefix before it, blanks trimmed.
  opener->refreshed = 0;
  compose.handedTargets.clear();
  compose.attachedMovies() = {url};
  auto second = open(ComposeView::initWithText("one clip by id"));
  auto client = TwitVidClient::create(std::weak_ptr<MediaClientDelegate>(), {});
  second->didGetTVLink(*client, std::string("<rsp><media_id>\n  AB12 \n</media_id></rsp>"));
  // Checked before the loop runs again: the hand-over to the shell happens within the callback,
  // and the post follows later.
  EXPECT_EQ(compose.handedTargets, std::vector<std::string>{"AB12"});
  ASSERT_TRUE(waitFor([&] { return opener->refreshed > 0; })) << lastNotice();
  const std::string byId = lastStatus();
  EXPECT_EQ(byId.rfind("one clip by id http", 0), 0u) << byId;
  // The bar ends the text column, so the link must close the tweet with the bare id, without the
  // blanks and newlines around it in the reply.
  EXPECT_NE(byId.find("/AB12|"), std::string::npos) << byId;

  // A reply that names no video stops the send with the host's title; nothing is handed over.
  compose.handedTargets.clear();
  auto third = open(ComposeView::initWithText("no link"));
  third->didGetLink(*client, std::string("<rsp stat=\"fail\"/>"));
  EXPECT_EQ(lastNotice(), "TwitVid Error");
  EXPECT_TRUE(compose.handedTargets.empty());
  EXPECT_EQ(third->TweetText()->text(), "no link");
}

}  // namespace
}  // namespace veltrin::testing
