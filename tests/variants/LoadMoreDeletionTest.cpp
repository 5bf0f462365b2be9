// A status deleted on a screen whose list ends in a Load More row: the table's update matches what the
// data source counts after it for every list shape.
#include <gtest/gtest.h>

#include "Classes/variants/LoadMoreTimelineView.h"
#include "VariantsTestSupport.h"
#include "platform/ui/InterfaceFile.h"

namespace veltrin::testing {
namespace {

using Rows = std::vector<std::string>;
using platform::ui::IndexPath;

// A Load More screen that keeps the template's deletion, over a list of its own.
class DeletingLoadMoreScreen : public LoadMoreTimelineView {
 public:
  static std::shared_ptr<DeletingLoadMoreScreen> create() {
    if (!platform::ui::InterfaceFile::exists("TimeLineView")) registerInterfaceFile();
    return std::make_shared<DeletingLoadMoreScreen>();
  }
  int numberOfRows(platform::ui::TableView&, int) override {
    return list.empty() ? 0 : static_cast<int>(list.size()) + (hasMore ? 1 : 0);
  }
  TimelineList list;

 protected:
  TimelineList& timelineList() override { return list; }
  void loadNewest() override {}
};

class LoadMoreDeletionTest : public ScreenTestBase {
 protected:
  void TearDown() override {
    screen.reset();
    ScreenTestBase::TearDown();
  }
  ScriptedReplies destroys{"/statuses/destroy/"};
  std::shared_ptr<DeletingLoadMoreScreen> screen;
};

TEST_F(LoadMoreDeletionTest, TheRowsLeaveWithTheStatusForEveryListShape) {
  struct Case {
    const char* name;
    Rows before;
    int chosen;
    bool emptiedMeanwhile;
    Rows after;
    int rowsAfter;
  };
  const Case cases[] = {
      {"the only status: Load More goes with it", {"90"}, 0, false, {}, 0},
      {"the first of two", {"90", "80"}, 0, false, {"80"}, 2},
      {"the last of two, next to Load More", {"90", "80"}, 1, false, {"90"}, 2},
      {"the list emptied before the answer", {"90"}, 0, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen = DeletingLoadMoreScreen::create();
    for (const auto& row : c.before) screen->list.push_back(statusWithID(std::stoull(row), shell.username));
    screen->hasMore = true;
    screen->view();
    shell.orientation = 1;  // the side strip shows beside the list
    putOnScreen(*screen);
    screen->tableView->reloadData();
    ASSERT_EQ(screen->tableView->numberOfRowsInSection(0), static_cast<int>(c.before.size()) + 1);
    screen->didSelectRow(*screen->tableView, IndexPath::forRow(c.chosen, 0));
    ASSERT_TRUE(tapStripButton(*screen, TimeLineView::kStripDeleteTag));
    ASSERT_TRUE(screen->actionSheet);
    destroys.reply(statusJSON(screen->activeStatus->ID(), shell.username));
    ASSERT_TRUE(ControlFinder::byTitle(*window, "Delete").tap());
    if (c.emptiedMeanwhile) {
      screen->list.clear();
      screen->tableView->reloadData();
    }
    EXPECT_NO_THROW(settle(screen));
    EXPECT_EQ(rowsOf(screen->list), c.after);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), c.rowsAfter);
  }
}

}  // namespace
}  // namespace veltrin::testing
