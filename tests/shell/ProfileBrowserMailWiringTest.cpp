// The profiles' hand-offs in the real program against the stand-in service: a web address shown on a
// profile opens in the browser, which loads it (or says it could not), and a failed avatar mail says so
// over the avatar viewer a person is looking at, not over the profile under it.
#include <functional>

#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/MyProfileViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/profiles/ProfileViewController.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/services/WebViewController.h"
#include "DemoShellTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::MailComposeViewController;
using platform::ui::NavigationController;
using platform::ui::TestDriver;
using platform::ui::ViewController;
using platform::ui::WebView;

class ProfileBrowserMailWiringTest : public DemoShellTest {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    // Without a web engine the pages come over real connections, as the engine would fetch them.
    WebView::setContentProvider([](const platform::net::URLRequest& request) -> WebView::Content {
      std::optional<platform::net::HTTPURLResponse> response;
      std::optional<platform::foundation::Error> error;
      auto body = platform::net::URLConnection::sendSynchronousRequest(request, &response, &error);
      if (error) return *error;
      return body ? std::string(body->begin(), body->end()) : std::string();
    });
  }
  void TearDown() override {
    WebView::setContentProvider({});
    MailComposeViewController::setCanSendMail(true);
    DemoShellTest::TearDown();
  }

  const std::string& me() const { return service.demoAccounts().at(0).screenName; }
  // The demo account's web site and biography, as its owner sets them.
  void setOwnProfile(const std::string& website, const std::string& bio) {
    bool done = false, failed = false;
    auto holder = std::make_shared<int>();
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result) {
      done = true;
      failed = c.hasError();
    });
    client->updateUserProfile(me(), bio, website, "");
    ASSERT_TRUE(realTime.runUntil([&] { return done; }, 30));
    ASSERT_FALSE(failed);
  }
  // A screen as the openers of profiles show one: the root of a form sheet over the tabs.
  void presentOverTabs(const std::shared_ptr<ViewController>& screen) {
    auto navigation = std::make_shared<NavigationController>(screen);
    navigation->setModalPresentationStyle(ViewController::FormSheet);
    tabs().presentModalViewController(navigation, false);
  }
  // The profile on top of the form sheet once its users/show reply (and what follows it) is in.
  ProfileScreen* shownProfile() {
    auto* sheet = dynamic_cast<NavigationController*>(tabs().modalViewController().get());
    if (!sheet) return nullptr;
    auto* profile = dynamic_cast<ProfileScreen*>(sheet->viewControllers().front().get());
    if (!profile) return nullptr;
    bool settled = realTime.runUntil([&] { return !profile->isBusy() && profile->thisUser(); }, 30);
    return settled ? profile : nullptr;
  }
  std::shared_ptr<ViewController> top() { return ControllerTestDriver::topViewController(*delegate->window()); }
  // Whether the panel of `notice` is drawn in the window: its dark picture where it lies.
  ::testing::AssertionResult drawn(const platform::ui::Label& notice) {
    auto* panel = notice.superview();
    if (!panel || !panel->window()) return ::testing::AssertionFailure() << "the panel is in no window";
    const auto frame = panel->convertRectToView(panel->bounds(), nullptr);
    const platform::graphics::Point middle{frame.midX(), frame.minY() + 60};
    if (auto* hit = delegate->window()->hitTest(middle, nullptr); hit && !hit->isDescendantOfView(panel))
      return ::testing::AssertionFailure() << "something covers the panel";
    platform::display::ViewRenderer renderer;
    const auto picture = renderer.renderToImage(*delegate->window());
    const auto pixel = picture.pixel(static_cast<int>(middle.x), static_cast<int>(middle.y));
    if (pixel.r + pixel.g + pixel.b >= 3 * 60) return ::testing::AssertionFailure() << "no dark panel drawn";
    return ::testing::AssertionSuccess();
  }
};

