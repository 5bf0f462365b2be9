#pragma once
// What the tests of status pages in the real web engine share: a private X server, the engine installed,
// and a web view of a given width that loads a page and waits for the load to end.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/WebPage.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "support/XvfbFixture.h"
#include "tests/platform/display/DisplayTestLoop.h"

namespace veltrin::testing {

class EnginePageTest : public ::testing::Test {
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

  // Loads `html` into a view `width` wide (the one before when it has that width); false when the load does
  // not end within pumpUntil's bound, which allows for a web process started cold on a loaded machine. After
  // it, `view()` shows the page.
  bool load(const std::string& html, int width) {
    if (!view_ || view_->frame().width() != width) {
      view_ = std::make_shared<platform::ui::WebView>(platform::graphics::Rect(0, 0, width, 600));
      view_->setDelegate(loads_);
    }
    loads_->ended = 0;
    loads_->failure.clear();
    view_->loadHTMLString(html, std::nullopt);
    return pumpUntil([&] { return loads_->ended > 0; });
  }
  platform::ui::WebView& view() { return *view_; }
  // Why the last load failed; empty when it did not.
  const std::string& loadFailure() const { return loads_->failure; }

 private:
  class Loads : public platform::ui::WebViewDelegate {
   public:
    void webViewDidFinishLoad(platform::ui::WebView&) override { ++ended; }
    void webViewDidFailLoadWithError(platform::ui::WebView&, const platform::foundation::Error& error) override {
      ++ended;
      failure = error.localizedDescription();
    }
    int ended = 0;
    std::string failure;
  };

  XvfbFixture xvfb_;
  std::shared_ptr<Loads> loads_ = std::make_shared<Loads>();
  std::shared_ptr<platform::ui::WebView> view_;
};

}  // namespace veltrin::testing
