// The in-app browser against the stand-in service: pages come over real connections, outside links
// ask before leaving, the sheet follows the stored logins, the link-saving page stores the address.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Classes/services/WebViewController.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/store/ModelAppServices.h"
#include "FakeMediaApp.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/AsciiText.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "StandInService.h"
#include "support/ContrastRatio.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Error;
using platform::foundation::URL;
using platform::foundation::UserDefaults;
using platform::net::URLRequest;
using platform::ui::ActionSheet;
using platform::ui::Application;
using platform::ui::BarButtonItem;
using platform::ui::ControllerTestDriver;
using platform::ui::WebView;

// Pages of an outside site the tests make up; everything else is fetched from the stand-in.
const std::map<std::string, std::string>& madeUpPages() {
  static const std::map<std::string, std::string> pages = {
      {"http://pages.test/links",
       "<html><body><a href=\"mailto:someone@example.com\">mail</a> <a href=\"tel:+15550100\">call</a>"
       " <a href=\"http://maps.google.com/maps?q=Berlin\">map</a> <a href=\"http://itunes.apple.com/app/x\">store</a>"
       " <a href=\"http://pages.test/search?q=tel:123\">query</a> <a href=\"/second\">second</a>"
       " <a href=\"MAILTO:someone@example.com\">MAIL</a> <a href=\"http://mailto:someone@pages.test/second\">web mail</a>"
       "</body></html>"},
      {"http://pages.test/second", "<html><body><a href=\"/links\">back</a></body></html>"},
      {"http://pages.test/search?q=tel:123", "<html><body>results</body></html>"},
      {"http://mailto:someone@pages.test/second", "<html><body>a web page</body></html>"},
  };
  return pages;
}

class WebViewControllerTest : public ::testing::Test {
 protected:

  void SetUp() override {
    std::string error;
    service_ = testing::standInService(&error);
    ASSERT_TRUE(service_) << error;
    veltrin::testing::followDataHome();
    setenv("VELTRIN_SERVICE_HOST", service_->host().c_str(), 1);
    WebView::setContentProvider([this](const URLRequest& request) -> WebView::Content {
      requested.push_back(request.url().absoluteString());
      auto made = madeUpPages().find(request.url().absoluteString());
      if (made != madeUpPages().end()) return made->second;
      if (request.url().host() == "timeout.test") return Error(WebView::kURLErrorDomain, -1001, "timed out");
      if (request.url().host() == "refused.test") return Error("WebKitErrorDomain", 102, "frame load interrupted");
      if (request.url().host() == "crashed.test")
        return Error(WebView::kWebProcessErrorDomain, WebView::ProcessCrashed, "The page's web process crashed.");
      return fetch(request.url().absoluteString());
    });
    ReadLaterSaving::setStarter([this](ReadLaterSaving::Service service, std::weak_ptr<ReadLaterClientDelegate> delegate,
                                       const std::string& url, const std::string& title) {
      saves.push_back({service, url, title});
      saveDelegates.push_back(delegate);
      auto token = std::make_shared<int>(0);
      return ReadLaterSave{token, [this] { ++cancelled; }};
    });
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    root = std::make_shared<platform::ui::ViewController>();
    platform::ui::ViewController::setRootViewController(*window, root);
  }
  void TearDown() override {
    WebView::setContentProvider({});
    ReadLaterSaving::setStarter({});
    platform::ui::TestDriver::reset();
    platform::net::ConnectionPool::current().closeAll();
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }

  static WebView::Content fetch(const std::string& address) {
    auto url = URL::parse(address);
    if (!url) return Error(WebView::kURLErrorDomain, -1000, "bad URL");
    std::optional<platform::net::HTTPURLResponse> response;
    std::optional<Error> error;
    auto body = platform::net::URLConnection::sendSynchronousRequest(URLRequest(*url), &response, &error);
    if (error) return *error;
    return std::string(body ? body->begin() : platform::foundation::Data().begin(),
                       body ? body->end() : platform::foundation::Data().end());
  }