// Every way a profile shows an address: the web-site button of both fixed profiles, the web row and a
// biography link of the table profiles. A page of the stand-in loads with its address in the title line;
// an address nothing answers at gives the failure notice over the browser.
TEST_F(ProfileBrowserMailWiringTest, AProfilesAddressLoadsInTheBrowser) {
  launchAsDemo();
  struct Opening {
    const char* label;
    std::function<void()> open;  // shows the profile of the demo account
    std::function<bool(ProfileScreen&, const std::string&)> tapAddress;
  };
  auto websiteButton = [&](ProfileScreen&, const std::string& address) {
    return ControlFinder::byTitle(*delegate->window(), address).tap();
  };
  auto lastRowOf = [](int section) {
    return [section](ProfileScreen& screen, const std::string&) {
      auto& table = *dynamic_cast<ProfileTableScreen&>(screen).tableView;
      const int rows = table.numberOfRowsInSection(section);
      return rows > 0 && TestDriver::selectRow(table, IndexPath::forRow(rows - 1, section));
    };
  };
  auto biographyLink = [&](ProfileScreen& screen, const std::string& address) {
    return lastRowOf(0)(screen, address) && ControlFinder::byTitle(*delegate->window(), address).tap();
  };
  const Opening openings[] = {
      {"link routing, own profile", [&] { delegate->showURL("@" + me(), 1); }, websiteButton},
      {"another user's profile", [&] { presentOverTabs(ProfileLarge::createWithUserName(me())); }, websiteButton},
      {"table profile, web row", [&] { presentOverTabs(ProfileViewController::createWithUserName(me())); },
       lastRowOf(1)},
      {"own table profile, biography link",
       [&] { presentOverTabs(MyProfileViewController::createWithUserObject(delegate->accountsInfo().front())); },
       biographyLink},
  };
  const std::string page = "http://" + service.host() + "/wacchen/show-my-id";
  const std::string nobody = "http://127.0.0.1:1/";
  for (const std::string& address : {page, nobody}) {
    setOwnProfile(address, "Read " + address);
    for (const auto& opening : openings) {
      SCOPED_TRACE(std::string(opening.label) + " " + address);
      opening.open();
      ProfileScreen* profile = shownProfile();
      ASSERT_NE(profile, nullptr);
      ASSERT_EQ(profile->thisUser()->website().text(), address);
      ASSERT_TRUE(opening.tapAddress(*profile, address));

      auto browser = std::dynamic_pointer_cast<WebViewController>(top());
      ASSERT_NE(browser, nullptr) << "no browser on top";
      EXPECT_EQ(browser->titleLabel->text(), address);
      auto& web = *browser->webView;
      ASSERT_TRUE(web.request().has_value()) << "the browser loads nothing";
      EXPECT_EQ(web.request()->url().absoluteString(), address);
      if (address == page) {
        ASSERT_TRUE(realTime.runUntil([&] { return !web.isLoading() && !web.html().empty(); }, 30));
        EXPECT_NE(web.html().find("Your Wacchen ID"), std::string::npos) << web.html();
        EXPECT_EQ(shownNotice(*browser->view()), nullptr);
      } else {
        ASSERT_TRUE(realTime.runUntil([&] { return shownNotice(*browser->view()) != nullptr; }, 30))
            << "no failure notice";
        auto notice = shownNotice(*browser->view());
        EXPECT_EQ(notice->text(), platform::ui::StringTable::localizedString("FailedLoadingpage!"));
        EXPECT_TRUE(drawn(*notice));
      }
      auto reloadSlot = browser->toolbar->items().at(WebViewController::kReloadSlot);
      EXPECT_EQ(reloadSlot->systemItem(), platform::ui::BarButtonItem::SystemItem::Refresh) << "still loading";
      tabs().dismissModalViewControllerAnimated(false);
      settleNotices();
    }
  }
}

// The viewer's "Email Image" over another user's profile opened by a tapped name: a mail that fails, and
// a desktop with no mail sender, each say so over the viewer on screen; the profile under it shows nothing.
TEST_F(ProfileBrowserMailWiringTest, AFailedAvatarMailIsToldOverTheAvatarViewer) {
  launchAsDemo();
  delegate->showURL("@" + service.demoAccounts().at(1).screenName, 1);
  ProfileScreen* profile = shownProfile();
  ASSERT_NE(profile, nullptr);
  ASSERT_EQ(TestDriver::tap(*profile->avatarButton), profile->avatarButton.get());
  auto* sheet = profile->navigationController();
  ASSERT_NE(sheet, nullptr);
  auto viewer = std::dynamic_pointer_cast<ImagePreviewViewController>(sheet->topViewController());
  ASSERT_NE(viewer, nullptr) << "the avatar viewer is not pushed";
  ASSERT_TRUE(realTime.runUntil([&] { return viewer->hasLoaded(); }, 30));

  const std::pair<const char*, bool> cases[] = {{"the mail fails", true}, {"no mail sender", false}};
  for (const auto& [label, canSend] : cases) {
    SCOPED_TRACE(label);
    MailComposeViewController::setCanSendMail(canSend);
    ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*sheet->view(), "Action").tap());
    ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "Email Image").tap());
    if (canSend) {
      // The profile presents it, from under the viewer.
      auto mail = std::dynamic_pointer_cast<MailComposeViewController>(profile->modalViewController());
      ASSERT_NE(mail, nullptr) << "no mail sheet";
      ASSERT_NE(mail->view()->window(), nullptr) << "the mail sheet is not on screen";
      mail->finish(MailComposeViewController::Failed);
    }
    ASSERT_EQ(top(), viewer) << "the viewer is not what shows";
    auto notice = shownNotice(*viewer->view());
    ASSERT_NE(notice, nullptr) << "no notice over the viewer";
    EXPECT_EQ(notice->text(), "Error Sending!");
    EXPECT_TRUE(drawn(*notice));
    EXPECT_EQ(shownNotice(*profile->view()), nullptr);
    realTime.advance(1.0);
    EXPECT_EQ(shownNotice(*viewer->view()), nullptr) << "the notice stays past its second";
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  }
}

}  // namespace
}  // namespace veltrin::testing
