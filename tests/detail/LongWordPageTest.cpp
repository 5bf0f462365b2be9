// A status page in the real web engine, laid out at the width of the view that shows it: a long unbroken
// word (a long address, a run of letters) wraps inside the page, so nothing reaches past the view's right
// edge and no sideways scroll bar shows. The home pane shows the timeline page, the tweet detail the
// compact one.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/store/StatusPageBuilder.h"
#include "platform/display/WebPage.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "support/XvfbFixture.h"
#include "tests/platform/display/DisplayTestLoop.h"

namespace veltrin::testing {
namespace {

class LoadWatcher : public platform::ui::WebViewDelegate {
 public:
  void webViewDidFinishLoad(platform::ui::WebView&) override { ++ended; }
  void webViewDidFailLoadWithError(platform::ui::WebView&, const platform::foundation::Error& error) override {
    ++ended;
    failure = error.localizedDescription();
  }
  int ended = 0;
  std::string failure;
};

class LongWordPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::TestDriver::reset();
    std::string error;
    ASSERT_TRUE(xvfb_.start(&error)) << error;
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    ASSERT_TRUE(gtk_init_check());
    platform::display::WebPage::install();
  }
  void TearDown() override {
    view_.reset();
    platform::display::WebPage::uninstall();
    platform::ui::TestDriver::reset();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    xvfb_.stop();
  }
  // How far right the page's content reaches when the page is laid out at `viewWidth`, the width of the
  // view that shows it; -1 when the page never loads.
  int contentRight(const std::string& html, int viewWidth) {
    view_ = std::make_shared<platform::ui::WebView>(platform::graphics::Rect(0, 0, viewWidth, 600));
    view_->setDelegate(watcher_);
    watcher_->ended = 0;
    view_->loadHTMLString(html, std::nullopt);
    if (!pumpUntil([&] { return watcher_->ended > 0; }, 60)) return -1;
    const std::string script = "(function () { document.documentElement.style.width = '" + std::to_string(viewWidth) +
                               "px'; var r = document.createRange(); r.selectNodeContents(document.body);"
                               " return String(Math.ceil(r.getBoundingClientRect().right)); })()";
    const std::string right = view_->stringByEvaluatingJavaScriptFromString(script);
    return right.empty() ? -1 : std::atoi(right.c_str());
  }

  XvfbFixture xvfb_;
  std::shared_ptr<LoadWatcher> watcher_ = std::make_shared<LoadWatcher>();
  std::shared_ptr<platform::ui::WebView> view_;
};

TEST_F(LongWordPageTest, ALongWordWrapsInsideThePage) {
  const std::string letters(60, 'w');
  const std::string address = "http://example.com/" + std::string(120, 'a') + "/page";
  struct Case {
    const char* label;
    StatusPageBuilder::Style style;
    std::string text;
  };
  const Case cases[] = {
      {"home pane, letters", StatusPageBuilder::Style::Timeline, "see " + letters + " here"},
      {"home pane, address", StatusPageBuilder::Style::Timeline, "read " + address},
      {"detail, letters", StatusPageBuilder::Style::Compact, letters},
      {"detail, address", StatusPageBuilder::Style::Compact, "read " + address + " now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StatusPageBuilder::Input input;
    input.text = c.text;
    input.age = "5 minutes ago";
    const int right = contentRight(StatusPageBuilder::build(c.style, input).html, 480);
    ASSERT_GT(right, 0) << "the page never loaded: " << watcher_->failure;
    EXPECT_LE(right, 480);
  }
}

}  // namespace
}  // namespace veltrin::testing
