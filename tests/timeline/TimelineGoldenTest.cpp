// Golden pictures of the home screen with its pane showing: landscape in the dark look, beside the list,
// and portrait in the light look, uncovered by the list.
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "store/FakeModelApp.h"
#include "support/GoldenImage.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

class TimelineGoldenTest : public TimelineScreenTest {};

TEST_F(TimelineGoldenTest, GoldenHomeScreensWithThePaneShowing) {
  struct Case {
    const char* golden;
    int orientation, theme;
  };
  for (const Case& c : {Case{"home-landscape-dark-pane", 1, 0}, Case{"home-portrait-light-pane", 0, 1}}) {
    SCOPED_TRACE(c.golden);
    shell.list.clear();
    shell.orientation = c.orientation;
    shell.theme = c.theme;
    shell.splitSetting = 1;
    FakeModelApp model(shell.username);  // the statuses' text takes the look's colours
    model.theme = c.theme;
    model.orientation = c.orientation;
    for (std::uint64_t id : {50, 40, 30, 20, 10}) shell.list.push_back(readRow(std::to_string(id)));
    load();
    putOnScreen();
    screen->initializeFirstLoad();
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, platform::ui::IndexPath::forRow(1, 0)));
    platform::ui::TestDriver::advance(1);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    platform::display::ViewRenderer renderer;
    renderer.setScale(0.5);
    EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*screen->view()), veltrin::testing::sourceDir() + "/tests/timeline/golden", c.golden));
  }
}

}  // namespace
}  // namespace veltrin::testing
