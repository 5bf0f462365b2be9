// A web view with an engine behind it (a recording stand-in here): loads go to the engine, the view keeps
// the history of what the engine navigates to, delegates hear the engine's events only for the load in
// progress, and scripts are answered by the engine.
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"

namespace {

using namespace platform;

class RecordingEngine : public ui::WebViewEngine {
 public:
  void load(const net::URLRequest& request, const std::optional<std::string>& html,
            const std::optional<foundation::URL>&) override {
    loads.push_back(html ? "html:" + *html : request.url().absoluteString());
  }
  void stop() override { ++stops; }
  std::string evaluate(const std::string& script) override { return "ran " + script; }
  std::vector<std::string> loads;
  int stops = 0;
};

class Events : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request, int type, bool) override {
    log.push_back("ask " + request.url().absoluteString() + " " + std::to_string(type));
    return true;
  }
  void webViewDidStartLoad(ui::WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(ui::WebView&) override { log.push_back("finish"); }
  void webViewDidFailLoadWithError(ui::WebView&, const foundation::Error& error) override {
    log.push_back("fail " + std::to_string(error.code));
  }
  std::vector<std::string> log;
};

TEST(WebViewEngineTest, TheEngineLoadsReportsAndRunsScriptsWhileTheViewKeepsTheHistory) {
  ui::TestDriver::reset();
  std::shared_ptr<RecordingEngine> engine;
  ui::WebView::setEngineFactory([&](ui::WebView&) { return engine = std::make_shared<RecordingEngine>(); });
  auto view = std::make_shared<ui::WebView>();
  auto events = std::make_shared<Events>();
  view->setDelegate(events);
  auto base = foundation::URL::parse("http://example.com/");
  view->loadHTMLString("<p>first</p>", base);
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->loads, std::vector<std::string>{"html:<p>first</p>"});
  // Nothing is told before the engine reports, and a stale finish after the real one is ignored.
  foundation::RunLoop::main().runOnce(0);
  EXPECT_EQ(events->log, std::vector<std::string>{"ask http://example.com/ 5"});
  view->engineDidStartLoad();
  view->engineDidFinishLoad();
  view->engineDidFinishLoad();
  EXPECT_EQ(events->log, (std::vector<std::string>{"ask http://example.com/ 5", "start", "finish"}));

  // A link the page follows: asked, then a new page in the history, redirected once.
  auto next = *foundation::URL::parse("http://example.com/next");
  EXPECT_TRUE(view->engineShouldStartLoad(net::URLRequest(next), ui::WebView::LinkClicked, true));
  view->engineWillLoad(net::URLRequest(next), false);
  view->engineDidStartLoad();
  view->engineWillLoad(net::URLRequest(*foundation::URL::parse("http://example.com/landed")), true);
  view->engineDidFinishLoad();
  EXPECT_EQ(view->request()->url().absoluteString(), "http://example.com/landed");
  EXPECT_TRUE(view->canGoBack());
  EXPECT_FALSE(view->isLoading());

  // A link whose load is refused where it is redirected goes nowhere: the page it was on stays the current
  // one, with no history entry for the load, which ends as cancelled.
  events->log.clear();
  view->engineWillLoad(net::URLRequest(*foundation::URL::parse("http://example.com/away")), false);
  view->engineDidStartLoad();
  EXPECT_TRUE(view->canGoBack());
  view->engineRedirectRefused();
  EXPECT_EQ(events->log, (std::vector<std::string>{"start", "fail " + std::to_string(ui::WebView::kCancelledErrorCode)}));
  EXPECT_EQ(view->request()->url().absoluteString(), "http://example.com/landed");
  EXPECT_FALSE(view->isLoading());
  EXPECT_FALSE(view->canGoForward());

  // Back shows the page before it again through the engine.
  view->goBack();
  EXPECT_EQ(engine->loads.back(), "html:<p>first</p>");
  EXPECT_FALSE(view->canGoBack());
  EXPECT_TRUE(view->canGoForward());

  // Stopping stops the engine and tells the delegate the load was cancelled.
  events->log.clear();
  view->engineDidStartLoad();
  view->stopLoading();
  EXPECT_EQ(engine->stops, 1);
  EXPECT_EQ(events->log, (std::vector<std::string>{"start", "fail " + std::to_string(ui::WebView::kCancelledErrorCode)}));
  view->engineDidFailLoad(foundation::Error("x", 1, "late"));
  EXPECT_EQ(events->log.size(), 2u);

  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("1 + 1"), "ran 1 + 1");
  EXPECT_EQ(view->evaluatedScripts(), std::vector<std::string>{"1 + 1"});

  ui::WebView::setEngineFactory({});
  view.reset();
  ui::TestDriver::reset();
}

}  // namespace
