// The browser on the real web engine: a page that sets out (a redirect, a refresh, a form posted) for an
// address the engine reads as having a made-up scheme, one that reads like a host and its port
// ("veltrin.made-up:80/x"), is asked about as the engine reads it and refused: nothing is loaded and nothing
// reaches the desktop's opener.
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/services/WebViewController.h"
#include "FakeMediaApp.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/EnginePageTest.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::URL;
using platform::net::URLRequest;
using platform::ui::Application;
using platform::ui::WebView;

constexpr const char* kMadeUp = "veltrin.made-up:80/";

// The browser, noting each address it is asked about and how.
class AskedBrowser : public WebViewController {
 public:
  bool webViewShouldStartLoadWithRequest(WebView& view, const URLRequest& request, int type) override {
    asks.push_back({request.url().absoluteString(), type});
    return WebViewController::webViewShouldStartLoadWithRequest(view, request, type);
  }
  bool asked(const std::string& part, int type) const {
    for (const auto& [address, asked] : asks)
      if (address.find(part) != std::string::npos && asked == type) return true;
    return false;
  }
  std::string describe() const {
    std::string text;
    for (const auto& [address, type] : asks) text += address + " as " + std::to_string(type) + "\n";
    return text;
  }
  std::vector<std::pair<std::string, int>> asks;
};

class BrowserLeavingTest : public testing::EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    // The desktop's opener, standing in for the one the display installs: it records what it is handed.
    Application::shared().setURLOpener(
        [this](const URL& url) {
          desktop_.push_back(url.absoluteString());
          return true;
        },
        [](const URL&) { return true; });
    server_.server().Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(std::string(kMadeUp) + "redirected", 302);
    });
    server_.server().Get("/refresh", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + std::string(kMadeUp) +
                               "refreshed\"></head><body>refresh</body></html>",
                           "text/html");
    });
    server_.server().Get("/form", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><body><form method=\"post\" action=\"" + std::string(kMadeUp) +
                               "posted\"><input name=\"q\" value=\"1\"></form></body></html>",
                           "text/html");
    });
    server_.start();
    window_ = std::make_shared<platform::ui::Window>();
    window_->makeKeyAndVisible();
    root_ = std::make_shared<platform::ui::ViewController>();
    platform::ui::ViewController::setRootViewController(*window_, root_);
  }
  void TearDown() override {
    if (root_ && root_->modalViewController()) root_->dismissModalViewControllerAnimated(false);
    browser_.reset();
    root_.reset();
    window_.reset();
    server_.stop();
    Application::shared().setURLOpener({}, {});
    EnginePageTest::TearDown();
  }

  testing::TempHome home_;
  testing::FakeMediaApp app_;
  testing::LoopbackServer server_;
  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<platform::ui::ViewController> root_;
  std::shared_ptr<AskedBrowser> browser_;
  std::vector<std::string> desktop_;
};

TEST_F(BrowserLeavingTest, APageSettingOutForADottedMadeUpSchemeReachesNeitherTheEngineNorTheDesktop) {
  const struct {
    const char* way;
    const char* path;
    const char* target;
    int navigationType;  // as the engine asks about it
    bool submit;         // the page's form is sent once it has loaded (the page's own scripts do not run)
  } ways[] = {
      {"redirect", "/redirect", "redirected", WebView::Other, false},
      {"refresh", "/refresh", "refreshed", WebView::Other, false},
      {"form", "/form", "posted", WebView::FormSubmitted, true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    browser_ = std::make_shared<AskedBrowser>();
    browser_->setUrl(server_.url(way.path));
    root_->presentModalViewController(browser_, false);
    ASSERT_TRUE(browser_->webView);
    const std::string target = std::string(kMadeUp) + way.target;
    if (way.submit) {
      ASSERT_TRUE(testing::pumpUntil([&] { return browser_->webView->request() && !browser_->webView->isLoading(); }, 60));
      browser_->webView->stringByEvaluatingJavaScriptFromString("document.forms[0].submit(); 'ok'");
    }
    ASSERT_TRUE(testing::pumpUntil([&] { return browser_->asked(target, way.navigationType); }, 60))
        << browser_->describe();
    // The view's answer and whatever it hands over come in the same turn as the question.
    EXPECT_TRUE(desktop_.empty()) << desktop_.front();
    EXPECT_EQ(browser_->titleLabel->text().find(kMadeUp), std::string::npos) << browser_->titleLabel->text();
    ASSERT_TRUE(browser_->webView->request());
    EXPECT_EQ(browser_->webView->request()->url().absoluteString().find(kMadeUp), std::string::npos);
    root_->dismissModalViewControllerAnimated(false);
    desktop_.clear();
  }
}

}  // namespace
}  // namespace veltrin
