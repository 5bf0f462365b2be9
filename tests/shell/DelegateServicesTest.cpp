// The jobs the delegate runs for other screens, against the stand-in service: deleting a conversation
// (only what the service confirmed leaves the lists), the one-time follow prompt, and video uploads.
#include <ctime>

#include "Classes/shell/XAuthSignIn.h"
#include "ShellTestSupport.h"
#include "platform/ui/AlertView.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;

// Runs the delegate's jobs against a service that is started afresh for each test. SetUp starts
// that service and points the program's address at it, and launchSignedIn gets a token from it and
// stores the account before the launch. The tests then call the delegate, run the virtual clock
// until a callback or isBusy() reports the answer, and compare the delegate's lists, notices and
// stored settings with what the service confirmed. fetchMessages asks through a client of its own,
// so it shows the service's state and not the delegate's. The tests on plain ShellTest at the end
// sign nobody in and use recorders or local objects instead.
class ServiceShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string error;
    // A failed start leaves SetUp here, so the address is redirected only to a service that is
    // running.
    ASSERT_TRUE(service.start(&error)) << error;
    address.pointAt(service);
  }
  void TearDown() override {
    ShellTest::TearDown();
    address.restore();
  }
  // Signs the demo account in, stores it as a sign-in would and launches with it active.
  void launchSignedIn() {
    const auto& demo = service.demoAccounts().at(0);
    XAuthSignIn::Outcome outcome = XAuthSignIn::exchange(demo.screenName, demo.password, 30);
    ASSERT_TRUE(outcome.succeeded()) << outcome.errorMessage << " " << outcome.errorDetail;
    {
      // The inner block ends the handler's life before launch() reads the stored account.
      DBHandlerUpdate handler;
      // Answers each avatar request with no picture, so saving the account does not depend on an
      // image download.
      handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
      handler.saveAccount(serviceUser(demo.screenName, 7), "", 1);
      handler.updateAccountTokenInfo(outcome.tokenText, demo.screenName);
      handler.updateOauthStatus(demo.screenName);
    }
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    // Mode 6 keeps the refresh timer off, so no timed refresh changes the lists while a test runs
    // the clock.
    defaults().setInteger(6, SettingsKeys::refreshMode);
    launch();
    ASSERT_EQ(delegate->activeUsername(), demo.screenName);
  }
  // The demo account's messages as the service lists them.
  Array fetchMessages(int kind) {
    // Kind 2 gives the received messages and kind 3 the sent ones. A timeout is recorded as a
    // failure but does not stop the test, and a missing or non-array answer comes back as an empty
    // Array, so callers check the size before they index.
    TwitterClient::Result result;
    bool done = false;
    // The client gets only a weak reference to this object, so the local must stay alive until the
    // wait below is over.
    auto target = std::make_shared<int>(0);
    auto client = TwitterClient::create(std::weak_ptr<void>(target), [&](TwitterClient&, TwitterClient::Result r) {
      result = std::move(r);
      done = true;
    });
    client->getTimeline(kind, {{"count", 5}});
    EXPECT_TRUE(clock.runUntil([&] { return done; }, 30));
    return result && result->asArray() ? *result->asArray() : Array();
  }

  // Virtual time that starts at the real time: the service checks OAuth time stamps.
  VirtualClock realTime{static_cast<double>(std::time(nullptr))};
  ServiceFixture service;
  StandInAddress address;
};

