// The sign-in sheet against the stand-in service: the real request token and authorisation page, the
// callback through the application's URL handling, the access token and profile, the stored account; and
// the attempts that must leave the previous account in place.
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/shell/CustomLoginPopup.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "StandInShellTest.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "support/BoundedWait.h"
#include "support/controls/ScreenWindow.h"
#include "SignInTestSupport.h"

namespace veltrin::testing {
namespace {

// Stands where the accounts screen stands: owns the sheet, hears how it ends, and receives the callback.
class SheetOwner : public TwitterLoginPopupDelegate,
                   public TwitterLoginUiFeedback,
                   public VeltrinHDAppDelegate::SignInCallbackReceiver {
 public:
  void twitterLoginPopupDidCancel(TwitterLoginPopup&) override { ended = "cancelled"; }
  void twitterLoginPopupDidAuthorize(TwitterLoginPopup&) override { ended = "authorized"; }
  void tokenRequestDidSucceed(TwitterLoginPopup&) override { ++pagesOpened; }
  void authorizationRequestDidFail(TwitterLoginPopup&) override { ++failures; }
  void handleOAuthVerifier(const std::string& token, const std::string& verifier) override {
    if (sheet) sheet->authorizeOAuthVerifier(token, verifier);
  }
  std::shared_ptr<TwitterLoginPopup> sheet;
  std::string ended;
  int pagesOpened = 0;
  int failures = 0;
};

class SignInSheetTest : public StandInShellTest {
 protected:
  void TearDown() override {
    if (owner && owner->sheet) owner->sheet->viewWillDisappear(false);
    owner.reset();
    ShellTest::TearDown();
  }
  // Launches with `accounts` stored, the first active, and opens a sheet for `target`.
  // `custom`: the sheet as the accounts screen makes it, its page from its interface file.
  void openSheet(const std::vector<std::string>& accounts, const std::string& target = "", bool custom = false) {
    startSheet(accounts, target, [custom](std::shared_ptr<OAuth> client) -> std::shared_ptr<TwitterLoginPopup> {
      if (custom) return std::make_shared<CustomLoginPopup>(std::move(client));
      return std::make_shared<TwitterLoginPopup>(std::move(client));
    });
    ASSERT_TRUE(waitForPage(1));
  }
  using SheetMaker = std::function<std::shared_ptr<TwitterLoginPopup>(std::shared_ptr<OAuth>)>;
  void startSheet(const std::vector<std::string>& accounts, const std::string& target, const SheetMaker& make) {
    seedAccounts(accounts);
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    launch();
    OAConsumer consumer = ConsumerKeys::applicationConsumer();
    owner = std::make_shared<SheetOwner>();
    auto client = std::make_shared<OAuth>(consumer.key(), consumer.secret());
    owner->sheet = make(client);
    owner->sheet->setDelegate(owner);
    owner->sheet->setUiDelegate(owner);
    owner->sheet->setTargetUserName(target);
    delegate->setAccountViewControllerRef(owner);
    owner->sheet->view();
  }
  // For what another thread does, which wakes no run loop of ours: the main loop turns while it is watched.
  static bool turnUntil(const std::function<bool()>& done, double seconds) {
    return waitUntil([&] {
      platform::foundation::RunLoop::main().runOnce(0);
      return done();
    }, seconds);
  }
  bool waitForPage(int count) {
    return realTime.runUntil([&] { return owner->pagesOpened >= count; }, 30);
  }
  // Submits the page's form as the user would; the redirect's address, or the page's status.
  std::string submit(const std::string& name, const std::string& password, bool deny = false) {
    auto page = owner->sheet->webView()->request();
    EXPECT_TRUE(page.has_value());
    return standIn.authorize(owner->sheet->pendingRequestToken(), name, password, deny);
  }
  void callBack(const std::string& location) {
    auto url = platform::foundation::URL::parse(location);
    ASSERT_TRUE(url) << location;
    delegate->handleOpenURL(Application::shared(), *url);
  }
  std::shared_ptr<SheetOwner> owner;
};

// A sheet that notes the thread it ends on. As the request token's result reaches it, the person presses
// Cancel and the owner lets the sheet go, before the result has gone any further.
class LetGoSheet : public TwitterLoginPopup {
 public:
  struct Ending {
    std::mutex mutex;
    std::optional<std::thread::id> thread;
  };
  LetGoSheet(std::shared_ptr<OAuth> client, std::function<void()> letGo, std::shared_ptr<Ending> ending)
      : TwitterLoginPopup(std::move(client)), letGo_(std::move(letGo)), ending_(std::move(ending)) {}
  ~LetGoSheet() override {
    std::lock_guard lock(ending_->mutex);
    ending_->thread = std::this_thread::get_id();
  }
  void requestTwitterTokenDidSucceed(OAuth& client) override {
    // The owner's side runs on the main thread, whichever thread the result came on.
    platform::foundation::RunLoop::performOnMain(letGo_, true);
    TwitterLoginPopup::requestTwitterTokenDidSucceed(client);
  }

