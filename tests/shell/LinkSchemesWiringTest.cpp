// Links of every scheme in the real program against the stand-in service, opened at each place a person
// opens one: a row's text, the status pane's page, the detail's page, a direct message's page, a profile's
// web address, the browser's own page and a URL handed to the program. What each does is read where a
// person reads it: the browser on top with its title line, the alert shown, or the address the desktop's
// opener was handed. A page shows a link of a scheme that opens nothing as text, never as a link.
#include <functional>

#include "Classes/compose/ComposeView.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/profiles/ProfileScreen.h"
#include "Classes/services/WebViewController.h"
#include "Classes/store/SMTextView.h"
#include "DemoShellTest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "support/LinkSchemeCases.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::AlertView;
using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::NavigationController;
using platform::ui::TestDriver;
using platform::ui::ViewController;
using platform::ui::WebView;
using Opens = LinkSchemeCase::Opens;

// The browser's page of links; the content provider answers it (nothing listens there).
const std::string kLinksPage = "http://127.0.0.1:1/links";

class LinkSchemesWiringTest : public DemoShellTest {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    // The browser's page: an anchor for each link of the table.
    WebView::setContentProvider([host = service.host()](const platform::net::URLRequest&) -> WebView::Content {
      std::string page = "<html><body>";
      for (const auto& c : linkSchemeCases(host)) page += "<a href=\"" + c.link + "\">" + c.name + "</a> ";
      return page + "</body></html>";
    });
  }
  void TearDown() override {
    WebView::setContentProvider({});
    DemoShellTest::TearDown();
  }

  // The desktop's opener, standing in for the one the display installs: it records what it is handed.
  void standInDesktop() {
    platform::ui::Application::shared().setURLOpener(
        [this](const platform::foundation::URL& url) {
          desktop_.push_back(url.absoluteString());
          return true;
        },
        [](const platform::foundation::URL&) { return true; });
  }

  // What became of the link: the browser on top and its title line, the alerts shown, what the desktop was
  // handed; each closed again.
  std::string outcome() {
    std::string seen;
    auto add = [&](const std::string& what) { seen += (seen.empty() ? "" : "; ") + what; };
    platform::foundation::RunLoop::main().runOnce();  // an alert comes up on the next turn
    for (const auto& alert : AlertView::visibleAlerts()) {
      add("alert " + alert->message());
      alert->dismissWithClickedButtonIndex(0, false);
    }
    for (const std::string& address : desktop_) add("desktop " + address);
    desktop_.clear();
    if (auto* browser = dynamic_cast<WebViewController*>(ControllerTestDriver::topViewController(*delegate->window()).get()))
      add("browser " + (browser->titleLabel ? browser->titleLabel->text() : std::string("(no title)")));
    return seen.empty() ? "nothing" : seen;
  }
  static std::string expected(const LinkSchemeCase& c, bool inPage) {
    switch (c.opens) {
      case Opens::Browser: return "browser " + c.address;
      case Opens::Mail:
      case Opens::Ftp: return "desktop " + c.address;
      case Opens::Nothing:
        return inPage ? "no link" : "alert " + LinkOpener::notOpenedMessage(c.address);
    }
    return {};
  }
  void closeAll() {
    // What the places present: over the tabs (a row's link, a profile, a detail) or over Home (its pane).
    for (ViewController* presenter : {static_cast<ViewController*>(home().get()), static_cast<ViewController*>(&tabs())})
      if (presenter->modalViewController()) presenter->dismissModalViewControllerAnimated(false);
    for (const auto& alert : AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    desktop_.clear();
  }

  // Follows the page's link to `c` as a tap would; "no link" when the page has none.
  std::string followInPage(WebView& page, const LinkSchemeCase& c) {
    const std::string href = c.opens == Opens::Browser ? c.address : c.link;
    if (!ControllerTestDriver::activateLink(page, href)) return "no link";
    return outcome();
  }

  std::shared_ptr<HomeTabScreen> home() { return tabScreen<HomeTabScreen>(); }
  const std::string& me() const { return service.demoAccounts().at(0).screenName; }
  // The demo account's web address, as its owner sets it.
  void setOwnProfile(const std::string& website) {
    askTheService([&](TwitterClient& client) { client.updateUserProfile(me(), "", website, ""); });
  }
  int rowOf(const std::string& link) {
    auto& list = home()->shownList();
    for (std::size_t row = 0; row < list.size(); ++row)
      if (list[row]->tweetText().text().rfind(link + " ", 0) == 0) return static_cast<int>(row);
    return -1;
  }

  std::vector<std::string> desktop_;
};

