// Where tapped links, names and tags go, the read-later sheet and its saves, and the sign-in callback.
#include "ShellTestSupport.h"
#include "Classes/store/PhotoHosts.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::ViewController;

// Gives each test two seeded accounts and settings written before launch(). Each test launches the
// program itself, so it can add logins of its own first.
class LinkRoutingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The notice is reached through static functions rather than the fixture's own delegate, so it
    // is put away before a test reads it.
    VeltrinHDAppDelegate::hideNotification(nullptr);
    seedAccounts({"ann", "bob"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(1, SettingsKeys::savedAccount);
  }
  // Returns the window to a state with nothing presented. The sheets number their buttons from 0,
  // so -1 answers with none of them.
  void closePresented() {
    if (tabs().modalViewController()) tabs().dismissModalViewControllerAnimated(false);
    for (auto& sheet : platform::ui::ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
  }
};

TEST_F(LinkRoutingTest, LinksNamesAndTagsOpenTheirScreens) {
  // p1 ends in a slash and p2 does not. That lets p2 + "co.uk/x1" stand for a host whose ending
  // goes on past the stored prefix, while p1 alone has nothing after it and goes to the browser.
  std::string p1 = std::string(PhotoHosts::prefix(PhotoHosts::TwitPic)) + "/";
  std::string p2 = std::string(PhotoHosts::prefix(PhotoHosts::YFrog));
  // A row with a filled sheet is checked against the buttons and its screen, detail and style are
  // ignored; a row with an empty sheet is checked against those three.
  struct Case {
    const char* name;
    std::string text;
    // 0 is a link, 1 a name and 2 a tag. 7 is none of these and still opens as a link, but without
    // the sheet even when a login is stored.
    int type;
    // With a login stored, 0 brings up the sheet for a link and 1 goes straight to the browser.
    int readLaterMenu;
    std::string instaPaper;
    std::string readItLater;
    // Expected: the screen presented and what it was opened with, or the sheet's buttons.
    std::string screen;
    std::string detail;
    int style;
    std::vector<std::string> sheet;
  };
  const std::vector<Case> cases = {
      {"photo page", p1 + "abc", 0, 0, "", "", "MiddleImagePreviewer", p1 + "abc", ViewController::FormSheet, {}},
      {"country photo host", p2 + "co.uk/x1", 0, 0, "", "", "MiddleImagePreviewer", p2 + "co.uk/x1",
       ViewController::FormSheet, {}},
      {"exactly the photo prefix", p1, 0, 0, "", "", "WebViewController", p1, ViewController::FullScreen, {}},
      {"scheme-less link", "example.com/a", 0, 1, "me", "", "WebViewController", "http://example.com/a",
       ViewController::FullScreen, {}},
      {"https kept", "https://example.com/", 0, 0, "", "", "WebViewController", "https://example.com/",
       ViewController::FullScreen, {}},
      {"two read-later logins", "http://example.com/", 0, 0, "me", "me2", "", "", 0,
       {"View Now", "Copy Link", "Instapaper", "Read It Later"}},
      {"second login only", "http://example.com/", 0, 0, "", "me2", "", "", 0, {"View Now", "Copy Link", "Read It Later"}},
      {"own name", "@bob", 1, 0, "", "", "MyProfileLarge", "bob", ViewController::FormSheet, {}},
      {"own name in other case", "@Bob", 1, 0, "", "", "ProfileLarge", "Bob", ViewController::FormSheet, {}},
      {"other name", "@carol", 1, 0, "", "", "ProfileLarge", "carol", ViewController::FormSheet, {}},
      {"other type", "https://x", 7, 0, "me", "", "WebViewController", "https://x", ViewController::FullScreen, {}},
      {"other type without a scheme", "example.com/a", 7, 0, "me", "", "WebViewController", "http://example.com/a",
       ViewController::FullScreen, {}},
  };
  launch();
  // The cases share one launched program, so each closes what the last one presented and sets the
  // menu and both logins anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closePresented();
    delegate->ReadLaterMenu = c.readLaterMenu;
    // An empty Value clears the login an earlier case stored; an empty string in the table means
    // no login.
    defaults().setObject(c.instaPaper.empty() ? Value() : Value(c.instaPaper), SettingsKeys::InstaPaperLogin);
    defaults().setObject(c.readItLater.empty() ? Value() : Value(c.readItLater), SettingsKeys::ReadItLaterLogin);
    delegate->showURL(c.text, c.type);
    if (!c.sheet.empty()) {
      EXPECT_EQ(tabs().modalViewController(), nullptr);
      auto sheet = ControllerTestDriver::visibleSheet();
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->buttonTitles(), c.sheet);
      EXPECT_EQ(sheet->cancelButtonIndex(), -1);
      // The link is kept while the sheet waits, because the answer brings a button index and no
      // address.
      EXPECT_EQ(delegate->currentURL(), c.text);
      continue;
    }
    PlaceholderScreen* shown = presented();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), c.screen);
    EXPECT_EQ(shown->detail(), c.detail);
    EXPECT_EQ(tabs().modalViewController()->modalPresentationStyle(), c.style);
  }

  closePresented();
  // A tag presents nothing: it switches to tab 3 and hands over the text without its #.
  delegate->showURL("#veltrin", 2);
  EXPECT_EQ(tabs().selectedIndex(), 3);
  EXPECT_EQ(tab(3).calls().back(), "updateSearch:veltrin");
}