  // A browser opened on `address` and on screen, its first page loaded.
  std::shared_ptr<WebViewController> open(const std::string& address) {
    auto browser = std::make_shared<WebViewController>();
    browser->setUrl(address);
    root->presentModalViewController(browser, false);
    settle(*browser);
    return browser;
  }
  void settle(WebViewController& browser) {
    clock.runUntil([&] { return !browser.webView || !browser.webView->isLoading(); });
  }
  std::string stand(const std::string& path) const { return "http://" + service_->host() + path; }
  std::string shown(const WebViewController& browser) const { return browser.titleLabel->text(); }
  std::size_t opened() const { return Application::shared().openedURLs().size(); }

  struct Save {
    ReadLaterSaving::Service service;
    std::string url;
    std::string title;
  };

  testing::ServiceFixture* service_ = nullptr;
  testing::TempHome home;
  testing::VirtualClock clock;
  testing::FakeMediaApp app;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<platform::ui::ViewController> root;
  std::vector<std::string> requested;
  std::vector<Save> saves;
  std::vector<std::weak_ptr<ReadLaterClientDelegate>> saveDelegates;
  int cancelled = 0;
};

TEST_F(WebViewControllerTest, FirstLoadConvertsTheHostAndTakesOnlyWebAddresses) {
  auto browser = open(stand("/wacchen/show-my-id"));
  ASSERT_FALSE(requested.empty());
  EXPECT_EQ(requested.front(), stand("/wacchen/show-my-id"));
  EXPECT_NE(browser->webView->html().find("Your Wacchen ID"), std::string::npos) << "the stand-in's page arrived";
  EXPECT_EQ(shown(*browser), stand("/wacchen/show-my-id"));
  EXPECT_FALSE(browser->notloaded());
  root->dismissModalViewControllerAnimated(false);

  requested.clear();
  auto idn = open("http://Bücher.pages.test/ü");
  ASSERT_FALSE(requested.empty());
  EXPECT_EQ(requested.front(), "http://xn--bcher-kva.pages.test/%C3%BC");
  EXPECT_EQ(shown(*idn), "http://Bücher.pages.test/ü") << "the title shows the address as given";
  root->dismissModalViewControllerAnimated(false);

  for (const char* text : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "no address"}) {
    requested.clear();
    auto refused = open(text);
    EXPECT_TRUE(requested.empty()) << text;
    EXPECT_FALSE(refused->webView->request()) << text;
    EXPECT_EQ(shown(*refused), text);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(WebViewControllerTest, OutsideLinksAskBeforeLeaving) {
  auto browser = open("http://pages.test/links");
  struct Case {
    const char* link;
    const char* name;
    const char* address;
  };
  const Case cases[] = {
      {"mail", "Mail", "mailto:someone@example.com"},
      {"MAIL", "Mail", "MAILTO:someone@example.com"},
      {"map", "Maps", "http://maps.google.com/maps?q=Berlin"},
      {"store", "iTunes", "http://itunes.apple.com/app/x"},
  };
  for (const Case& c : cases) {
    std::size_t before = opened();
    ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, c.link)) << c.link;
    auto alert = ControllerTestDriver::visibleAlert();
    ASSERT_TRUE(alert) << c.link;
    EXPECT_EQ(alert->title(), "Veltrin");
    EXPECT_EQ(alert->message(), std::string("You are opening ") + c.name);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Open"}));
    EXPECT_EQ(shown(*browser), c.address) << "the title already shows the outside address";
    EXPECT_EQ(browser->webView->request()->url().absoluteString(), "http://pages.test/links") << "not followed";
    ASSERT_TRUE(ControllerTestDriver::answerAlert("Open"));
    ASSERT_EQ(opened(), before + 1);
    EXPECT_EQ(Application::shared().openedURLs().back(), c.address) << "the link itself is handed over";
  }
  std::size_t before = opened();
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "mail"));
  ASSERT_TRUE(ControllerTestDriver::answerAlert("Cancel"));
  EXPECT_EQ(opened(), before);

  // The alert texts come from the string table.
  platform::ui::StringTable::setTable("Localizable", {{"You are opening %@", "Sie öffnen %@"}, {"Open", "Öffnen"}});
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "mail"));
  EXPECT_EQ(ControllerTestDriver::visibleAlert()->message(), "Sie öffnen Mail");
  EXPECT_TRUE(ControllerTestDriver::answerAlert("Öffnen"));
  platform::ui::StringTable::reset();

  // A web address that only holds a scheme's name (a query, a user name) is a web address: followed, nothing
  // asked.
  for (auto [link, address] : {std::pair<const char*, const char*>{"query", "http://pages.test/search?q=tel:123"},
                                {"web mail", "http://mailto:someone@pages.test/second"}}) {
    before = opened();
    ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, link)) << link;
    EXPECT_FALSE(ControllerTestDriver::visibleAlert()) << link;
    settle(*browser);
    EXPECT_EQ(opened(), before) << link;
    ASSERT_TRUE(browser->webView->request()) << link;
    EXPECT_EQ(browser->webView->request()->url().absoluteString(), address) << link;
    browser->webView->loadRequest(URLRequest(*URL::parse("http://pages.test/links")));
    settle(*browser);
  }

  // A phone link is of a scheme the program does not open: nothing is asked or handed over, and the
  // person is told so; the page and its title line stay.
  before = opened();
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "call"));
  platform::foundation::RunLoop::main().runOnce();
  auto told = ControllerTestDriver::visibleAlert();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->message(), LinkOpener::notOpenedMessage("tel"));
  EXPECT_EQ(opened(), before);
  EXPECT_EQ(browser->webView->request()->url().absoluteString(), "http://pages.test/links");
  told->dismissWithClickedButtonIndex(0, false);
}

