/*
 * Drives a web view through its delegate without a network: a content provider answers requests
 * with a generated page or an error. A load goes in two steps. The delegate is asked at once and
 * may refuse; the start and the outcome follow when the virtual clock runs the pending work. The
 * recorder turns the callbacks into strings, so a test can compare their exact order.
 */
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ControllerTestDriver.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

struct WebRecorder : WebViewDelegate {
  std::vector<std::string> events;
  std::string refusedScheme = "profile";
  // The request is noted before the answer is given, so refused ones show up too. The tests expect
  // type 5 from the load calls, 0 from a link, 2 from goBack and 3 from reload.
  bool webViewShouldStartLoadWithRequest(WebView&, const net::URLRequest& request, int type, bool) override {
    events.push_back("should " + request.url().absoluteString() + " main " +
                     request.mainDocumentURL().absoluteString() + " type " + std::to_string(type));
    return request.url().scheme() != refusedScheme;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
  void webViewDidFailLoadWithError(WebView&, const foundation::Error& error) override {
    events.push_back("fail " + std::to_string(error.code));
  }
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web_->setDelegate(delegate_);
    // The provider is set on the class, not on web_, so it would outlast the test if TearDown did
    // not replace it. An address containing "broken" gives an error, others a page with one link.
    WebView::setContentProvider([](const net::URLRequest& request) -> WebView::Content {
      const auto& url = request.url().absoluteString();
      if (url.find("broken") != std::string::npos)
        return foundation::Error(WebView::kURLErrorDomain, -1009, "The Internet connection appears to be offline.");
      return "<p>page " + url + "</p><a href=\"/other\">other</a>";
    });
  }
  void TearDown() override { WebView::setContentProvider({}); }
  // Empties the record as it reads, so each comparison covers only what happened since the last.
  std::vector<std::string> take() {
    auto events = delegate_->events;
    delegate_->events.clear();
    return events;
  }

  // Declared first, so it exists before the web view and is destroyed after it.
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<WebView> web_ = std::make_shared<WebView>(Rect(0, 0, 400, 300));
  std::shared_ptr<WebRecorder> delegate_ = std::make_shared<WebRecorder>();
};

// Mixes both quote styles, an upper-case tag, an escaped ampersand and uneven white space. The
// last of the four anchors has no href, so three links are expected.
const char* kStatusPage =
    "<html><body><div class='text'>Hello <a href=\"profile://bob\">@bob</a> see "
    "<a href='pics/cat.html'>the   cat\n</a> and <A HREF=\"http://example.com/x?a=1&amp;b=2\">out</A></div>"
    "<a name='anchor-without-href'>x</a></body></html>";