// With both logins stored the sheet's buttons are 0 View Now, 1 Copy Link, 2 Instapaper and 3 Read
// It Later; the answers below use these indexes.
TEST_F(LinkRoutingTest, TheReadLaterSheetSavesAndReports) {
  defaults().setObject(Value("me"), SettingsKeys::InstaPaperLogin);
  defaults().setObject(Value("me2"), SettingsKeys::ReadItLaterLogin);
  launch();
  std::vector<std::string> saved;
  struct FakeClient : ReadLaterPort {
    std::weak_ptr<ReadLaterPortDelegate> delegate;
    std::vector<std::string>* saved;
    std::string name;
    // The success is posted to the main run loop instead of being reported from inside the call,
    // which leaves the saving notice up long enough to be read. A delegate gone by then is skipped
    // through the weak pointer.
    void saveLink(const std::string& link, const std::string& title) override {
      saved->push_back(name + " " + link + " " + title);
      auto target = delegate;
      auto self = this;
      platform::foundation::RunLoop::main().post([target, self] {
        if (auto d = target.lock()) d->readLaterDidSucceed(*self, "Saved!");
      });
    }
  };
  // Holds the clients for the whole test, since the posted block keeps a bare pointer to its
  // client.
  std::vector<std::shared_ptr<FakeClient>> clients;
  auto maker = [&](const char* name) {
    return [&, name](std::weak_ptr<ReadLaterPortDelegate> d) {
      auto client = std::make_shared<FakeClient>();
      client->delegate = std::move(d);
      client->saved = &saved;
      client->name = name;
      clients.push_back(client);
      return client;
    };
  };
  ShellScreens::current().instaPaperClient = maker("instapaper");
  ShellScreens::current().readItLaterClient = maker("readitlater");
  // Searches from the topmost subview down and skips a notice whose alpha is not 1, so one that is
  // fading counts as gone. Returns an empty string when no notice with a label is found.
  auto noticeText = [&]() -> std::string {
    auto view = delegate->selectedTabView();
    for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it) {
      if ((*it)->tag() != VeltrinHDAppDelegate::kNoticeTag || (*it)->alpha() != 1) continue;
      for (const auto& part : (*it)->subviews())
        if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(part)) return label->text();
    }
    return {};
  };

  const std::string link = "http://example.com/story";
  delegate->showURL(link, 0);
  ASSERT_TRUE(ControllerTestDriver::answerSheet(2));
  EXPECT_EQ(noticeText(), "Saving to InstaPaper");
  ASSERT_TRUE(clock.runUntil([&] { return noticeText() == "Saved!"; }));
  // The link appears twice because it also serves as the title.
  EXPECT_EQ(saved, (std::vector<std::string>{"instapaper " + link + " " + link}));
  // The success notice stays for about a second: it is still up after 0.9 and gone after 1.1.
  clock.advance(0.9);
  EXPECT_EQ(noticeText(), "Saved!");
  clock.advance(0.2);
  EXPECT_EQ(noticeText(), "");

  delegate->showURL(link, 0);
  ASSERT_TRUE(ControllerTestDriver::answerSheet(3));
  EXPECT_EQ(noticeText(), "Saving...");
  ASSERT_TRUE(clock.runUntil([&] { return noticeText() == "Saved!"; }));
  EXPECT_EQ(saved.back(), "readitlater " + link + " " + link);
  // Runs past that second so the notice is gone before the next sheet.
  clock.advance(1.1);

  delegate->showURL(link, 0);
  ASSERT_TRUE(ControllerTestDriver::answerSheet(1));
  EXPECT_EQ(platform::ui::Pasteboard::generalPasteboard().string(), link);

  delegate->showURL(link, 0);
  ASSERT_TRUE(ControllerTestDriver::answerSheet(0));
  ASSERT_NE(presented(), nullptr);
  EXPECT_EQ(presented()->title(), "WebViewController");
  EXPECT_EQ(presented()->detail(), link);
}

