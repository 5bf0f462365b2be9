// Touches on what a scroll view holds, as the device gives them: the content's touch waits until it is
// known to be no drag (a drag begun on a link moves the list and touches nothing), a tap still acts on
// release, and a press on a gliding list only stops it where it stands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/TouchTranslator.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace {

using namespace platform;
using display::TouchTranslator;
using graphics::Point;
using graphics::Rect;
using ui::IndexPath;

// A view that notes each phase of the touches it hears, as a link acting on touch-down would hear them.
class TouchLog : public ui::View {
 public:
  using View::View;
  void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event&) override {
    phases.push_back("began");
    if (!touches.empty()) beganAt = touches.front().locationInView(this);
  }
  void touchesMoved(const std::vector<ui::Touch>&, const ui::Event&) override { phases.push_back("moved"); }
  void touchesEnded(const std::vector<ui::Touch>&, const ui::Event&) override { phases.push_back("ended"); }
  void touchesCancelled(const std::vector<ui::Touch>&, const ui::Event&) override { phases.push_back("cancelled"); }
  std::vector<std::string> phases;
  Point beganAt;
};

// Rows of names that note what is selected and when scrolling comes to rest.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  int numberOfRows(ui::TableView&, int) override { return 200; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const IndexPath& p) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
    cell->textLabel()->setText("row " + std::to_string(p.row));
    return cell;
  }
  void didSelectRow(ui::TableView&, const IndexPath& p) override { selected.push_back(p.row); }
  void scrollViewDidEndDecelerating(ui::ScrollView& view) override { restedAt.push_back(view.contentOffset().y); }
  std::vector<int> selected;
  std::vector<double> restedAt;
};

class ScrollContentTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    window_ = std::make_shared<ui::Window>();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }
  // The display's frames of a glide, until it has had its time.
  void glideFrames(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      clock_.advance(1.0 / 60);
      touches_.tick(clock_.now());
    }
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
  TouchTranslator touches_;
};

TEST_F(ScrollContentTouchTest, AContentTouchWaitsUntilItIsKnownToBeNoDrag) {
  struct Case {
    const char* name;
    // The finger, pressed at `at` (window points); the clock runs as it goes.
    std::function<void(TouchTranslator&, veltrin::testing::VirtualClock&, Point at)> finger;
    std::vector<std::string> heard;
    double offsetY;  // where the content stands after
  };
  const double held = TouchTranslator::kContentTouchDelay * 2;
  const std::vector<Case> cases = {
      {"a click acts at once on release",
       [](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         t.release(at, clock.now() + 0.05);
       },
       {"began", "ended"}, 300},
      {"a press held still is handed over, then ends",
       [held](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         clock.advance(held);
         t.move({at.x + 3, at.y}, clock.now());
         t.release({at.x + 3, at.y}, clock.now());
       },
       {"began", "moved", "ended"}, 300},
      {"a small wobble before the release is no drag",
       [](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         t.move({at.x, at.y - 6}, clock.now() + 0.03);
         t.release({at.x, at.y - 6}, clock.now() + 0.06);
       },
       {"began", "ended"}, 300},
      {"a drag begun at once takes the whole touch",
       [](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         t.move({at.x, at.y - 40}, clock.now() + 0.05);
         t.move({at.x, at.y - 120}, clock.now() + 0.1);
         t.release({at.x, at.y - 120}, clock.now() + 0.4);
         clock.advance(1);
       },
       {}, 420},
      {"a drag down begun at once touches nothing",
       [](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         t.move({at.x, at.y + 60}, clock.now() + 0.05);
         t.move({at.x, at.y + 120}, clock.now() + 0.1);
         t.release({at.x, at.y + 120}, clock.now() + 0.4);
         clock.advance(1);
       },
       {}, 180},
      {"a drag begun after the delay cancels the touch it was handed",
       [held](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         clock.advance(held);
         t.move({at.x, at.y - 120}, clock.now());
         t.release({at.x, at.y - 120}, clock.now() + 0.4);
         clock.advance(1);
       },
       {"began", "cancelled"}, 420},
      {"Escape before the delay touches nothing",
       [](TouchTranslator& t, auto& clock, Point at) {
         t.press(at, clock.now(), 1);
         t.escape();
         clock.advance(1);
         t.release(at, clock.now());
       },
       {}, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 768, 1024));
    scroll->setContentSize({768, 5000});
    scroll->setContentOffset({0, 300});
    auto link = std::make_shared<TouchLog>(Rect(100, 700, 300, 40));
    scroll->addSubview(link);
    window_->addSubview(scroll);
    const Point at = link->convertPointToWindow({50, 20});
    ASSERT_EQ(window_->hitTest(at, nullptr), link.get());

    touches_.press(at, clock_.now(), 1);
    EXPECT_TRUE(link->phases.empty()) << "heard at once";
    touches_.cancel();
    link->phases.clear();

    c.finger(touches_, clock_, at);
    EXPECT_EQ(link->phases, c.heard);
    if (!c.heard.empty()) {
      EXPECT_EQ(link->beganAt, Point(50, 20));  // where the finger went down
    }
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.offsetY);
    EXPECT_FALSE(touches_.isTracking());
    scroll->removeFromSuperview();
  }

  // Outside any scroll view a touch is handed over as the finger goes down.
  auto alone = std::make_shared<TouchLog>(Rect(100, 100, 200, 200));
  window_->addSubview(alone);
  touches_.press({150, 150}, clock_.now(), 1);
  EXPECT_EQ(alone->phases, std::vector<std::string>{"began"});
  touches_.release({150, 150}, clock_.now());
  EXPECT_EQ(alone->phases, (std::vector<std::string>{"began", "ended"}));
}