// However a page sets out for an address (a person's click, a form, a script, a redirect, the history), one
// of a scheme that opens nothing (a dotted one before a port too, as the engine reads it) is neither loaded
// nor handed to the desktop; only a person's click is told why. ftp leaves for the desktop on a click alone.
// Mail is asked about before it leaves, with only the fields a mail program shows; a web page loads.
// A page's mail link the person agreed to open that no mail program on the desktop takes is told, as a
// status's mail link is; the page stays.
TEST_F(WebViewControllerTest, AMailLinkNoProgramTakesIsToldOnceThePersonOpensIt) {
  std::vector<std::string> handed;
  Application::shared().setURLOpener(
      [&](const URL& url) {
        handed.push_back(url.absoluteString());
        return false;
      },
      [](const URL&) { return true; });
  auto browser = open("http://pages.test/links");
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "mail"));
  ASSERT_TRUE(ControllerTestDriver::answerAlert("Open"));
  EXPECT_EQ(handed, std::vector<std::string>{"mailto:someone@example.com"});
  platform::foundation::RunLoop::main().runOnce();  // the notice comes up on the next turn
  auto told = ControllerTestDriver::visibleAlert();
  ASSERT_TRUE(told) << "nothing said that no mail program took the link";
  EXPECT_EQ(told->message(), LinkOpener::kNoMailProgramMessage);
  told->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(browser->webView->request()->url().absoluteString(), "http://pages.test/links");
}