TEST_F(LinkSchemesWiringTest, EachSchemeOpensWhereItBelongsAtEveryPlace) {
  const auto cases = linkSchemeCases(service.host());
  launchAsDemo();
  for (auto c = cases.rbegin(); c != cases.rend(); ++c) postElsewhere(c->link + " a link");
  standInDesktop();
  auto screen = home();
  ASSERT_NE(screen, nullptr);
  screen->getTimeline();
  ASSERT_TRUE(realTime.runUntil([&] { return !screen->twitterClient && rowOf(cases.front().link) >= 0; }, 30));
  settleNotices();
  auto& table = *screen->tableView;

  struct Place {
    const char* name;
    bool page;  // a page of the program's, shown by selecting the link's row
    std::function<std::string(const LinkSchemeCase&)> expected;
    std::function<std::string(const LinkSchemeCase&, const std::shared_ptr<MyStatus>&)> open;
  };
  const auto ofTheProgram = [](const LinkSchemeCase& c) { return expected(c, false); };
  // A page of the program's carries no link of a scheme that opens nothing.
  const auto inAPage = [](const LinkSchemeCase& c) { return expected(c, true); };
  // The browser stays, its title line on the address it last set out for (the mail link as the page wrote
  // it); in its outside page an address without a scheme is the page's own relative one.
  const auto inTheBrowsersPage = [](const LinkSchemeCase& c) {
    if (c.name == std::string("www.")) return "browser " + kLinksPage.substr(0, kLinksPage.rfind('/') + 1) + c.link;
    if (c.opens == Opens::Mail) return expected(c, false) + "; browser " + c.link;
    if (c.opens == Opens::Nothing || c.opens == Opens::Ftp) return expected(c, false) + "; browser " + kLinksPage;
    return expected(c, false);
  };
  auto detailPage = [&](bool message) {
    return [&, message](const LinkSchemeCase& c, const std::shared_ptr<MyStatus>& status) -> std::string {
      auto detail = message ? TweetViewController::initWithDM(status) : TweetViewController::initWithStatus(status);
      auto navigation = std::make_shared<NavigationController>(detail);
      tabs().presentModalViewController(navigation, false);
      TestDriver::layoutAndDisplayWindows();
      return followInPage(*detail->webView(), c);
    };
  };
  const Place places[] = {
      {"a row", false, ofTheProgram,
       [&](const LinkSchemeCase& c, const std::shared_ptr<MyStatus>&) {
         const IndexPath path = IndexPath::forRow(rowOf(c.link), 0);
         table.scrollToRow(path, platform::ui::TableView::ScrollPosition::Middle, false);
         TestDriver::layoutAndDisplayWindows();
         auto cell = table.cellForRow(path);
         auto text = cell ? cell->contentView()->viewWithTagAs<SMTextView>(1) : nullptr;
         if (!text || !text->tFrame() || text->tFrame()->lines().empty()) return std::string("no text in the row");
         // A point inside the link that starts the row's text.
         const auto& line = text->tFrame()->lines().front();
         const auto frame = text->convertRectToView(text->bounds(), nullptr);
         TestDriver::tapAt(*delegate->window(),
                           {frame.minX() + line.offsetForStringIndex(3) + 2, frame.minY() + line.ascent() / 2});
         return outcome();
       }},
      {"the pane", true, inAPage,
       [&](const LinkSchemeCase& c, const std::shared_ptr<MyStatus>&) {
         return followInPage(*screen->tweetContent, c);
       }},
      {"the detail", true, inAPage, detailPage(false)},
      {"a message", true, inAPage, detailPage(true)},
      {"a profile's web address", false, ofTheProgram,
       [&](const LinkSchemeCase& c, const std::shared_ptr<MyStatus>&) {
         setOwnProfile(c.link);
         delegate->showURL("@" + me(), 1);
         auto* sheet = dynamic_cast<NavigationController*>(tabs().modalViewController().get());
         auto* profile = sheet ? dynamic_cast<ProfileScreen*>(sheet->viewControllers().front().get()) : nullptr;
         if (!profile || !realTime.runUntil([&] { return !profile->isBusy() && profile->thisUser(); }, 30))
           return std::string("no profile");
         if (!ControlFinder::byTitle(*delegate->window(), c.link).tap()) return std::string("no web address shown");
         return outcome();
       }},
      {"a URL handed to the program", false, ofTheProgram,
       [&](const LinkSchemeCase& c, const std::shared_ptr<MyStatus>&) {
         auto url = platform::foundation::URL::parse(c.link);
         if (!url) return std::string("not a URL");
         delegate->handleHandedOverURL(platform::ui::Application::shared(), *url);
         return outcome();
       }},
      {"the browser's own page", false, inTheBrowsersPage,
       [&](const LinkSchemeCase& c, const std::shared_ptr<MyStatus>&) {
         delegate->showURL(kLinksPage, 0);
         auto browser = std::dynamic_pointer_cast<WebViewController>(ControllerTestDriver::topViewController(*delegate->window()));
         if (!browser || !browser->webView) return std::string("no browser");
         if (!ControllerTestDriver::activateLink(*browser->webView, c.link)) return std::string("no link");
         // The browser asks before it hands mail to the desktop.
         for (const auto& alert : AlertView::visibleAlerts())
           if (alert->message() == "You are opening Mail") alert->tapButton("Open");
         return outcome();
       }},
  };
  for (const Place& place : places) {
    for (const LinkSchemeCase& c : cases) {
      SCOPED_TRACE(std::string(place.name) + " " + c.name);
      closeAll();
      const int row = rowOf(c.link);
      ASSERT_GE(row, 0) << "no row for the link";
      const auto status = home()->shownList()[static_cast<std::size_t>(row)];
      if (place.page) {
        ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(row, 0)));
      }
      EXPECT_EQ(place.open(c, status), place.expected(c));
    }
  }
}

