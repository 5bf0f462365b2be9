// The sign-in sheet's page on the real web engine shows the service's pages uninspected, and the sign-in's
// callback reaches the program's URL handling however the page sets out for it. Any other program's address
// the page sets out for by itself (a redirect, a refresh, a form, a script's click) goes
// nowhere and says nothing: nothing reaches the desktop's opener, nor the composer's scheme the program. A
// person's click on such a link does what it does anywhere: a mail link reaches the mail program with the
// fields it shows, a link of a scheme that opens nothing is told.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/links/LinkOpener.h"
#include "Classes/shell/OAuth.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/WebView.h"
#include "support/EnginePageTest.h"
#include "support/LeavingOutcome.h"
#include "support/LeavingPages.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::URL;
using platform::ui::Application;
using platform::ui::WebView;

// The program's URL handling, noting what reaches it.
class HandledURLs : public platform::ui::ApplicationDelegate {
 public:
  bool handleOpenURL(Application&, const URL& url) override {
    handled.push_back(url.absoluteString());
    return true;
  }
  std::vector<std::string> handled;
};

// The sheet, noting each address its page asks about.
class AskedSheet : public TwitterLoginPopup {
 public:
  AskedSheet() : TwitterLoginPopup(std::make_shared<OAuth>("key", "secret")) {}
  bool webViewShouldStartLoadWithRequest(WebView& page, const platform::net::URLRequest& request, int type,
                                         bool byPerson) override {
    asked.push_back(request.url().absoluteString());
    return TwitterLoginPopup::webViewShouldStartLoadWithRequest(page, request, type, byPerson);
  }
  std::vector<std::string> asked;
};

class SignInPageLeavingTest : public testing::EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    outcome_.emplace();
    Application::shared().setDelegate(app_);
    page_ = std::make_shared<WebView>(platform::graphics::Rect(0, 0, 540, 600));
    page_->setShowsOutsidePages(true);
    page_->setDelegate(std::weak_ptr<platform::ui::WebViewDelegate>(sheet_));
  }
  void TearDown() override {
    page_.reset();
    outcome_.reset();
    Application::shared().setDelegate(nullptr);
    EnginePageTest::TearDown();
  }

  bool askedAbout(const std::string& address) const {
    for (const std::string& asked : sheet_->asked)
      if (asked.rfind(address, 0) == 0) return true;
    return false;
  }

  testing::TempHome home_;
  std::shared_ptr<HandledURLs> app_ = std::make_shared<HandledURLs>();
  std::shared_ptr<AskedSheet> sheet_ = std::make_shared<AskedSheet>();
  testing::LeavingPages pages_;
  std::shared_ptr<WebView> page_;
  // Made once the test's application is fresh, which drops the opener of the one before.
  std::optional<testing::LeavingOutcome> outcome_;
};

TEST_F(SignInPageLeavingTest, APageSettingOutByItselfReachesOnlyTheSignInsCallback) {
  using Whose = testing::LeavingPages::Target::Whose;
  pages_.leaveEveryWay(
      *page_, [&](const std::string& asked) { return askedAbout(asked); },
      [&](const testing::LeavingPages::Target& target) {
        platform::foundation::RunLoop::main().runOnce();  // a notice would come up on the next turn
        EXPECT_EQ(outcome_->taken(), "");
        EXPECT_EQ(app_->handled,
                  target.whose == Whose::OurSignIn ? std::vector<std::string>{target.asked} : std::vector<std::string>{});
        app_->handled.clear();
        sheet_->asked.clear();
      });
}

TEST_F(SignInPageLeavingTest, APersonsClickOpensWhatALinkOpensAnywhereAndTheServicesPagesLoad) {
  page_->loadRequest(platform::net::URLRequest(*URL::parse(pages_.url("/page", "x"))));
  ASSERT_TRUE(testing::pumpUntil([&] { return page_->request() && !page_->isLoading(); }));
  const struct {
    const char* link;
    std::string seen;
  } clicks[] = {
      {"mailto:a@example.com?attach=/etc/passwd&body=hi", "desktop mailto:a@example.com?body=hi"},
      {"ftp://127.0.0.1:1/file", "desktop ftp://127.0.0.1:1/file"},
      {"smb://share.example/public", LinkOpener::notOpenedMessage("smb")},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.link);
    platform::ui::ControllerTestDriver::navigate(*page_, *URL::parse(click.link), WebView::LinkClicked);
    platform::foundation::RunLoop::main().runOnce();  // a notice comes up on the next turn
    EXPECT_EQ(outcome_->taken(), click.seen);
  }
  // Another of the service's pages loads in the sheet.
  const std::string next = pages_.url("/page", "y");
  platform::ui::ControllerTestDriver::navigate(*page_, *URL::parse(next), WebView::LinkClicked);
  ASSERT_TRUE(testing::pumpUntil([&] { return !page_->isLoading(); }));
  ASSERT_TRUE(page_->request());
  EXPECT_EQ(page_->request()->url().absoluteString(), next);
}

}  // namespace
}  // namespace veltrin