TEST_F(ServiceShellTest, AConversationLeavesOnlyWhatTheServiceDeleted) {
  launchSignedIn();
  Array received = fetchMessages(2);
  Array sent = fetchMessages(3);
  ASSERT_GE(received.size(), 2u);
  ASSERT_GE(sent.size(), 1u);
  // These are references to the delegate's own lists, so the checks after the deletion see its
  // changes directly. The flags run parallel to the inbox: entry i belongs to message i.
  auto& inbox = delegate->activeAccountDMs();
  auto& outbox = delegate->activeAccountDMsSent();
  auto& flags = delegate->DMsReadOrNot();
  inbox.clear();
  outbox.clear();
  flags.clear();
  // Two received (one the service does not know), one sent, and messages without a usable ID.
  Value unknown = serviceMessage(Value("99999999999"), "never existed");
  inbox = {received[0], unknown, received[1]};
  // The message that stays is in the middle and has the only 0. Removing entries 0 and 2 leaves
  // {0}; cutting the flags to length without matching positions would leave {1}.
  flags = {1, 0, 1};
  outbox = {sent[0]};
  std::uint64_t first = *VeltrinHDAppDelegate::messageID(received[0]);
  std::uint64_t second = *VeltrinHDAppDelegate::messageID(received[1]);
  std::uint64_t mine = *VeltrinHDAppDelegate::messageID(sent[0]);
  // Of these eight messages four have a plain decimal ID, and the service knows three of them. A
  // parser that guessed the base would read "0x1F" as 31 and "017" as 15 and ask for messages
  // nobody chose.
  MessageList conversation = {received[0], unknown, received[1], sent[0], serviceMessage(Value("0x1F"), "hex"),
                              serviceMessage(Value("017"), "octal"), serviceMessage(Value("abc"), "letters"),
                              Value(Dictionary{{"text", "no id"}})};

  // Empty until the callback runs, which keeps "no answer yet" apart from "answered, nothing
  // deleted".
  std::optional<std::vector<std::uint64_t>> deleted;
  ASSERT_TRUE(delegate->deleteConversation(conversation, [&](const std::vector<std::uint64_t>& ids) { deleted = ids; }));
  // Nothing leaves before the service answered, and a second batch waits for the first.
  EXPECT_EQ(inbox.size(), 3u);
  EXPECT_TRUE(delegate->isBusy());
  EXPECT_FALSE(delegate->deleteConversation({received[0]}));
  ASSERT_TRUE(clock.runUntil([&] { return deleted.has_value(); }, 30));
  EXPECT_FALSE(delegate->isBusy());

  std::vector<std::uint64_t> ids = *deleted;
  // Both lists are sorted because the order in which the deletions are confirmed is not part of
  // the check.
  std::sort(ids.begin(), ids.end());
  std::vector<std::uint64_t> expected = {first, second, mine};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0]["id_str"].stringValue(), "99999999999");
  EXPECT_EQ(flags, (std::vector<int>{0}));
  EXPECT_TRUE(outbox.empty());
  // The refusal is shown, and closes itself.
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  clock.advance(1.0);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  // The service no longer lists them.
  for (const Value& message : fetchMessages(2)) EXPECT_NE(VeltrinHDAppDelegate::messageID(message), first);
}

// A refusal that arrives while the selected screen's own notice is up is dropped, and its timer leaves
// that notice up: it takes down only what it showed.
TEST_F(ServiceShellTest, ARefusalWhoseNoticeWasDroppedClosesNothing) {
  launchSignedIn();
  platform::ui::View* host = delegate->selectedTabView();
  ASSERT_NE(host, nullptr);
  // This notice must be up before the deletion starts, so that the refusal finds the place taken.
  VeltrinHDAppDelegate::showNotification("Loading", host);
  std::optional<std::vector<std::uint64_t>> deleted;
  ASSERT_TRUE(delegate->deleteConversation({serviceMessage(Value("99999999999"), "never existed")},
                                           [&](const std::vector<std::uint64_t>& ids) { deleted = ids; }));
  ASSERT_TRUE(clock.runUntil([&] { return deleted.has_value(); }, 30));
  // The callback still runs when every deletion was refused; it then brings an empty list.
  EXPECT_TRUE(deleted->empty());
  // Longer than the 1.0 after which the test above finds a refusal's notice gone, so a timer that
  // closed the wrong notice would have fired by now.
  clock.advance(1.5);
  auto panel = host->viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->alpha(), 1) << "the dropped refusal's timer took the screen's notice down";
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::hideNotification(host);
}

TEST_F(ServiceShellTest, TheFollowPromptShowsOncePerAccountAndFollows) {
  launchSignedIn();
  delegate->followVeltrin();
  auto alert = ControllerTestDriver::visibleAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "Follow @Veltrin");
  EXPECT_EQ(alert->message(),
            "For the latest updates and news on Veltrin, please follow @Veltrin on Twitter. Thank you");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Follow"}));
  ASSERT_TRUE(ControllerTestDriver::answerAlert("Follow"));
  EXPECT_TRUE(delegate->isBusy());
  ASSERT_TRUE(clock.runUntil([&] { return !delegate->isBusy(); }, 30));
  // The account's name is part of the key, so the mark silences the prompt for this account alone.
  EXPECT_EQ(defaults().integerForKey("didCheckFollow" + *delegate->activeUsername()), 1);

  // Following again is refused by the service: the account follows it now.
  TwitterClient::Result result;
  bool done = false;
  bool refused = false;
  auto target = std::make_shared<int>(0);
  // A separate client asks, so the refusal proves that the follow reached the service and was not
  // merely noted by the delegate.
  auto client = TwitterClient::create(std::weak_ptr<void>(target), [&](TwitterClient& c, TwitterClient::Result) {
    refused = c.hasError();
    done = true;
  });
  client->friendship("veltrin", true);
  ASSERT_TRUE(clock.runUntil([&] { return done; }, 30));
  EXPECT_TRUE(refused);

  delegate->followVeltrin();
  EXPECT_EQ(ControllerTestDriver::visibleAlert(), nullptr);
}