// No Instapaper client maker is set in this test. With one login stored, button 2 is still
// Instapaper.
TEST_F(LinkRoutingTest, AnUnbuiltReadLaterServiceFailsOnTheNextTurn) {
  defaults().setObject(Value("me"), SettingsKeys::InstaPaperLogin);
  launch();
  delegate->showURL("http://example.com/", 0);
  ASSERT_TRUE(ControllerTestDriver::answerSheet(2));
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  // Advancing by 0 runs the posted failure without moving time, so the full second that follows
  // counts from the moment the failure is reported.
  clock.advance(0);
  clock.advance(1.0);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

// Keeps every call in order, so a callback delivered twice would show as two pairs.
struct WaitingAccounts : VeltrinHDAppDelegate::SignInCallbackReceiver {
  std::vector<std::pair<std::string, std::string>> received;
  void handleOAuthVerifier(const std::string& token, const std::string& verifier) override {
    received.emplace_back(token, verifier);
  }
};

TEST_F(LinkRoutingTest, TheSignInCallbackReachesTheWaitingAccountsScreenOnce) {
  launch();
  struct Case {
    const char* name;
    std::string url;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  // Two spellings of the scheme are accepted, "veltrinhd" and "veltrinHD". "%2520" becomes "%20"
  // and not a space, which shows a single decoding. The first of two verifiers wins, and a
  // missing, empty or undecodable one delivers nothing; %FF alone is not valid UTF-8.
  const Case cases[] = {
      {"lower case", "veltrinhd://handleoauth?oauth_token=T1&oauth_verifier=V1", {{"T1", "V1"}}},
      {"mixed case", "veltrinHD://handleoauth?oauth_verifier=V2&oauth_token=T2", {{"T2", "V2"}}},
      {"escapes decoded once", "veltrinhd://handleoauth?oauth_token=a%2520b&oauth_verifier=x%2Fy", {{"a%20b", "x/y"}}},
      {"no query", "veltrinhd://handleoauth", {}},
      {"pairs without =", "veltrinhd://handleoauth?oauth_verifier&oauth_token", {}},
      {"empty verifier", "veltrinhd://handleoauth?oauth_token=T&oauth_verifier=", {}},
      {"repeated verifier", "veltrinhd://handleoauth?oauth_verifier=A&oauth_verifier=B&oauth_token=T", {{"T", "A"}}},
      {"bad escape", "veltrinhd://handleoauth?oauth_verifier=%FF", {}},
      {"other scheme", "veltrin://handleoauth?oauth_verifier=V", {}},
      {"upper case", "VELTRINHD://handleoauth?oauth_verifier=V", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto url = platform::foundation::URL::parse(c.url);
    ASSERT_TRUE(url);
    auto waiting = std::make_shared<WaitingAccounts>();
    delegate->setAccountViewControllerRef(waiting);
    // The answer is true even for URLs that deliver nothing, so the receiver's list is what tells
    // the cases apart.
    EXPECT_TRUE(Application::shared().handleURL(*url));
    EXPECT_EQ(waiting->received, c.expected);
  }
  // A screen that closed hears nothing.
  auto closed = std::make_shared<WaitingAccounts>();
  delegate->setAccountViewControllerRef(closed);
  // Drops the test's own reference before the callback comes; the URL must still be taken as
  // handled.
  closed.reset();
  EXPECT_TRUE(Application::shared().handleURL(*platform::foundation::URL::parse(
      "veltrinhd://handleoauth?oauth_token=T&oauth_verifier=V")));
}

}  // namespace
}  // namespace veltrin::testing