 private:
  std::function<void()> letGo_;
  std::shared_ptr<Ending> ending_;
};

// A screen and its views end on the main thread, also when the owner lets the sheet go while an exchange's
// result is on its way to it.
TEST_F(SignInSheetTest, ASheetLetGoAsItsResultArrivesEndsOnTheMainThread) {
  auto ending = std::make_shared<LetGoSheet::Ending>();
  auto letGo = [this] {
    if (!owner->sheet) return;
    EXPECT_TRUE(platform::ui::TestDriver::tap(*owner->sheet->navigationItem()->leftBarButtonItem()));
    owner->sheet.reset();
  };
  startSheet({"prev"}, "", [&](std::shared_ptr<OAuth> client) {
    return std::make_shared<LetGoSheet>(std::move(client), letGo, ending);
  });
  auto ended = [&] {
    std::lock_guard lock(ending->mutex);
    return ending->thread.has_value();
  };
  ASSERT_TRUE(turnUntil(ended, 30)) << "the sheet was never let go";
  std::lock_guard lock(ending->mutex);
  EXPECT_EQ(*ending->thread, std::this_thread::get_id()) << "the sheet ended on the exchange's thread";
  EXPECT_EQ(owner->ended, "cancelled");
}

TEST_F(SignInSheetTest, TheDemoAccountSignsInThroughThePage) {
  const auto& demo = service.demoAccounts().at(0);
  openSheet({"prev"});
  std::string page = owner->sheet->webView()->request()->url().absoluteString();
  EXPECT_EQ(page, owner->sheet->authorizationURL(owner->sheet->pendingRequestToken()));
  EXPECT_NE(page.find("/oauth/authorize?force_login=true&screen_name=&oauth_token="), std::string::npos) << page;

  std::string location = submit(demo.screenName, demo.password);
  ASSERT_EQ(location.rfind("veltrinHD://handleoauth?", 0), 0u) << location;
  callBack(location);
  ASSERT_TRUE(realTime.runUntil([&] { return !owner->ended.empty(); }, 30));
  EXPECT_EQ(owner->ended, "authorized");

  EXPECT_EQ(delegate->activeUsername(), demo.screenName);
  EXPECT_EQ(delegate->activePassword(), " ");
  EXPECT_EQ(delegate->myMentionString(), "@" + demo.screenName);
  ASSERT_EQ(delegate->accountsInfo().size(), 2u);
  EXPECT_EQ(delegate->savedAccount(), 1);
  EXPECT_EQ(defaults().integerForKey("next_cursor_" + demo.screenName), -1);
  std::string row = storedRow(demo.screenName);
  const OAuth& signIn = *owner->sheet->oAuth();
  EXPECT_EQ(row, "oauth_token=" + signIn.oauth_token() + "&oauth_token_secret=" + signIn.oauth_token_secret() +
                     "&oauth_verifier=" + owner->sheet->oauthVerifier() + "| |1");
  EXPECT_EQ(owner->sheet->oauthVerifier(), queryValue(location, "oauth_verifier"));
  EXPECT_EQ(delegate->recentDataBelongsTo(), demo.screenName);

  // The stored token signs the account's requests.
  TwitterClient::Result result;
  bool done = false;
  auto target = std::make_shared<int>(0);
  auto client = TwitterClient::create(std::weak_ptr<void>(target), [&](TwitterClient& c, TwitterClient::Result r) {
    EXPECT_FALSE(c.hasError());
    result = std::move(r);
    done = true;
  });
  client->getTimeline(0, {{"count", 5}});
  ASSERT_TRUE(realTime.runUntil([&] { return done; }, 30));
  EXPECT_TRUE(result && result->asArray());
}

TEST_F(SignInSheetTest, ForeignUsedOrLateCallbacksAreIgnored) {
  const auto& demo = service.demoAccounts().at(0);
  openSheet({"prev"});
  std::string location = submit(demo.screenName, demo.password);
  ASSERT_EQ(location.rfind("veltrinHD://handleoauth?", 0), 0u) << location;
  std::string token = queryValue(location, "oauth_token");
  std::string foreign = location;
  foreign.replace(foreign.find(token), token.size(), "someoneelse");
  callBack(foreign);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_FALSE(owner->sheet->pendingRequestToken().empty());

  // The sheet in its navigation bar, as the accounts screen shows it.
  ScreenWindow shown(std::make_shared<platform::ui::NavigationController>(owner->sheet));
  ASSERT_TRUE(ControlFinder::byTitle(shown.window(), "Cancel").tap());
  EXPECT_EQ(owner->ended, "cancelled");
  callBack(location);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(delegate->activeUsername(), "prev");
  EXPECT_EQ(storedRow(demo.screenName), "(none)");
}

TEST_F(SignInSheetTest, ARefusedExchangeBringsThePreviousAccountBackAndStartsOver) {
  openSheet({"prev"});
  auto previousUser = delegate->activeUser();
  std::string firstToken = owner->sheet->pendingRequestToken();
  // The right token with a verifier the service never issued.
  callBack("veltrinHD://handleoauth?oauth_token=" + URLEncodedString(firstToken) + "&oauth_verifier=forged");
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  ASSERT_TRUE(realTime.runUntil([&] { return owner->failures == 1; }, 30));
  EXPECT_EQ(delegate->activeUser(), previousUser);
  EXPECT_EQ(delegate->activeUsername(), "prev");
  EXPECT_EQ(delegate->myMentionString(), "@prev");
  EXPECT_TRUE(owner->sheet->navigationItem()->leftBarButtonItem()->isEnabled());
  EXPECT_TRUE(owner->ended.empty());

  realTime.advance(TwitterLoginPopup::kFailureNoticeSeconds);
  ASSERT_TRUE(waitForPage(2));
  EXPECT_NE(owner->sheet->pendingRequestToken(), firstToken);
  EXPECT_FALSE(owner->sheet->pendingRequestToken().empty());
}

TEST_F(SignInSheetTest, DenyingLeavesThePageAndNothingStored) {
  const auto& demo = service.demoAccounts().at(0);
  openSheet({"prev"}, demo.screenName);
  EXPECT_NE(owner->sheet->webView()->request()->url().absoluteString().find("screen_name=" + demo.screenName + "&"),
            std::string::npos);
  std::string location = submit(demo.screenName, demo.password, true);
  callBack(location);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_TRUE(owner->ended.empty());
  EXPECT_EQ(storedRow(demo.screenName), "(none)");
  EXPECT_EQ(delegate->activeUsername(), "prev");
}

TEST_F(SignInSheetTest, ThePageGivesRoomToTheKeyboardAndKeepsItsButtonThroughATurn) {
  using platform::ui::Device;
  openSheet({"ann"}, "", true);
  auto& sheet = *owner->sheet;
  ASSERT_NE(sheet.scrollView(), nullptr);
  ASSERT_NE(sheet.signInButton(), nullptr);
  EXPECT_NE(sheet.contentView(), nullptr);
  EXPECT_NE(sheet.signInBullet2(), nullptr);
  // The page the sheet loads is the one its file placed in the scroll view's content.
  EXPECT_EQ(sheet.webView()->superview(), sheet.contentView().get());
  EXPECT_EQ(sheet.contentView()->superview(), sheet.scrollView().get());
  for (int orientation : {Device::Portrait, Device::PortraitUpsideDown, Device::LandscapeLeft, Device::LandscapeRight})
    EXPECT_TRUE(sheet.shouldAutorotateToInterfaceOrientation(orientation));

  // A text input taking the focus brings the keyboard up; the page's scroll view ends above it.
  const double full = sheet.view()->frame().size.height;
  struct Case {
    int orientation;
    double keyboard;
  };
  for (const Case& c : {Case{Device::Portrait, platform::ui::Keyboard::kPortraitHeight},
                        Case{Device::LandscapeLeft, platform::ui::Keyboard::kLandscapeHeight}}) {
    SCOPED_TRACE(c.orientation);
    Device::current().setOrientation(c.orientation);
    auto field = std::make_shared<platform::ui::TextField>(platform::ui::Rect(0, 0, 100, 30));
    sheet.view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(sheet.scrollView()->frame().size.height, sheet.view()->frame().size.height - c.keyboard);
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(sheet.scrollView()->frame().size.height, sheet.view()->frame().size.height);
    field->removeFromSuperview();
  }
  Device::current().setOrientation(Device::Portrait);
  EXPECT_EQ(sheet.view()->frame().size.height, full);

  // Through a turn the button stays where it is and the page scrolls down to it.
  const platform::ui::Rect button = sheet.signInButton()->frame();
  sheet.willRotateToInterfaceOrientation(Device::LandscapeLeft, 0.4);
  EXPECT_EQ(sheet.signInButton()->frame(), button);
  sheet.didRotateFromInterfaceOrientation(Device::Portrait);
  EXPECT_EQ(sheet.scrollView()->contentSize().height, button.maxY() + TwitterLoginPopup::kSignInButtonMargin);

  // Once the sheet is cancelled the keyboard no longer moves its page.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*sheet.navigationItem()->leftBarButtonItem()));
  const double kept = sheet.scrollView()->frame().size.height;
  platform::ui::Keyboard::willShow();
  EXPECT_EQ(sheet.scrollView()->frame().size.height, kept);
}

}  // namespace
}  // namespace veltrin::testing