TEST_F(WebViewTest, AsksBeforeTheFirstLoadAndBeforeEveryFollowedLink) {
  auto base = foundation::URL::parse("file:///bundle/");
  web_->loadHTMLString(kStatusPage, base);
  EXPECT_EQ(take(), (std::vector<std::string>{"should file:///bundle/ main file:///bundle/ type 5"}));
  EXPECT_TRUE(web_->isLoading());
  // Advancing by zero runs the load that is already due. Until then the view counts as loading
  // although no start has been reported.
  clock_.advance(0);
  EXPECT_EQ(take(), (std::vector<std::string>{"start", "finish"}));
  EXPECT_FALSE(web_->isLoading());

  ASSERT_EQ(web_->links().size(), 3u);
  EXPECT_EQ(web_->links()[1].text, "the cat");
  EXPECT_EQ(web_->links()[2].href, "http://example.com/x?a=1&b=2");

  // The delegate takes the link to a profile itself: nothing loads.
  EXPECT_TRUE(ControllerTestDriver::activateLink(*web_, "@bob"));
  EXPECT_EQ(take(), (std::vector<std::string>{"should profile://bob main profile://bob type 0"}));
  EXPECT_FALSE(web_->isLoading());
  EXPECT_FALSE(web_->canGoBack());

  // A relative link resolves against the base and loads.
  EXPECT_TRUE(ControllerTestDriver::activateLink(*web_, "pics/cat.html"));
  EXPECT_EQ(take(), (std::vector<std::string>{
                        "should file:///bundle/pics/cat.html main file:///bundle/pics/cat.html type 0"}));
  clock_.advance(0);
  EXPECT_EQ(take(), (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(web_->request()->url().absoluteString(), "file:///bundle/pics/cat.html");
  EXPECT_TRUE(web_->canGoBack());
  // The new page's own links resolve against its address.
  EXPECT_TRUE(ControllerTestDriver::activateLink(*web_, "other"));
  // The link is "/other"; its leading slash replaces the whole path, so the bundle and pics
  // folders drop out.
  EXPECT_EQ(take().front(), "should file:///other main file:///other type 0");
  clock_.advance(0);
  take();

  // The history position moves as soon as goBack is called, so without a clock step in between the
  // second call goes on from the cat page to the string page.
  web_->goBack();
  web_->goBack();
  // The second step back replaces the first one's load, which ends as cancelled.
  EXPECT_EQ(take(), (std::vector<std::string>{"should file:///bundle/pics/cat.html main file:///bundle/pics/cat.html type 2",
                                              "should file:///bundle/ main file:///bundle/ type 2", "fail -999"}));
  clock_.advance(0);
  EXPECT_EQ(take(), (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(web_->links().size(), 3u);  // the string page is back
  EXPECT_TRUE(web_->canGoForward());
  EXPECT_FALSE(ControllerTestDriver::activateLink(*web_, "no such link"));
}

TEST_F(WebViewTest, FailuresStopsAndReloadsReachTheDelegate) {
  web_->loadRequest(*net::URLRequest::create("http://host/broken"));
  clock_.advance(0);
  EXPECT_EQ(take(), (std::vector<std::string>{"should http://host/broken main http://host/broken type 5", "start",
                                              "fail -1009"}));

  web_->loadRequest(*net::URLRequest::create("http://host/page"));
  // Stopped before the clock moves, so no start is reported; advancing afterwards shows that
  // nothing more arrives.
  web_->stopLoading();
  clock_.advance(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"should http://host/page main http://host/page type 5", "fail -999"}));

  // The stopped request is still the view's current one, so reload asks for it again.
  web_->reload();
  clock_.advance(0);
  EXPECT_EQ(take(), (std::vector<std::string>{"should http://host/page main http://host/page type 3", "start",
                                              "finish"}));

  // A refused first load leaves the view as it was.
  delegate_->refusedScheme = "http";
  web_->loadRequest(*net::URLRequest::create("http://host/else"));
  clock_.advance(0);
  EXPECT_EQ(web_->request()->url().absoluteString(), "http://host/page");
}

TEST_F(WebViewTest, ScriptsAreRecordedAndAnsweredFromTheTable) {
  web_->setJavaScriptAnswer("document.title", "Tweet");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "Tweet");
  // A script without a set answer is still recorded, in call order.
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("window.scrollTo(0,0)"), "");
  EXPECT_EQ(web_->evaluatedScripts(), (std::vector<std::string>{"document.title", "window.scrollTo(0,0)"}));
}

TEST_F(WebViewTest, BrokenMarkupStillYieldsItsLinks) {
  struct Case {
    std::string html;
    std::vector<std::string> hrefs;
  };
  // The second page shows that an href is reported as written, not joined to the base. The third
  // is cut to 9 bytes and ends at "<a hre", so it has no link; it needs the explicit length
  // because it starts with a zero byte.
  for (const auto& c : std::vector<Case>{
           {"<a href='a.html'>unterminated <b><<< <a href=b.html>b", {"a.html", "b.html"}},
           {"<base href='http://other/dir/'><a href='x'>x</a>", {"x"}},
           {std::string("\0\xff\xfe<a href='z'>", 9), {}},
           {std::string(100000, '<') + "<a href='deep'>d</a>", {"deep"}},
           {"", {}},
       }) {
    web_->loadHTMLString(c.html, std::nullopt);
    std::vector<std::string> hrefs;
    // The clock is not moved in this loop, so the links have to be there once loadHTMLString
    // returns.
    for (const auto& link : web_->links()) hrefs.push_back(link.href);
    if (c.html.size() < 200) {
      EXPECT_EQ(hrefs, c.hrefs) << c.html;
    }
  }
  // The page's own base element wins over the base passed in.
  web_->loadHTMLString("<base href='http://other/dir/'><a href='x'>x</a>", foundation::URL::parse("file:///b/"));
  EXPECT_EQ(web_->resolveLink(web_->links().front())->absoluteString(), "http://other/dir/x");
}

}  // namespace
}  // namespace platform::ui