// Records each upload and holds its answer back until the test calls answer(), which lets a test
// look at the state between the two. The test must set `uploads` before the first upload and keep
// that vector alive; an answer whose delegate is gone does nothing.
struct RecordingVideoClient : VideoUploadPort {
  std::weak_ptr<VideoUploadPortDelegate> delegate;
  std::vector<std::string>* uploads = nullptr;
  void uploadVideoData(const platform::foundation::Data& video, const std::string& link,
                       const std::string& message) override {
    uploads->push_back(std::to_string(video.size()) + " " + link + " " + message);
  }
  void answer() {
    if (auto d = delegate.lock()) d->videoDidUpload(*this);
  }
};

TEST_F(ShellTest, TheActivityIndicatorFollowsTheUploadsInFlight) {
  launch();
  std::vector<std::string> uploads;
  std::vector<std::shared_ptr<RecordingVideoClient>> clients;
  // Keeps every client the delegate asks for, in order, so clients[0] and clients[1] stand for the
  // first and second upload.
  ShellScreens::current().realTwitVidClient = [&](std::weak_ptr<VideoUploadPortDelegate> d) {
    auto client = std::make_shared<RecordingVideoClient>();
    client->delegate = std::move(d);
    client->uploads = &uploads;
    clients.push_back(client);
    return client;
  };
  // Videos and links are paired by position. With three videos and two links the third video has
  // no partner and is not uploaded.
  delegate->uploadTVVideoData({platform::foundation::Data(3), platform::foundation::Data(4), platform::foundation::Data(5)},
                              {"http://v/1", "http://v/2"}, "my clip");
  EXPECT_EQ(uploads, (std::vector<std::string>{"3 http://v/1 my clip", "4 http://v/2 my clip"}));
  EXPECT_TRUE(Application::shared().isNetworkActivityIndicatorVisible());
  // Two uploads are in flight and this leaves one. If the repeated answer below were counted too,
  // the number would reach zero and the indicator would go off while clients[1] is still waiting.
  clients[0]->answer();
  EXPECT_TRUE(Application::shared().isNetworkActivityIndicatorVisible());
  clients[0]->answer();  // a second answer of one upload counts once
  EXPECT_TRUE(Application::shared().isNetworkActivityIndicatorVisible());
  clients[1]->answer();
  EXPECT_FALSE(Application::shared().isNetworkActivityIndicatorVisible());

  // Without a video host built, the uploads fail on the next turn and the indicator goes off.
  delegate->uploadVideoData({platform::foundation::Data(1)}, {"http://v/3"});
  EXPECT_TRUE(Application::shared().isNetworkActivityIndicatorVisible());
  // Advancing by zero runs the work already due without moving the time, which is enough for the
  // failure to arrive.
  clock.advance(0);
  EXPECT_FALSE(Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(ShellTest, FormsAndUnbuiltScreensOpenAsTitledPlaceholders) {
  launch();
  struct Case {
    std::function<void()> open;
    const char* title;
  };
  const Case cases[] = {{[&] { delegate->showInstaPaper(); }, "InstaPaperViewController"},
                        {[&] { delegate->showReadLater(); }, "ReadItLaterViewController"},
                        {[&] { delegate->showBitLyView(); }, "BitLyApiKeyViewController"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Closes the form of the case before, so that the checks below see the one this case opens.
    if (tabs().modalViewController()) tabs().dismissModalViewControllerAnimated(false);
    c.open();
    ASSERT_NE(presented(), nullptr);
    EXPECT_EQ(presented()->title(), c.title);
    EXPECT_EQ(tabs().modalViewController()->modalPresentationStyle(), platform::ui::ViewController::FormSheet);
  }
}

TEST_F(ShellTest, AMemoryWarningDropsOnlyImagesNothingElseHolds) {
  launch();
  // The test keeps its own pointer to this image, while the one stored next is held by the store
  // alone; that difference decides which entry survives the warning.
  auto kept = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(2, 2));
  delegate->imageStore()["http://a"] = kept;
  delegate->imageStore()["http://b"] = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(2, 2));
  delegate->didReceiveMemoryWarning();
  EXPECT_EQ(delegate->imageStore().size(), 1u);
  EXPECT_EQ(delegate->imageStore().count("http://a"), 1u);
}

}  // namespace
}  // namespace veltrin::testing