TEST_F(WebViewControllerTest, AnAddressThatOpensNothingIsNeverLoadedNorHandedOverHoweverThePageAsks) {
  Application::shared().addOpenableScheme("ftp");  // a program on the desktop takes ftp
  auto browser = open("http://pages.test/links");
  const std::pair<const char*, int> ways[] = {
      {"click", WebView::LinkClicked}, {"form", WebView::FormSubmitted},       {"history", WebView::BackForward},
      {"reload", WebView::Reload},     {"form again", WebView::FormResubmitted}, {"script or redirect", WebView::Other},
  };
  struct Case {
    const char* address;
    const char* seen;  // "told": the alert naming the scheme for a click, nothing otherwise
  };
  const Case cases[] = {
      {"tel:+15550100", "told"},
      {"TEL:+15550100", "told"},
      {"file:///etc/passwd", "told"},
      {"data:text/html,hello", "told"},
      {"javascript:alert(1)", "told"},
      {"x-made-up:something", "told"},
      {"veltrin.made-up:80/x", "told"},
      {"a.b:1", "told"},
      {"ftp://pages.test/file", "clicked: handed ftp://pages.test/file"},
      {"mailto:someone@example.com", "asked You are opening Mail; handed mailto:someone@example.com"},
      {"mailto:someone@example.com?attach=/etc/passwd&In-Reply-To=x&body=hi",
       "asked You are opening Mail; handed mailto:someone@example.com?body=hi"},
      {"http://pages.test/second", "loaded http://pages.test/second"},
      // The engine's own empty page, the one the browser closes on.
      {"about:blank", "loaded about:blank"},
  };
  for (const auto& [way, navigationType] : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way) + " " + c.address);
      browser->webView->loadRequest(URLRequest(*URL::parse("http://pages.test/links")));
      settle(*browser);
      requested.clear();
      const std::size_t before = opened();
      auto url = URL::parse(c.address);
      ASSERT_TRUE(url);
      ControllerTestDriver::navigate(*browser->webView, *url, navigationType);
      platform::foundation::RunLoop::main().runOnce();  // a notice comes up on the next turn
      std::string seen;
      auto add = [&](const std::string& what) { seen += (seen.empty() ? "" : "; ") + what; };
      if (auto alert = ControllerTestDriver::visibleAlert()) {
        // Asked, a person opens it; told, the notice is closed.
        add((alert->buttonTitles().size() > 1 ? "asked " : "told ") + alert->message());
        ASSERT_TRUE(ControllerTestDriver::answerAlert(alert->buttonTitles().size() > 1 ? "Open" : "OK"));
      }
      for (std::size_t i = before; i < opened(); ++i) add("handed " + Application::shared().openedURLs()[i]);
      settle(*browser);
      for (const std::string& address : requested) add("loaded " + address);
      std::string expected = c.seen;
      if (expected == "told") {
        expected = navigationType == WebView::LinkClicked
                       ? "told " + LinkOpener::notOpenedMessage(platform::net::ascii::schemeOf(c.address))
                       : "";
      } else if (expected.starts_with("clicked: ")) {
        expected = navigationType == WebView::LinkClicked ? expected.substr(9) : "";
      }
      EXPECT_EQ(seen, expected);
    }
  }
}

TEST_F(WebViewControllerTest, SheetFollowsTheStoredLoginsAndToggles) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::string> buttons;
  };
  const std::vector<std::string> base = {"Open with Safari", "Email This Link", "Tweet Link"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = base;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const std::vector<Case> cases = {
      {{}, base},
      {{"InstaPaperLogin"}, with({"Instapaper"})},
      {{"wacchenid", "ReadItLaterLogin"}, with({"Read It Later", "Wacchen"})},
      {{"InstaPaperLogin", "wacchenid", "ReadItLaterLogin"}, with({"Read It Later", "Instapaper", "Wacchen"})},
  };
  auto browser = open("http://pages.test/second");
  for (const Case& c : cases) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const char* key : {"InstaPaperLogin", "ReadItLaterLogin", "wacchenid"}) defaults.removeObjectForKey(key);
    for (const std::string& key : c.keys) defaults.setObject(platform::foundation::Value(std::string("me")), key);
    ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
    auto sheet = ControllerTestDriver::visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles(), c.buttons);
    EXPECT_EQ(sheet->cancelButtonIndex(), -1);
    EXPECT_EQ(sheet->anchorItem(), browser->actionButton.get());
    ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton)) << "a second press closes it";
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(ControllerTestDriver::visibleSheet());
  }
  // An empty link-saving id offers nothing.
  UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(std::string()), "wacchenid");
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  auto titles = ControllerTestDriver::visibleSheet()->buttonTitles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "Wacchen"), 0);
}

