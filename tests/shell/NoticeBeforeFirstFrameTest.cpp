// The failure of a refresh that lands while the window waits for its first frame (a slow start): on each tab
// the launch refreshes, the notice shows only once that frame is drawn, for its whole second from then,
// over the tab that is shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/shell/MentionsTabScreen.h"
#include "DemoShellTest.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace veltrin::testing {
namespace {

struct RefreshedTab {
  const char* name;
  std::function<std::shared_ptr<TimeLineView>(DemoShellTest&)> open;
};

class NoticeBeforeFirstFrameTest : public DemoShellTest, public ::testing::WithParamInterface<RefreshedTab> {
 public:
  template <typename Screen>
  std::shared_ptr<TimeLineView> openTab() {
    return selectTab<Screen>();
  }
};

TEST_P(NoticeBeforeFirstFrameTest, TheFailureShowsForItsSecondFromTheFirstFrame) {
  launchAsDemo();
  auto screen = GetParam().open(*this);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(realTime.runUntil([&] { return !screen->twitterClient; }, 30));
  settleNotices();

  auto& window = *delegate->window();
  window.setAwaitsFirstFrame(true);
  service.kill();
  platform::net::ConnectionPool::current().closeAll();
  screen->getTimeline();
  ASSERT_TRUE(realTime.runUntil([&] { return !screen->twitterClient; }, 30));
  realTime.advance(1.5);
  EXPECT_EQ(shownNotice(*screen->view()), nullptr) << "the notice went up before the window was drawn";

  platform::ui::Application::shared().didShowFirstFrame();
  auto notice = shownNotice(*screen->view());
  ASSERT_NE(notice, nullptr) << "the failure never showed";
  EXPECT_EQ(notice->text(), "Could not connect to the server.");
  EXPECT_TRUE(noticeDrawnInWindow(*screen->view()));
  realTime.advance(0.9);
  EXPECT_NE(shownNotice(*screen->view()), nullptr) << "the notice was cut short";
  realTime.advance(0.2);
  realTime.advance(0.3);  // the panel's way out
  EXPECT_EQ(shownNotice(*screen->view()), nullptr);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, NoticeBeforeFirstFrameTest,
    ::testing::Values(RefreshedTab{"Home", [](DemoShellTest& t) {
                        return static_cast<NoticeBeforeFirstFrameTest&>(t).openTab<HomeTabScreen>();
                      }},
                      RefreshedTab{"Mentions", [](DemoShellTest& t) {
                        return static_cast<NoticeBeforeFirstFrameTest&>(t).openTab<MentionsTabScreen>();
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::testing
