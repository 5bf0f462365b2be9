// The browser on the real web engine: a page that sets out (a redirect, a refresh, a form posted) for an
// address the engine reads as having a made-up scheme, one that reads like a host and its port
// ("veltrin.made-up:80/x"), is asked about as the engine reads it and refused: nothing is loaded and nothing
// reaches the desktop's opener. A script's click on a link is no person's: it hands nothing to the desktop and
// says nothing. A redirect that goes nowhere leaves the page before it as it was, title line and history.
#include <httplib.h>

#include <signal.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/services/WebViewController.h"
#include "FakeMediaApp.h"
#include "platform/display/WebPage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/EnginePageTest.h"
#include "support/LeavingOutcome.h"
#include "support/LeavingPages.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTree.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::net::URLRequest;
using platform::ui::WebView;

constexpr const char* kMadeUp = "veltrin.made-up:80/";

// Addresses a page of the browser leaves for by itself, each as the engine names it, and the alert the browser
// shows when it is asked about it whoever set out for it (empty for none). The engine sets out by itself for
// no ftp address (only a person's click takes one there), so there is nothing to ask about one.
const struct Outside {
  const char* address;
  const char* alert;
} kOutside[] = {
    {"x-made-up:launch", ""},
    {"mailto:a@example.com?attach=/etc/passwd&body=hi", "You are opening Mail"},
};

// The browser, noting each address it is asked about and how.
class AskedBrowser : public WebViewController {
 public:
  bool webViewShouldStartLoadWithRequest(WebView& view, const URLRequest& request, int type, bool byPerson) override {
    asks.push_back({request.url().absoluteString(), type});
    return WebViewController::webViewShouldStartLoadWithRequest(view, request, type, byPerson);
  }
  void webViewDidFinishLoad(WebView& view) override {
    events.push_back("finished");
    WebViewController::webViewDidFinishLoad(view);
  }
  void webViewDidFailLoadWithError(WebView& view, const platform::foundation::Error& error) override {
    events.push_back("failed " + error.domain + " " + std::to_string(error.code) + " " + error.localizedDescription());
    WebViewController::webViewDidFailLoadWithError(view, error);
  }
  bool asked(const std::string& part, int type) const {
    for (const auto& [address, asked] : asks)
      if (address.find(part) != std::string::npos && asked == type) return true;
    return false;
  }
  std::string describe() const {
    std::string text;
    for (const auto& [address, type] : asks) text += address + " as " + std::to_string(type) + "\n";
    for (const std::string& event : events) text += event + "\n";
    return text;
  }
  std::vector<std::pair<std::string, int>> asks;
  std::vector<std::string> events;  // each load's end: "finished", or "failed DOMAIN CODE TEXT"
};