TEST_F(WebViewControllerTest, ReadLaterSavesTheOpenedAddressAndShowsTheAnswer) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(platform::foundation::Value(std::string("reader")), "InstaPaperLogin");
  defaults.setObject(platform::foundation::Value(std::string("reader")), "ReadItLaterLogin");
  auto browser = open("http://pages.test/links");
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "second"));
  settle(*browser);
  ASSERT_EQ(shown(*browser), "http://pages.test/second");

  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Instapaper"));
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].service, ReadLaterSaving::InstaPaper);
  EXPECT_EQ(saves[0].url, "http://pages.test/links") << "the address the browser was opened with";
  EXPECT_EQ(app.notice, "Saving to InstaPaper");
  EXPECT_TRUE(browser->isSavingToInstaPaper());

  // A second tap while the save is in flight does nothing.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Instapaper"));
  EXPECT_EQ(saves.size(), 1u);

  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Read It Later"));
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1].service, ReadLaterSaving::ReadItLater);
  EXPECT_EQ(saves[1].url, "http://pages.test/links");
  EXPECT_EQ(saves[1].title, "http://pages.test/second") << "the title line goes with it";

  auto delegate = saveDelegates[0].lock();
  ASSERT_TRUE(delegate);
  app.events.clear();
  delegate->instaPaperDidSucceed("Saved");
  delegate.reset();
  EXPECT_FALSE(browser->isSavingToInstaPaper());
  EXPECT_EQ(app.events, (std::vector<std::string>{"hide", "show Saved"}));
  clock.advance(0.99);
  EXPECT_EQ(app.notice, "Saved");
  clock.advance(0.02);
  EXPECT_EQ(app.notice, "");
  saveDelegates[1].lock()->ReadItLaterDidFail("Invalid Credentials");
  EXPECT_EQ(app.notice, "Invalid Credentials");
  EXPECT_FALSE(browser->isSavingToReadItLater());

  // A login removed since the sheet opened makes the entry do nothing; a save still in flight is
  // cancelled when the browser goes.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  defaults.removeObjectForKey("InstaPaperLogin");
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Instapaper"));
  EXPECT_EQ(saves.size(), 2u);
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Read It Later"));
  EXPECT_EQ(saves.size(), 3u);
  std::weak_ptr<WebViewController> weak = browser;
  root->dismissModalViewControllerAnimated(false);
  browser.reset();
  clock.advance(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(cancelled, 1);
}

TEST_F(WebViewControllerTest, LinkSavingPageStoresTheAddressEscaped) {
  const std::string address = "http://pages.test/second?a=1&b=ü#top";
  UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(std::string("reader-1")), "wacchenid");
  auto browser = open(address);
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Wacchen"));
  settle(*browser);
  ASSERT_FALSE(requested.empty());
  EXPECT_EQ(requested.back(), stand("/wacchen/reader-1/add?url=http%3A%2F%2Fpages%2Etest%2Fsecond%3Fa%3D1%26b%3D%C3%BC%23top"));
  EXPECT_NE(browser->webView->html().find("id=\"saved\""), std::string::npos) << browser->webView->html();
  auto list = fetch(stand("/wacchen/reader-1"));
  ASSERT_TRUE(std::holds_alternative<std::string>(list));
  EXPECT_NE(std::get<std::string>(list).find("http://pages.test/second?a=1&amp;b=ü#top"), std::string::npos)
      << std::get<std::string>(list);
}

TEST_F(WebViewControllerTest, ToolbarShowsStopWhileLoadingAndFollowsTheHistory) {
  auto browser = std::make_shared<WebViewController>();
  browser->setUrl("http://pages.test/links");
  root->presentModalViewController(browser, false);
  auto slot = [&] { return browser->toolbar->items().at(WebViewController::kReloadSlot); };
  EXPECT_EQ(slot()->systemItem(), BarButtonItem::SystemItem::Stop);
  settle(*browser);
  EXPECT_EQ(slot()->systemItem(), BarButtonItem::SystemItem::Refresh);
  EXPECT_FALSE(browser->backButton->isEnabled());
  EXPECT_FALSE(browser->forwardButton->isEnabled());
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("WebKitCacheModelPreferenceKey"), 0);
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("WebKitCacheModelPreferenceKey").isNumber());

  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "second"));
  settle(*browser);
  EXPECT_TRUE(browser->backButton->isEnabled());
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->backButton));
  settle(*browser);
  EXPECT_FALSE(browser->backButton->isEnabled());
  EXPECT_TRUE(browser->forwardButton->isEnabled());
  EXPECT_EQ(browser->currentURL()->absoluteString(), "http://pages.test/links");

  ASSERT_TRUE(platform::ui::TestDriver::tap(*slot()));  // Refresh
  EXPECT_EQ(slot()->systemItem(), BarButtonItem::SystemItem::Stop);
  ASSERT_TRUE(platform::ui::TestDriver::tap(*slot()));  // Stop
  EXPECT_EQ(slot()->systemItem(), BarButtonItem::SystemItem::Refresh);
  EXPECT_FALSE(browser->webView->isLoading());
}

