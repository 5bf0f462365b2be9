// The pane beside the list right after a launch lying on its side with the split view, in the real program:
// the tab the launch comes back on loads when the window first lays it out, after the launch has read the
// stored statuses, so with stored rows its pane shows the list's first whole; with none it shows nothing of
// a status.
#include "Classes/shell/SettingsKeys.h"
#include "Classes/timeline/TimeLineView.h"
#include "RealTabsTest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/PlainWords.h"

namespace veltrin::testing {
namespace {

using platform::ui::Device;
using platform::ui::Rect;

class LaunchPaneTest : public RealTabsTest {
 protected:
  void SetUp() override {
    RealTabsTest::SetUp();
    seedAccounts({"ann"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    defaults().setInteger(1, SettingsKeys::split);
    Application::shared().setStatusBarOrientation(Device::LandscapeLeft, false, 0);
    Device::current().setOrientation(Device::LandscapeLeft);
  }
  void TearDown() override {
    RealTabsTest::TearDown();
    Application::shared().setStatusBarOrientation(Device::Portrait, false, 0);
    Device::current().setOrientation(Device::Portrait);
  }

  // Empty when the pane shows row 0 of its list whole: its header and page name that status and the pane
  // lies inside the window; else what is amiss.
  static std::string paneMisses(TimeLineView& screen) {
    if (!screen.isViewLoaded()) return "the tab never loaded";
    const auto& list = screen.shownList();
    if (list.empty()) return "the list is empty";
    if (screen.topView->isHidden() || !screen.topView->window()) return "the pane is hidden";
    const auto& first = list.front();
    if (screen.activeStatus != first || screen.activeTweetIndex != 0) return "the pane holds another row";
    std::string misses;
    if (screen.fullName->text() != first->name().text()) misses += " header \"" + screen.fullName->text() + "\";";
    const std::string page = screen.tweetContent->html();
    for (const auto& word : plainWords(first->tweetText().text()))
      if (page.find(word) == std::string::npos) misses += " the page lacks \"" + word + "\";";
    const Rect pane = screen.topView->convertRectToView(screen.topView->bounds(), nullptr);
    const Rect window = screen.topView->window()->bounds();
    const Rect across{0, 0, std::max(window.width(), window.height()), std::min(window.width(), window.height())};
    if (pane.width() <= 0 || pane.minX() < 0 || pane.minY() < 0 || pane.maxX() > across.maxX() + 0.5 ||
        pane.maxY() > across.maxY() + 0.5)
      misses += " the pane is cut;";
    return misses;
  }
};

struct LaunchCase {
  const char* name;
  int homeRows;  // stored home rows (mentions are stored as well)
  int tab;       // the tab the launch comes back on
  bool paneShown;
};

void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

class LaunchPaneCases : public LaunchPaneTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchPaneCases, ThePaneShowsTheFirstStoredRowWholeOrNothing) {
  const LaunchCase& c = GetParam();
  seedStoredRows("ann", c.homeRows);
  defaults().setInteger(c.tab, SettingsKeys::lastTabBarVisited);
  launch();
  // The launch's turn of the run loop ends and the window lays out, as before the first frame.
  clock.advance(0.01);
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ASSERT_EQ(tabs().selectedIndex(), c.tab);
  auto* screen = dynamic_cast<TimeLineView*>(tabs().selectedViewController().get());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->isViewLoaded()) << "the selected tab never loaded";
  if (c.paneShown) {
    EXPECT_EQ(paneMisses(*screen), "");
  } else {
    EXPECT_TRUE(screen->topView->isHidden());
    EXPECT_EQ(screen->activeStatus, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Launches, LaunchPaneCases,
                         ::testing::Values(LaunchCase{"home_with_rows", 3, 0, true},
                                           LaunchCase{"home_without_rows", 0, 0, false},
                                           LaunchCase{"mentions_with_rows", 3, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::testing
