// The mouse wheel in the real program: Home and Mentions wheeled to the end of their list through the
// display's wheel path load the older page once the wheel stops, as a drag that glides there does, and the
// older rows are drawn in the list as the wheel goes on down.
#include "Classes/shell/MentionsTabScreen.h"
#include "DemoShellTest.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin::testing {
namespace {

using platform::display::TouchTranslator;
using platform::ui::Point;
using platform::ui::Rect;

class WheelOlderPageWiringTest : public DemoShellTest {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    // Pages of 20: the service holds more home statuses and mentions than one page.
    defaults().setInteger(20, SettingsKeys::tweetsToLoad);
  }

  // Where the wheel turns: the middle of the list as the window shows it.
  static Point overList(TimeLineView& screen) {
    const Rect shown = screen.tableView->convertRectToView(screen.tableView->bounds(), nullptr);
    return {shown.midX(), shown.midY()};
  }
  // Wheel turns down at a person's pace until the list stands at its end (or `steps` turns).
  void wheelDown(TimeLineView& screen, int steps = 5000) {
    auto& table = *screen.tableView;
    const Point at = overList(screen);
    for (int step = 0; step < steps && table.contentOffset().y < table.maximumContentOffset().y; ++step) {
      wheel_.wheel(at, 0, TouchTranslator::kWheelStep);
      realTime.advance(0.02);
    }
  }
  // The wheel stops: pauses until the screen asks for its older page, or a few seconds without one.
  bool restUntilOlderPageAsked(TimeLineView& screen) {
    for (int pause = 0; pause < 30 && !screen.twitterClient; ++pause) realTime.advance(0.1);
    return screen.twitterClient != nullptr;
  }

  // The list's rows as a rendering of the window draws them: each row inside the list's frame, with its
  // status, the name it shows and whether its text left ink.
  struct DrawnRow {
    std::shared_ptr<MyStatus> status;
    std::string name;
    bool textInked = false;
  };
  std::vector<DrawnRow> drawnRows(TimeLineView& screen) {
    platform::display::ViewRenderer renderer;
    (void)renderer.renderToImage(*delegate->window());
    auto& table = *screen.tableView;
    const Rect shown = table.convertRectToView(table.bounds(), nullptr);
    std::vector<DrawnRow> rows;
    for (const auto& cell : table.visibleCells()) {
      auto row = std::dynamic_pointer_cast<TimeZoneCell>(cell);
      if (!row || !row->status() || row->isHidden()) continue;
      const Rect frame = row->convertRectToView(row->bounds(), nullptr);
      if (frame.maxY() <= shown.minY() || frame.minY() >= shown.maxY()) continue;
      DrawnRow drawn{row->status()};
      if (auto name = row->contentView()->viewWithTagAs<platform::ui::Label>(2)) drawn.name = name->text();
      if (auto text = row->contentView()->viewWithTag(1)) drawn.textInked = inked(renderer.renderToImage(*text));
      rows.push_back(std::move(drawn));
    }
    return rows;
  }
  static bool inked(const platform::graphics::Image& picture) {
    int ink = 0;
    for (int y = 0; y < picture.pixelHeight(); ++y)
      for (int x = 0; x < picture.pixelWidth(); ++x) ink += picture.pixel(x, y).a > 0 ? 1 : 0;
    return ink > 50;
  }

  TouchTranslator wheel_;
};

TEST_F(WheelOlderPageWiringTest, TheWheelAtTheEndOfHomeAndMentionsLoadsTheirOlderPage) {
  launchAsDemo();
  struct Case {
    const char* label;
    std::function<std::shared_ptr<TimeLineView>()> open;
  };
  const Case cases[] = {
      {"home", [&]() -> std::shared_ptr<TimeLineView> { return tabScreen<HomeTabScreen>(); }},
      {"mentions",
       [&]() -> std::shared_ptr<TimeLineView> {
         auto mentions = selectTab<MentionsTabScreen>();
         if (!mentions || !realTime.runUntil([&] { return !mentions->twitterClient && !delegate->mentions().empty(); }, 30))
           return nullptr;
         settleNotices();
         return mentions;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto screen = c.open();
    ASSERT_NE(screen, nullptr);
    auto& list = screen->shownList();
    const std::size_t before = list.size();
    ASSERT_GE(before, 20u);
    const std::uint64_t oldest = list.back()->ID();

    wheelDown(*screen);
    auto& table = *screen->tableView;
    ASSERT_DOUBLE_EQ(table.contentOffset().y, table.maximumContentOffset().y);
    // At the end the wheel stops: the list comes to rest there and asks for the page below its last row.
    ASSERT_TRUE(restUntilOlderPageAsked(*screen)) << "the wheel came to rest at the end and nothing loaded";
    ASSERT_TRUE(realTime.runUntil([&] { return !screen->twitterClient; }, 30));
    ASSERT_GT(list.size(), before);
    EXPECT_LT(list[before]->ID(), oldest);

    // Wheeling on down, the older rows are drawn below the rows there were.
    wheelDown(*screen, 12);
    const auto rows = drawnRows(*screen);
    int older = 0;
    for (const auto& row : rows) {
      if (row.status->ID() >= oldest) continue;
      ++older;
      EXPECT_TRUE(row.name == row.status->name().text() || row.name == row.status->screenname().text()) << row.name;
      EXPECT_TRUE(row.textInked) << row.status->ID();
    }
    EXPECT_GT(older, 0) << "no older row is drawn in the list";
    // This turn stops short of the new end: it loads nothing more.
    realTime.advance(TouchTranslator::kWheelBurstEnd + platform::ui::ScrollView::kDecelerationDuration + 0.5);
    EXPECT_EQ(screen->twitterClient, nullptr);
    settleNotices();
  }
}

}  // namespace
}  // namespace veltrin::testing