TEST_F(WebViewControllerTest, LoadFailuresBelowCancellationAndAnEndedWebProcessShowTheNoticeForOneSecond) {
  struct Case {
    const char* address;
    bool notice;
  };
  for (const Case& c : {Case{"http://timeout.test/", true}, Case{"http://refused.test/", false},
                        Case{"http://crashed.test/", true}}) {
    app.events.clear();
    auto browser = open(c.address);
    EXPECT_EQ(browser->toolbar->items().at(6)->systemItem(), BarButtonItem::SystemItem::Refresh);
    if (c.notice) {
      EXPECT_EQ(app.notice, "Failed loading page!");  // the string table's text for its key
      clock.advance(0.999);
      EXPECT_EQ(app.notice, "Failed loading page!");  // the string table's text for its key
      clock.advance(0.002);
    }
    EXPECT_EQ(app.notice, "");
    EXPECT_EQ(app.events.empty(), !c.notice) << c.address;
    root->dismissModalViewControllerAnimated(false);
  }
}

// An address the web view cannot be given (the URL parser refuses it, or it is no web page's) ends as a
// failed load does: the notice, Refresh, the indicator off; Reload fails it again instead of staying on Stop.
TEST_F(WebViewControllerTest, AnAddressThatCannotBeLoadedFailsWithTheNoticeAndSoDoesItsReload) {
  for (const char* address : {"http://127.0.0.1:8080:8080/pages/1", "http://127.0.0.1:99999/pages/1", "http://[::1/x",
                              "gopher://example.com/pages/1", "javascript:alert(1)", "no address"}) {
    SCOPED_TRACE(address);
    app.events.clear();
    auto browser = open(address);
    auto slot = [&] { return browser->toolbar->items().at(WebViewController::kReloadSlot); };
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round == 1 ? "the first load" : "Reload");
      ASSERT_TRUE(clock.runUntil([&] { return !app.notice.empty(); }));
      EXPECT_EQ(app.notice, "Failed loading page!");
      EXPECT_EQ(slot()->systemItem(), BarButtonItem::SystemItem::Refresh);
      EXPECT_FALSE(Application::shared().isNetworkActivityIndicatorVisible());
      EXPECT_EQ(shown(*browser), address);
      clock.advance(1.001);
      EXPECT_EQ(app.notice, "");
      if (round == 1) {
        ASSERT_TRUE(platform::ui::TestDriver::tap(*slot()));  // Refresh
        EXPECT_EQ(slot()->systemItem(), BarButtonItem::SystemItem::Stop);
      }
    }
    EXPECT_TRUE(requested.empty());
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(WebViewControllerTest, MailAndTweetUseTheCurrentPage) {
  auto browser = open("http://pages.test/links");
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "second"));
  settle(*browser);

  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Email This Link"));
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(browser->modalViewController());
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subject(), "http://pages.test/second");
  EXPECT_TRUE(mail->isBodyHTML());
  EXPECT_EQ(mail->messageBody(),
            "http://pages.test/second\n\n<p>Sent via <a href=\"http://veltrin.example/\">Veltrin</a></p>");
  EXPECT_TRUE(mail->navigationBar()->hasTintColor()) << "dark theme";
  mail->finish(platform::ui::MailComposeViewController::Failed, Error("mail", 1, "no"));
  EXPECT_EQ(app.notice, "Error Sending!");
  EXPECT_FALSE(browser->modalViewController());
  clock.advance(1.01);
  EXPECT_EQ(app.notice, "");

  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Tweet Link"));
  ASSERT_EQ(app.composedTexts, (std::vector<std::string>{"http://pages.test/second"}));
  EXPECT_EQ(browser->modalViewController(), app.composers.back());
  EXPECT_EQ(app.composers.back()->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
  browser->dismissModalViewControllerAnimated(false);

  // After an outside link the title holds that address while the page stays: "%@ %@".
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "back"));
  settle(*browser);
  ASSERT_TRUE(ControllerTestDriver::activateLink(*browser->webView, "mail"));
  ASSERT_TRUE(ControllerTestDriver::answerAlert("Cancel"));
  browser->setCurrentURL(URL::parse("http://pages.test/links"));
  browser->postTweet();
  EXPECT_EQ(app.composedTexts.back(), "mailto:someone@example.com http://pages.test/links");

  // Leaving keeps the browser from following links while something covers it, and only while then.
  browser->dismissModalViewControllerAnimated(false);
  EXPECT_TRUE(browser->webView->delegate()) << "the delegate is back once the browser shows again";
}