class BrowserLeavingTest : public testing::EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    outcome_.emplace();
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
    // "/links/N": a page whose one link leaves for kOutside[N]; "/away/N" redirects there.
    server_.server().Get(R"(/links/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("<html><body><a id=\"to\" href=\"" + std::string(kOutside[std::stoi(request.matches[1])].address) +
                               "\">to</a> <a id=\"away\" href=\"/away/" + std::string(request.matches[1]) +
                               "\">away</a></body></html>",
                           "text/html");
    });
    server_.server().Get(R"(/away/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(kOutside[std::stoi(request.matches[1])].address, 302);
    });
    // "/start?to=A": a page whose link "away" leads to "/bounce?to=A", which answers with a redirect to A;
    // "/refreshing?to=A" refreshes to A at once. Both have a link "next" to "/next"; "/start" has one "held" too.
    server_.server().Get("/start", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("<html><body><a id=\"away\" href=\"/bounce?to=" + queryValue(request.get_param_value("to")) +
                               "\">away</a> <a id=\"next\" href=\"/next\">next</a> <a id=\"held\" href=\"/held\">held</a></body></html>",
                           "text/html");
    });
    server_.server().Get("/bounce", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(request.get_param_value("to"), 302);
    });
    server_.server().Get("/refreshing", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + request.get_param_value("to") +
                               "\"></head><body><a id=\"next\" href=\"/next\">next</a></body></html>",
                           "text/html");
    });
    server_.server().Get("/next", [this](const httplib::Request&, httplib::Response& response) {
      ++nextRequests_;
      response.set_content("<html><body>next</body></html>", "text/html");
    });
    // "/held" answers once released (or after a bound): a load under way for as long as a test needs.
    server_.server().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      ++heldRequests_;
      std::unique_lock<std::mutex> lock(heldMutex_);
      held_.wait_for(lock, std::chrono::seconds(60), [this] { return heldReleased_; });
      response.set_content("<html><body>held</body></html>", "text/html");
    });
    server_.start();
    window_ = std::make_shared<platform::ui::Window>();
    window_->makeKeyAndVisible();
    root_ = std::make_shared<platform::ui::ViewController>();
    platform::ui::ViewController::setRootViewController(*window_, root_);
  }
  void TearDown() override {
    releaseHeld();
    if (root_ && root_->modalViewController()) root_->dismissModalViewControllerAnimated(false);
    browser_.reset();
    root_.reset();
    window_.reset();
    server_.stop();
    outcome_.reset();
    EnginePageTest::TearDown();
  }

  // The browser on `path` of the server, once its load has ended.
  bool openBrowser(const std::string& path) {
    browser_ = std::make_shared<AskedBrowser>();
    browser_->setUrl(server_.url(path));
    root_->presentModalViewController(browser_, false);
    return browser_->webView &&
           testing::pumpUntil([&] { return browser_->webView->request() && !browser_->webView->isLoading(); }, 60);
  }
  // `text` escaped as a query's value, as the engine writes it (unreserved letters as they are).
  static std::string queryValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') escaped += char(c);
      else escaped += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return escaped;
  }
  // "/held" answers from now on.
  void releaseHeld() {
    {
      std::lock_guard<std::mutex> lock(heldMutex_);
      heldReleased_ = true;
    }
    held_.notify_all();
  }
  testing::TempHome home_;
  std::atomic<int> nextRequests_ = 0;
  std::atomic<int> heldRequests_ = 0;
  std::mutex heldMutex_;
  std::condition_variable held_;
  bool heldReleased_ = false;
  testing::FakeMediaApp app_;
  testing::LoopbackServer server_;
  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<platform::ui::ViewController> root_;
  std::shared_ptr<AskedBrowser> browser_;
  // Made once the test's application is fresh, which drops the opener of the one before.
  std::optional<testing::LeavingOutcome> outcome_;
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
    EXPECT_EQ(outcome_->taken(), "");
    EXPECT_EQ(browser_->titleLabel->text().find(kMadeUp), std::string::npos) << browser_->titleLabel->text();
    ASSERT_TRUE(browser_->webView->request());
    EXPECT_EQ(browser_->webView->request()->url().absoluteString().find(kMadeUp), std::string::npos);
    root_->dismissModalViewControllerAnimated(false);
  }
}

// The engine asks about a script's click on a link as a clicked link; the browser hands it to no program of
// the desktop and tells nothing of it (mail is asked about, as the browser asks whoever sets out for it).
TEST_F(BrowserLeavingTest, AScriptsClickOnALinkHandsNothingToTheDesktopAndSaysNothing) {
  for (std::size_t i = 0; i < std::size(kOutside); ++i) {
    SCOPED_TRACE(kOutside[i].address);
    ASSERT_TRUE(openBrowser("/links/" + std::to_string(i)));
    testing::LeavingPages::PageScript click(*browser_->webView, "document.getElementById('to').click();");
    ASSERT_TRUE(testing::pumpUntil([&] { return browser_->asked(kOutside[i].address, WebView::LinkClicked); }, 60))
        << browser_->describe();
    platform::foundation::RunLoop::main().runOnce();  // a notice comes up on the next turn
    EXPECT_EQ(outcome_->taken(), kOutside[i].alert);
    root_->dismissModalViewControllerAnimated(false);
  }
}

