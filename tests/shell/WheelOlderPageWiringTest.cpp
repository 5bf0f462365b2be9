// The mouse wheel in the real program: Home and Mentions wheeled to the end of their list through the
// display's wheel path load the older page once the wheel stops, as a drag that glides there does, and the
// older rows are drawn in the list as the wheel goes on down. An older page that fails is not asked again
// at each wheel stop while its notice is up.
#include "Classes/shell/MentionsTabScreen.h"
#include "DemoShellTest.h"
#include "FingerPull.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "platform/net/TestResponder.h"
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

  // Where the wheel turns: over the list near its top, clear of a notice in the middle of the screen.
  static Point overList(TimeLineView& screen) {
    const Rect shown = screen.tableView->convertRectToView(screen.tableView->bounds(), nullptr);
    return {shown.midX(), shown.minY() + 60};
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

  // The wheel flung at once to the end of the list (`down`) or to its top, and stopped there.
  void flingTo(TimeLineView& screen, bool down) {
    wheel_.wheel(overList(screen), 0, down ? 1e7 : -1e7);
    watchNotices(screen, TouchTranslator::kWheelBurstEnd + 0.05);
  }
  // The clock moves on by `seconds`, noting every notice put up over the screen meanwhile.
  void watchNotices(TimeLineView& screen, double seconds) {
    for (double passed = 0; passed < seconds; passed += 0.05) {
      realTime.advance(0.05);
      realTime.runUntil([] { return false; }, 0);
      noteNotice(screen);
    }
  }
  void noteNotice(TimeLineView& screen) {
    auto label = VeltrinHDAppDelegate::isNoticeShowing() ? shownNotice(*screen.view()) : nullptr;
    if (label && std::find(notices_.begin(), notices_.end(), label) == notices_.end()) notices_.push_back(label);
  }
  bool noticeUp(TimeLineView& screen) { return VeltrinHDAppDelegate::isNoticeShowing() && shownNotice(*screen.view()); }

  // The tabs whose older pages the wheel loads, each opened with its first page loaded.
  std::shared_ptr<TimeLineView> openHome() { return tabScreen<HomeTabScreen>(); }
  std::shared_ptr<TimeLineView> openMentions() {
    auto mentions = selectTab<MentionsTabScreen>();
    if (!mentions || !realTime.runUntil([&] { return !mentions->twitterClient && !delegate->mentions().empty(); }, 30))
      return nullptr;
    settleNotices();
    return mentions;
  }
  struct Tab {
    const char* label;
    const char* path;  // of its timeline
    std::shared_ptr<TimeLineView> (WheelOlderPageWiringTest::*open)();
  };
  const Tab tabs_[2] = {{"home", "/home_timeline.json", &WheelOlderPageWiringTest::openHome},
                        {"mentions", "/mentions.json", &WheelOlderPageWiringTest::openMentions}};

  TouchTranslator wheel_;
  // Every notice put up over the screen, by its label (each notice that goes up has a new one).
  std::vector<std::shared_ptr<platform::ui::Label>> notices_;
};

TEST_F(WheelOlderPageWiringTest, TheWheelAtTheEndOfHomeAndMentionsLoadsTheirOlderPage) {
  launchAsDemo();
  for (const Tab& c : tabs_) {
    SCOPED_TRACE(c.label);
    auto screen = (this->*c.open)();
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

// The service fails the page below the list. While the failure's notice is up, the wheel stopping at the end
// again asks nothing and raises no notice again; a pull lifts that, notice or not; and once the notice has
// gone the person's next scroll to the end asks again.
TEST_F(WheelOlderPageWiringTest, AFailedOlderPageIsAskedAgainAfterAPullOrOnceItsNoticeHasGone) {
  launchAsDemo();
  using platform::net::TestResponder;
  std::string timeline;  // the path of the screen's timeline
  int asked = 0;         // requests for the page below its list
  TestResponder::Scope failing([&](const platform::net::URLRequest& request) -> std::optional<TestResponder::Response> {
    const std::string url = request.url().absoluteString();
    if (timeline.empty() || url.find(timeline) == std::string::npos || url.find("max_id=") == std::string::npos)
      return std::nullopt;
    ++asked;
    return TestResponder::Response::text(503, R"({"error":"Over capacity"})", "application/json");
  });
  for (const Tab& c : tabs_) {
    SCOPED_TRACE(c.label);
    auto screen = (this->*c.open)();
    ASSERT_NE(screen, nullptr);
    timeline = c.path;
    asked = 0;
    notices_.clear();
    auto failedOnce = [&](int times) {
      return realTime.runUntil([&] { return asked == times && !screen->twitterClient; }, 30) &&
             (noteNotice(*screen), static_cast<int>(notices_.size()) == times);
    };

    wheelDown(*screen);
    for (int pause = 0; pause < 60 && asked == 0; ++pause) watchNotices(*screen, 0.05);
    ASSERT_TRUE(failedOnce(1)) << asked << " asked, " << notices_.size() << " notices";
    EXPECT_EQ(notices_.back()->text(), "Error Loading!");

    // A pull, then a fling back to the end while the notice is still up: the page is asked again.
    flingTo(*screen, false);
    FingerPull(*screen->tableView).release();
    ASSERT_TRUE(realTime.runUntil([&] { return !screen->twitterClient; }, 30));
    ASSERT_TRUE(noticeUp(*screen));
    flingTo(*screen, true);
    watchNotices(*screen, 0.3);
    ASSERT_TRUE(failedOnce(2)) << asked << " asked, " << notices_.size() << " notices after the pull";

    // Wheel stops at the end while that failure's notice is up ask nothing and raise nothing.
    wheel_.wheel(overList(*screen), 0, TouchTranslator::kWheelStep);
    watchNotices(*screen, TouchTranslator::kWheelBurstEnd + 0.3);
    ASSERT_TRUE(noticeUp(*screen)) << "the stop came after the notice";
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(notices_.size(), 2u);

    // Once the notice has gone, the next scroll to the end asks again.
    for (int step = 0; step < 100 && noticeUp(*screen); ++step) watchNotices(*screen, 0.05);
    ASSERT_FALSE(noticeUp(*screen));
    EXPECT_EQ(asked, 2);
    for (int notch = 0; notch < 3; ++notch) wheel_.wheel(overList(*screen), 0, -TouchTranslator::kWheelStep);
    watchNotices(*screen, TouchTranslator::kWheelBurstEnd + 0.05);
    flingTo(*screen, true);
    watchNotices(*screen, 0.3);
    EXPECT_TRUE(failedOnce(3)) << asked << " asked, " << notices_.size() << " notices once the notice had gone";
    timeline.clear();
    settleNotices();
  }
}

}  // namespace
}  // namespace veltrin::testing