// The list glides after a flick; a press on it stops it where it stands, says so at once, and selects
// nothing (the next click selects). A press beside the list lets it glide on to rest; the wheel over a
// gliding list stops it and scrolls from where it stood.
TEST_F(ScrollContentTouchTest, APressOnAGlidingListOnlyStopsIt) {
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 500, 1024), ui::TableView::Style::Plain);
  table->setDataSource(rows);
  table->setDelegate(rows);
  window_->addSubview(table);
  auto beside = std::make_shared<TouchLog>(Rect(520, 100, 200, 200));
  window_->addSubview(beside);
  table->layoutIfNeeded();
  auto flick = [&] {
    const double t = clock_.now();
    touches_.press({250, 800}, t, 1);
    touches_.move({250, 650}, t + 0.05);
    touches_.release({250, 500}, t + 0.1);
    ASSERT_TRUE(table->isDecelerating());
    glideFrames(ui::ScrollView::kDecelerationDuration / 4);
  };

  flick();
  const double stood = table->contentOffset().y;
  EXPECT_GT(stood, 300);
  touches_.press({250, 400}, clock_.now(), 1);
  EXPECT_FALSE(table->isDecelerating());
  EXPECT_EQ(rows->restedAt, std::vector<double>{stood});
  glideFrames(1);
  touches_.release({250, 400}, clock_.now());
  clock_.advance(1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, stood);
  EXPECT_TRUE(rows->selected.empty());
  EXPECT_EQ(rows->restedAt.size(), 1u);
  const auto rowUnder = table->indexPathForRowAtPoint(table->convertPointFromWindow({250, 400}));
  ASSERT_TRUE(rowUnder.has_value());
  touches_.press({250, 400}, clock_.now(), 1);
  touches_.release({250, 400}, clock_.now() + 0.05);
  EXPECT_EQ(rows->selected, std::vector<int>{rowUnder->row});

  // Beside the list: the glide goes on, frame by frame, to rest.
  rows->restedAt.clear();
  flick();
  const double partway = table->contentOffset().y;
  touches_.press({600, 200}, clock_.now(), 1);
  touches_.release({600, 200}, clock_.now() + 0.05);
  EXPECT_EQ(beside->phases, (std::vector<std::string>{"began", "ended"}));
  EXPECT_TRUE(table->isDecelerating());
  glideFrames(ui::ScrollView::kDecelerationDuration / 4);
  EXPECT_GT(table->contentOffset().y, partway);
  glideFrames(ui::ScrollView::kDecelerationDuration);
  EXPECT_EQ(rows->restedAt.size(), 1u);
  EXPECT_FALSE(touches_.isGliding());

  // The wheel: the glide ends where it stands, and the wheel's notch moves on from there.
  rows->restedAt.clear();
  flick();
  const double wheeledFrom = table->contentOffset().y;
  touches_.wheel({250, 400}, 0, TouchTranslator::kWheelStep);
  EXPECT_EQ(rows->restedAt, std::vector<double>{wheeledFrom});
  EXPECT_DOUBLE_EQ(table->contentOffset().y, wheeledFrom + TouchTranslator::kWheelStep);
  clock_.advance(TouchTranslator::kWheelBurstEnd);
  glideFrames(1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, wheeledFrom + TouchTranslator::kWheelStep);
}

}  // namespace