// A URL handed to the program is its own by the scheme it starts with, read in any letter case: a web
// address that holds one of the program's schemes further on is a web page, and a short one of another
// scheme is opened as any link. Only the program's own "veltrin://" alone asks nothing.
TEST_F(LinkSchemesWiringTest, AHandedOverURLIsTheProgramsOwnOnlyByItsScheme) {
  launchAsDemo();
  standInDesktop();
  const std::string web = "http://" + service.host() + "/pages/1?next=";
  struct Case {
    std::string url;
    std::string seen;
  };
  std::vector<Case> cases;
  for (const char* own : {"veltrin", "veltrincompose", "veltrintweet", "veltrinmention", "veltrindm", "veltrinhd"})
    cases.push_back({web + own + "://x", "browser " + web + own + "://x; tab 4"});
  const Case more[] = {
      {"mailto:a@b", "desktop mailto:a@b; tab 4"},
      {"x:y", "alert " + LinkOpener::notOpenedMessage("x") + "; tab 4"},
      {"veltrin://Hi", "composer Hi; tab 4"},
      {"VeltrinCompose://Hi%20there", "composer Hi there; tab 4"},
      {"veltrin://", "tab 4"},
      {"veltrintweet://", "tab 0"},
      {"VELTRINMENTION://x", "tab 1"},
      {"veltrinDM://", "tab 2"},
      {"veltrindm://a?veltrincompose://b", "tab 2"},
      // The sign-in's callback is only the spellings it is sent with; another is the program's own and asks
      // nothing.
      {"VELTRINHD://handleoauth?oauth_verifier=V", "tab 4"},
      {"veltrinhd://other", "tab 4"},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    closeAll();
    tabs().setSelectedIndex(4);
    auto url = platform::foundation::URL::parse(c.url);
    ASSERT_TRUE(url);
    delegate->handleHandedOverURL(platform::ui::Application::shared(), *url);
    auto composer = std::dynamic_pointer_cast<ComposeView>(tabs().modalViewController());
    const std::string composed = composer ? "composer " + composer->TweetText()->text() + "; " : "";
    std::string seen = outcome();
    seen = (seen == "nothing" ? "" : seen + "; ") + composed + "tab " + std::to_string(tabs().selectedIndex());
    EXPECT_EQ(seen, c.seen);
  }
  closeAll();
}

}  // namespace
}  // namespace veltrin::testing