// A link whose page redirects to an address that goes nowhere: the browser still shows the page the link was
// on, its title line names that page, and its history holds no entry for the redirect, so Back has nothing
// to ask about again.
TEST_F(BrowserLeavingTest, ARedirectThatGoesNowhereLeavesNeitherATitleNorAHistoryEntry) {
  for (std::size_t i = 0; i < std::size(kOutside); ++i) {
    SCOPED_TRACE(kOutside[i].address);
    const std::string page = server_.url("/links/" + std::to_string(i));
    ASSERT_TRUE(openBrowser("/links/" + std::to_string(i)));
    const std::string title = browser_->titleLabel->text();
    browser_->webView->stringByEvaluatingJavaScriptFromString("document.getElementById('away').click(); 'ok'");
    ASSERT_TRUE(testing::pumpUntil([&] {
      return browser_->asked(kOutside[i].address, WebView::Other) && !browser_->webView->isLoading();
    }, 60)) << browser_->describe();
    platform::foundation::RunLoop::main().runOnce();  // a notice comes up on the next turn
    EXPECT_EQ(outcome_->taken(), kOutside[i].alert);
    EXPECT_EQ(browser_->titleLabel->text(), title);
    ASSERT_TRUE(browser_->webView->request());
    EXPECT_EQ(browser_->webView->request()->url().absoluteString(), page);
    EXPECT_FALSE(browser_->webView->canGoBack());
    EXPECT_FALSE(browser_->backButton->isEnabled());
    root_->dismissModalViewControllerAnimated(false);
  }
}

// Once a person has answered Open to a page's redirect to mail, a later redirect that goes nowhere (to mail
// again, or to a made-up scheme) leaves the page, its title line and its history as they were all the same.
TEST_F(BrowserLeavingTest, ARedirectThatGoesNowhereAfterAMailRedirectWasOpenedLeavesTheTitleAndHistoryAsTheyWere) {
  const std::string page = server_.url("/links/1");
  ASSERT_TRUE(openBrowser("/links/1"));
  const std::string title = browser_->titleLabel->text();
  const struct {
    const char* script;  // how the page sets out
    const char* address;  // where the redirect goes
    const char* answer;   // the person's answer to the alert, if one asks
  } redirects[] = {
      {"document.getElementById('away').click(); 'ok'", kOutside[1].address, "Open"},
      {"document.getElementById('away').click(); 'ok'", kOutside[1].address, "Cancel"},
      {"location.href = '/away/0'; 'ok'", kOutside[0].address, nullptr},
      {"document.getElementById('away').click(); 'ok'", kOutside[1].address, "Open"},
  };
  for (const auto& redirect : redirects) {
    SCOPED_TRACE(redirect.script + std::string(" to ") + redirect.address);
    browser_->asks.clear();
    browser_->webView->stringByEvaluatingJavaScriptFromString(redirect.script);
    ASSERT_TRUE(testing::pumpUntil([&] {
      return browser_->asked(redirect.address, WebView::Other) && !browser_->webView->isLoading();
    }, 60)) << browser_->describe();
    platform::foundation::RunLoop::main().runOnce();  // a notice comes up on the next turn
    if (redirect.answer) {
      ASSERT_TRUE(platform::ui::ControllerTestDriver::answerAlert(redirect.answer));
    }
    EXPECT_EQ(browser_->titleLabel->text(), title);
    ASSERT_TRUE(browser_->webView->request());
    EXPECT_EQ(browser_->webView->request()->url().absoluteString(), page);
    EXPECT_FALSE(browser_->webView->canGoBack());
    EXPECT_FALSE(browser_->backButton->isEnabled());
  }
  EXPECT_EQ(outcome_->taken(), "desktop mailto:a@example.com?body=hi; desktop mailto:a@example.com?body=hi");
}