// The address line reads on the browser's own background in either look, whatever lies under the screen.
TEST_F(WebViewControllerTest, TheAddressLineReadsOnItsBackgroundInBothLooks) {
  struct Look : ModelAppServices {
    Look() { ModelAppServices::setDelegate(this); }
    ~Look() override { ModelAppServices::setDelegate(nullptr); }
    int theme = 0;
    int theTheme() const override { return theme; }
  } look;
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    look.theme = theme;
    auto browser = open(stand("/"));
    auto background = browser->view()->backgroundColor();
    EXPECT_EQ(background.alpha(), 1.0);
    EXPECT_GE(testing::contrastRatio(browser->titleLabel->textColor(), background), 4.5);
    root->dismissModalViewControllerAnimated(false);
  }
}

// Shown in a sheet smaller than the screen, in either orientation, the bar, the address line and the page
// lie inside the sheet, one under the other, and the page takes what is left.
TEST_F(WebViewControllerTest, InASheetTheAddressAndThePageLieInsideIt) {
  ControllerTestDriver::rotate(platform::ui::Device::Portrait);
  auto browser = std::make_shared<WebViewController>();
  browser->setUrl(stand("/"));
  auto navigation = std::make_shared<platform::ui::NavigationController>(browser);
  navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  root->presentModalViewController(navigation, false);
  settle(*browser);
  auto inWindow = [](const platform::ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
  for (int orientation : {platform::ui::Device::Portrait, platform::ui::Device::LandscapeLeft,
                          platform::ui::Device::PortraitUpsideDown}) {
    SCOPED_TRACE(orientation);
    ControllerTestDriver::rotate(orientation);
    const auto sheet = inWindow(*navigation->view());
    ASSERT_LT(sheet.width(), window->bounds().width());
    const auto bar = inWindow(*browser->toolbar);
    const auto address = inWindow(*browser->titleLabel);
    const auto page = inWindow(*browser->webView);
    for (const auto& [name, part] : {std::pair{"bar", bar}, {"address", address}, {"page", page}}) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(part.isEmpty());
      EXPECT_GE(part.minX(), sheet.minX());
      EXPECT_LE(part.maxX(), sheet.maxX());
      EXPECT_GE(part.minY(), sheet.minY());
      EXPECT_LE(part.maxY(), sheet.maxY());
    }
    EXPECT_LE(bar.maxY(), address.minY());
    EXPECT_LE(address.maxY(), page.minY());
    EXPECT_DOUBLE_EQ(page.maxY(), sheet.maxY()) << "the page reaches the sheet's foot";
    EXPECT_GT(page.height(), sheet.height() / 2);
  }
  root->dismissModalViewControllerAnimated(false);
}

TEST_F(WebViewControllerTest, ClosingRotationAndMemory) {
  auto browser = open("http://pages.test/links");
  app.rotate = 1;
  EXPECT_TRUE(browser->shouldAutorotateToInterfaceOrientation(1));
  EXPECT_FALSE(browser->shouldAutorotateToInterfaceOrientation(3));
  app.rotate = 0;
  EXPECT_TRUE(browser->shouldAutorotateToInterfaceOrientation(4));
  ASSERT_TRUE(platform::ui::TestDriver::tap(*browser->actionButton));
  auto sheet = ControllerTestDriver::visibleSheet();
  browser->willAnimateRotationToInterfaceOrientation(3, 0.3);
  browser->willAnimateRotationToInterfaceOrientation(2, 0.3);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(app.orientations, (std::vector<int>{1, 0}));

  auto kept = std::make_shared<const platform::graphics::Image>();
  app.images["kept"] = kept;
  app.images["only cached"] = std::make_shared<const platform::graphics::Image>();
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(app.images.size(), 1u);
  EXPECT_EQ(app.images.count("kept"), 1u);

  Application::shared().setNetworkActivityIndicatorVisible(true);
  browser->dismissView();
  EXPECT_EQ(browser->webView->request()->url().absoluteString(), "about:blank");
  EXPECT_FALSE(browser->webView->delegate());
  EXPECT_FALSE(root->modalViewController());
}

}  // namespace
}  // namespace veltrin