// A redirect (a 302 answer, or a refresh) to an address of a scheme the browser loads no page of goes nowhere,
// whatever the scheme and however the browser answers it (mail asks first): the page before it stays with its
// title line, its history (Back and Forward off) and its links, the next of which loads.
TEST_F(BrowserLeavingTest, ARedirectToASchemeTheBrowserDoesNotLoadLeavesThePageItsTitleHistoryAndLinks) {
  const struct {
    const char* address;
    const char* answer;  // the person's answer to the alert that asks first, if one does
    // Whether the engine asks about a refresh to it (it drops the others by itself, asking nobody).
    bool refreshAsked;
  } targets[] = {
      {"file:///etc/hostname", nullptr, false},
      {"ftp://127.0.0.1:1/file", nullptr, false},
      {"data:text/html,%3Cp%3Ea%20data%20page%3C/p%3E", nullptr, true},
      {"javascript:document.title='ran'", nullptr, false},
      {"tel:+15551234", nullptr, true},
      {"mailto:a@example.com", "Cancel", true},
      {"mailto:a@example.com", "Open", true},
      {"x-made-up:launch", nullptr, true},
  };
  const struct {
    const char* name;
    const char* page;  // the page the browser opens on
    bool click;        // its link "away" is followed, which redirects; else the page refreshes as it loads
  } ways[] = {
      {"302", "/start", true},
      {"refresh", "/refreshing", false},
  };
  for (const auto& way : ways) {
    for (const auto& target : targets) {
      SCOPED_TRACE(std::string(way.name) + " to " + target.address + (target.answer ? std::string(", ") + target.answer : ""));
      const std::string page = server_.url(way.page) + "?to=" + queryValue(target.address);
      browser_ = std::make_shared<AskedBrowser>();
      browser_->setUrl(page);
      root_->presentModalViewController(browser_, false);
      ASSERT_TRUE(browser_->webView);
      WebView& web = *browser_->webView;
      ASSERT_TRUE(testing::pumpUntil([&] { return !browser_->events.empty() && !web.isLoading(); }, 60))
          << browser_->describe();
      const std::string title = browser_->titleLabel->text();
      if (way.click) {
        const std::size_t ended = browser_->events.size();
        web.stringByEvaluatingJavaScriptFromString("document.getElementById('away').click(); 'ok'");
        ASSERT_TRUE(testing::pumpUntil([&] { return browser_->events.size() > ended && !web.isLoading(); }, 60))
            << browser_->describe();
      }
      if (!way.click && target.refreshAsked) {
        ASSERT_TRUE(testing::pumpUntil([&] { return browser_->asked(target.address, WebView::Other); }, 60))
            << browser_->describe();
      }
      platform::foundation::RunLoop::main().runOnce();  // an alert comes up on the next turn
      if (target.answer) {
        ASSERT_TRUE(testing::pumpUntil([&] { return platform::ui::ControllerTestDriver::visibleAlert() != nullptr; }, 60))
            << browser_->describe();
        ASSERT_TRUE(platform::ui::ControllerTestDriver::answerAlert(target.answer));
      }
      EXPECT_EQ(browser_->titleLabel->text(), title) << browser_->describe();
      ASSERT_TRUE(web.request());
      EXPECT_EQ(web.request()->url().absoluteString(), page) << browser_->describe();
      EXPECT_FALSE(web.canGoBack());
      EXPECT_FALSE(browser_->backButton->isEnabled());
      EXPECT_FALSE(web.canGoForward());
      EXPECT_FALSE(browser_->forwardButton->isEnabled());
      // The page before shows (the engine may have loaded it again, having emptied it or lost its process).
      EXPECT_TRUE(testing::pumpUntil([&] {
        return web.stringByEvaluatingJavaScriptFromString("document.getElementById('next') ? 'shown' : 'gone'") == "shown";
      }, 60));

      const int before = nextRequests_;
      web.stringByEvaluatingJavaScriptFromString("document.getElementById('next').click(); 'ok'");
      ASSERT_TRUE(testing::pumpUntil([&] {
        return nextRequests_ > before && web.request() && web.request()->url().absoluteString() == server_.url("/next") &&
               !web.isLoading();
      }, 60)) << browser_->describe();
      EXPECT_EQ(browser_->titleLabel->text(), server_.url("/next"));
      EXPECT_TRUE(browser_->backButton->isEnabled());
      EXPECT_EQ(web.stringByEvaluatingJavaScriptFromString("document.body.textContent"), "next");
      root_->dismissModalViewControllerAnimated(false);
      outcome_->taken();
    }
  }
}

// A page's ordinary link (no redirect away) whose load loses its web process before it shows anything fails,
// saying how the process ended, and the browser tells the failure: only a redirect the engine ends its process
// on goes nowhere quietly. So whether the process is ended on purpose or dies as a crash does (which the
// engine reports as it reports its end on such a redirect).
TEST_F(BrowserLeavingTest, ALinksLoadThatLosesItsWebProcessFailsAndTheBrowserTellsIt) {
  using testing::ProcessTree;
  const struct {
    const char* name;
    bool crash;  // the process is killed outright, else the engine ends it
    int code;
    const char* words;
  } ends[] = {
      {"ended", false, WebView::ProcessEnded, "The page's web process was ended."},
      {"killed", true, WebView::ProcessCrashed, "The page's web process crashed."},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    const std::vector<pid_t> before = ProcessTree::descendantsNamed(::getpid(), ProcessTree::kWebProcess);
    browser_ = std::make_shared<AskedBrowser>();
    browser_->setUrl(server_.url("/start") + "?to=" + queryValue(server_.url("/next")));
    root_->presentModalViewController(browser_, false);
    ASSERT_TRUE(browser_->webView);
    WebView& web = *browser_->webView;
    ASSERT_TRUE(testing::pumpUntil([&] { return !browser_->events.empty() && !web.isLoading(); }, 60))
        << browser_->describe();
    ASSERT_EQ(browser_->events.back(), "finished");
    // The browser's page has a web process of its own: the one that came with it.
    std::vector<pid_t> own;
    for (pid_t pid : ProcessTree::descendantsNamed(::getpid(), ProcessTree::kWebProcess))
      if (std::find(before.begin(), before.end(), pid) == before.end()) own.push_back(pid);
    ASSERT_EQ(own.size(), 1u) << "web processes that came with the browser's page";
    ASSERT_GT(own[0], 0);

    const int held = heldRequests_;
    const std::size_t ended = browser_->events.size();
    web.stringByEvaluatingJavaScriptFromString("document.getElementById('held').click(); 'ok'");
    ASSERT_TRUE(testing::pumpUntil([&] { return heldRequests_ > held && web.isLoading(); }, 60)) << browser_->describe();
    if (end.crash) ASSERT_EQ(::kill(own[0], SIGKILL), 0);
    else webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(static_cast<platform::display::WebPage*>(web.engine())->widget()));
    ASSERT_TRUE(testing::pumpUntil([&] { return browser_->events.size() > ended && !web.isLoading(); }, 60))
        << browser_->describe();
    EXPECT_EQ(browser_->events.back(), std::string("failed ") + WebView::kWebProcessErrorDomain + " " +
                                           std::to_string(end.code) + " " + end.words);
    EXPECT_EQ(app_.notice, platform::ui::StringTable::localizedString("FailedLoadingpage!"));
    root_->dismissModalViewControllerAnimated(false);
    app_.takeDownNotice();  // its time is not waited for
  }
}

}  // namespace
}  // namespace veltrin
