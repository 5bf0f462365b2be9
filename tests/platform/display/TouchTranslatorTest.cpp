// The mouse as the view model's touches: taps land on what hitTest finds under the drawn control (turned
// and scaled views included), drawn parts answer where drawn, drags become scroll drags that glide to
// rest (a scroll view's content hears its touch once it is known to be no drag, and a press on a glide
// only stops it), and wheel bursts end 150 ms after their last step, coming to rest as a flick does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TurningScreen.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/DrawingKit.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/Event.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopoverDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace {

using namespace platform;
using display::TouchTranslator;
using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;

class TouchTranslatorTest : public ::testing::Test {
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
  // A tab bar of four items along the window's foot; each tap's index goes into `tapped`.
  std::shared_ptr<ui::TabBar> addTabBar(std::vector<int>* tapped) {
    auto tabs = std::make_shared<ui::TabBar>(Rect(0, 975, 768, ui::TabBar::kHeight));
    std::vector<std::shared_ptr<ui::TabBarItem>> items;
    for (int i = 0; i < 4; ++i) items.push_back(std::make_shared<ui::TabBarItem>(ui::TabBarItem::SystemItem(i), i));
    tabs->setItems(items);
    tabs->setTapHandler([tapped](int index) { tapped->push_back(index); });
    window_->addSubview(tabs);
    return tabs;
  }
  void click(Point point, int count = 1) {
    touches_.press(point, clock_.now(), count);
    touches_.release(point, clock_.now());
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
  TouchTranslator touches_;
};

TEST_F(TouchTranslatorTest, ClickOnADrawnButtonReachesWhatHitTestFinds) {
  struct Case {
    const char* name;
    AffineTransform transform;
  };
  const Case cases[] = {
      {"plain", AffineTransform()},
      {"turned", AffineTransform::makeRotation(0.6)},
      {"scaled", AffineTransform::makeScale(1.8, 0.7)},
      {"turned and scaled", AffineTransform::makeRotation(-1.2).scaled(1.5, 1.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto holder = std::make_shared<ui::View>(Rect(100, 200, 400, 300));
    auto button = std::make_shared<ui::Button>(Rect(150, 100, 100, 40), ui::Button::Type::RoundedRect);
    button->setTransform(c.transform);
    int taps = 0, counts = 0;
    button->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++taps; }, ui::Control::TouchUpInside);
    button->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++counts; }, ui::Control::TouchDownRepeat);
    holder->addSubview(button);
    window_->addSubview(holder);
    // Near a corner of the button as drawn: inside for any of the transforms.
    Point inside = button->convertPointToWindow({80, 30});
    ASSERT_EQ(window_->hitTest(inside, nullptr), button.get());
    click(inside);
    EXPECT_EQ(taps, 1);
    click(inside, 2);
    EXPECT_EQ(taps, 2);
    // Just outside its turned or scaled edge, the holder is hit and the button stays untouched.
    Point outside = button->convertPointToWindow({-6, -6});
    EXPECT_NE(window_->hitTest(outside, nullptr), button.get());
    click(outside);
    EXPECT_EQ(taps, 2);
    holder->removeFromSuperview();
  }
}

class AlertAnswers : public ui::AlertViewDelegate {
 public:
  void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { clicked.push_back(index); }
  std::vector<int> clicked;
};

TEST_F(TouchTranslatorTest, DrawnPartsAnswerWhereTheyAreDrawn) {
  std::vector<int> tapped;
  auto tabs = addTabBar(&tapped);
  auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"One", "Two", "Three"});
  segments->setFrame(Rect(100, 100, 300, 30));
  window_->addSubview(segments);

  auto rects = display::ChromeLayout::tabBarItems(*tabs);
  for (int i : {2, 0, 3}) click(tabs->convertPointToWindow({rects[std::size_t(i)].midX(), rects[std::size_t(i)].midY()}));
  EXPECT_EQ(tapped, (std::vector<int>{2, 0, 3}));
  auto parts = display::ChromeLayout::segments(*segments);
  click(segments->convertPointToWindow({parts[2].midX(), parts[2].midY()}));
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);

  for (int buttons = 1; buttons <= 3; ++buttons) {
    SCOPED_TRACE(buttons);
    auto answers = std::make_shared<AlertAnswers>();
    std::vector<std::string> others(std::size_t(buttons - 1), "Other");
    auto alert = std::make_shared<ui::AlertView>("Title", "Message", answers, "Cancel", others);
    alert->show();
    auto layout = display::ChromeLayout::alert(*alert);
    ASSERT_EQ(int(layout.buttons.size()), buttons);
    Rect last = layout.buttons.back();
    click(alert->convertPointToWindow({last.midX(), last.midY()}));
    EXPECT_EQ(answers->clicked, (std::vector<int>{buttons - 1}));
    EXPECT_FALSE(alert->isVisible());
  }
}

class SearchBarRecorder : public ui::SearchBarDelegate {
 public:
  void textDidChange(ui::SearchBar&, const std::string& text) override { texts.push_back(text); }
  void searchButtonClicked(ui::SearchBar&) override { ++searches; }
  std::vector<std::string> texts;
  int searches = 0;
};

// The circled x at the end of a search field that holds text empties it, as the platform's field does, and
// leaves it editing, so the next word typed is a new search rather than one appended to the old.
TEST_F(TouchTranslatorTest, SearchFieldsClearButtonEmptiesTheFieldForANewWord) {
  struct Case {
    const char* name;
    bool cancelButton;
    bool editing;
  };
  const Case cases[] = {{"resting", false, false}, {"editing", false, true}, {"with its cancel button", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = std::make_shared<ui::SearchBar>(Rect(200, 10, 400, 44));
    auto recorder = std::make_shared<SearchBarRecorder>();
    bar->setDelegate(recorder);
    bar->setShowsCancelButton(c.cancelButton);
    bar->setText("books");
    window_->addSubview(bar);
    if (c.editing) {
      ASSERT_TRUE(bar->becomeFirstResponder());
    }
    auto parts = display::ChromeLayout::searchBar(*bar);
    ASSERT_FALSE(parts.clear.isEmpty());
    EXPECT_TRUE(parts.field.contains({parts.clear.midX(), parts.clear.midY()}));
    click(bar->convertPointToWindow({parts.clear.midX(), parts.clear.midY()}));
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(recorder->texts, std::vector<std::string>{""});
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_EQ(recorder->searches, 0);
    // An empty field has no clear button: the same place is the field.
    EXPECT_TRUE(display::ChromeLayout::searchBar(*bar).clear.isEmpty());
    ASSERT_TRUE(bar->insertText("coffee"));
    EXPECT_EQ(bar->text(), "coffee");
    bar->resignFirstResponder();
    bar->removeFromSuperview();
  }
}

// An alert holds the screen over any popover, one opened after it too: its button answers the alert alone,
// and a press beside it neither closes the popover nor reaches the views below.
TEST_F(TouchTranslatorTest, AnAlertTakesItsOwnTapsAbovePopovers) {
  int taps = 0;
  auto below = std::make_shared<ui::Button>(Rect(0, 900, 200, 60));
  below->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++taps; }, ui::Control::TouchUpInside);
  window_->addSubview(below);
  auto content = std::make_shared<ui::ViewController>();
  auto before = std::make_shared<ui::Popover>(content);
  before->setPopoverContentSize({320, 600});
  before->presentPopoverFromRect(Rect(384, 10, 1, 1), window_.get(), ui::Popover::ArrowAny, false);
  auto answers = std::make_shared<AlertAnswers>();
  auto alert = std::make_shared<ui::AlertView>("Notice!", "Message", answers, "Done", std::vector<std::string>{});
  alert->show();
  auto after = std::make_shared<ui::Popover>(std::make_shared<ui::ViewController>());
  after->setPopoverContentSize({320, 600});
  after->presentPopoverFromRect(Rect(384, 10, 1, 1), window_.get(), ui::Popover::ArrowAny, false);
  EXPECT_EQ(window_->subviews().back(), alert);

  click(below->convertPointToWindow({100, 30}));
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(before->isPopoverVisible());
  EXPECT_TRUE(after->isPopoverVisible());
  EXPECT_TRUE(alert->isVisible());

  Rect done = display::ChromeLayout::alert(*alert).buttons.front();
  click(alert->convertPointToWindow({done.midX(), done.midY()}));
  EXPECT_EQ(answers->clicked, std::vector<int>{0});
  EXPECT_TRUE(before->isPopoverVisible());
  EXPECT_TRUE(after->isPopoverVisible());
  before->dismissPopoverAnimated(false);
  after->dismissPopoverAnimated(false);
}

class ScrollRecorder : public ui::ScrollViewDelegate {
 public:
  void scrollViewWillBeginDragging(ui::ScrollView&) override { ++began; }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override { ended.push_back(decelerate); }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { ++stopped; }
  int began = 0, stopped = 0;
  std::vector<bool> ended;
};

TEST_F(TouchTranslatorTest, PressThatMovesTenPointsDragsAndGlidesToRest) {
  auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 768, 1024));
  scroll->setContentSize({768, 20000});
  auto recorder = std::make_shared<ScrollRecorder>();
  scroll->setDelegate(recorder);
  window_->addSubview(scroll);

  // Nine points is still a touch.
  touches_.press({300, 600}, clock_.now(), 1);
  touches_.move({300, 591}, clock_.now() + 0.01);
  EXPECT_FALSE(touches_.isDragging());
  // Ten is a drag that follows the pointer; a quick release glides on.
  touches_.move({300, 500}, clock_.now() + 0.05);
  ASSERT_TRUE(touches_.isDragging());
  EXPECT_EQ(recorder->began, 1);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 100);
  touches_.release({300, 400}, clock_.now() + 0.1);
  ASSERT_EQ(recorder->ended, (std::vector<bool>{true}));
  EXPECT_TRUE(touches_.isGliding());
  // 200 points in 0.1 s upwards: 2000 points a second, and the platform's rate gives the rest.
  Point rest = TouchTranslator::restingOffset({0, 200}, {0, 2000}, scroll->decelerationRate());
  EXPECT_NEAR(rest.y, 200 + 2000 * 0.998 / 0.002 / 1000, 1e-6);
  double previous = scroll->contentOffset().y;
  for (int frame = 1; frame <= 5; ++frame) {
    clock_.advance(ui::ScrollView::kDecelerationDuration / 6);
    touches_.tick(clock_.now());
    EXPECT_GT(scroll->contentOffset().y, previous);
    previous = scroll->contentOffset().y;
  }
  clock_.advance(ui::ScrollView::kDecelerationDuration);
  touches_.tick(clock_.now());
  EXPECT_EQ(recorder->stopped, 1);
  EXPECT_NEAR(scroll->contentOffset().y, rest.y, 0.01);
  EXPECT_FALSE(touches_.isGliding());
}

// A burst ends as a flick does, told that it decelerates, and comes to rest at once where the wheel left
// it: a list that acts when scrolling comes to rest (its older page, the avatars on screen) acts on the
// wheel too, without waiting out a glide over nothing.
TEST_F(TouchTranslatorTest, WheelBurstIsOneDragThatComesToRestAfterItsLastStep) {
  auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 768, 1024));
  scroll->setContentSize({768, 5000});
  auto recorder = std::make_shared<ScrollRecorder>();
  scroll->setDelegate(recorder);
  window_->addSubview(scroll);

  for (int step = 0; step < 3; ++step) {
    touches_.wheel({300, 300}, 0, TouchTranslator::kWheelStep);
    clock_.advance(0.1);  // within the burst
  }
  EXPECT_EQ(recorder->began, 1);
  EXPECT_TRUE(recorder->ended.empty());
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 3 * TouchTranslator::kWheelStep);
  clock_.advance(TouchTranslator::kWheelBurstEnd);
  EXPECT_EQ(recorder->ended, (std::vector<bool>{true}));
  EXPECT_EQ(recorder->stopped, 1);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 3 * TouchTranslator::kWheelStep);
  // To the end of the content, where it stops and rests.
  for (int step = 0; step < 200; ++step) touches_.wheel({300, 300}, 0, TouchTranslator::kWheelStep);
  clock_.advance(TouchTranslator::kWheelBurstEnd);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 5000 - 1024);
  EXPECT_EQ(recorder->stopped, 2);
  // Upwards past the top stops at the top.
  for (int step = 0; step < 200; ++step) touches_.wheel({300, 300}, 0, -TouchTranslator::kWheelStep);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  clock_.advance(TouchTranslator::kWheelBurstEnd);
  EXPECT_EQ(recorder->began, 3);
  EXPECT_EQ(recorder->ended, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(recorder->stopped, 3);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
}

// A flick's glide, frame by frame, ends cleanly when the program scrolls inside it, with animation (a
// pane's Next) or without (Home's to-top, a filled gap's row): the list hears the end at once, the frames
// after it move nothing, it lands exactly where asked, and no "decelerating" is left behind. An offset
// assigned as the content is laid out anew stands: the frames and the rest go on from it.
TEST_F(TouchTranslatorTest, AGlideEndsCleanlyWhenTheProgramScrollsInsideIt) {
  auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 768, 1024));
  scroll->setContentSize({768, 20000});
  auto recorder = std::make_shared<ScrollRecorder>();
  scroll->setDelegate(recorder);
  window_->addSubview(scroll);
  auto flick = [&] {
    scroll->setContentOffset({0, 0});
    touches_.press({300, 600}, clock_.now(), 1);
    touches_.move({300, 500}, clock_.now() + 0.05);
    touches_.release({300, 400}, clock_.now() + 0.1);
    clock_.advance(ui::ScrollView::kDecelerationDuration / 5);
    touches_.tick(clock_.now());
  };

  struct Jump {
    const char* name;
    Point to;
    bool animated;
  };
  for (const Jump& jump : {Jump{"animated", {0, 3000}, true}, Jump{"to the top", {0, 0}, false},
                           Jump{"to a row below", {0, 3000}, false}}) {
    SCOPED_TRACE(jump.name);
    recorder->stopped = 0;
    flick();
    ASSERT_TRUE(scroll->isDecelerating());
    ASSERT_GT(scroll->contentOffset().y, 0);
    scroll->setContentOffset(jump.to, jump.animated);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->stopped, 1);
    for (int frame = 0; frame < 5; ++frame) {
      clock_.advance(ui::ScrollView::kDecelerationDuration / 5);
      touches_.tick(clock_.now());
    }
    EXPECT_FALSE(touches_.isGliding());
    EXPECT_EQ(recorder->stopped, 1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, jump.to.y);
  }

  recorder->stopped = 0;
  flick();
  ASSERT_TRUE(scroll->isDecelerating());
  const double shown = scroll->contentOffset().y;
  const Point rest = TouchTranslator::restingOffset({0, 200}, {0, 2000}, scroll->decelerationRate());
  scroll->setContentOffset({0, shown + 700});  // 700 points of rows laid out above
  clock_.advance(ui::ScrollView::kDecelerationDuration / 5);
  touches_.tick(clock_.now());
  EXPECT_GT(scroll->contentOffset().y, shown + 700);
  clock_.advance(ui::ScrollView::kDecelerationDuration);
  touches_.tick(clock_.now());
  EXPECT_EQ(recorder->stopped, 1);
  EXPECT_NEAR(scroll->contentOffset().y, rest.y + 700, 0.01);
}

// As on the device, what a scroll view holds hears its touch only once it is known to be no drag (a drag
// begun on a link moves the list and touches nothing), a tap still acts on release, and a press on a
// gliding list only stops it where it stands.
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

// TouchRows of names that note what is selected and when scrolling comes to rest.
struct TouchRows : ui::TableViewDataSource, ui::TableViewDelegate {
  int numberOfRows(ui::TableView&, int) override { return 200; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& p) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
    cell->textLabel()->setText("row " + std::to_string(p.row));
    return cell;
  }
  void didSelectRow(ui::TableView&, const ui::IndexPath& p) override { selected.push_back(p.row); }
  void scrollViewDidEndDecelerating(ui::ScrollView& view) override { restedAt.push_back(view.contentOffset().y); }
  std::vector<int> selected;
  std::vector<double> restedAt;
};

// The display's frames of a glide, `seconds` of them.
void glideFrames(veltrin::testing::VirtualClock& clock, TouchTranslator& touches, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60) {
    clock.advance(1.0 / 60);
    touches.tick(clock.now());
  }
}

TEST_F(TouchTranslatorTest, AContentTouchWaitsUntilItIsKnownToBeNoDrag) {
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
TEST_F(TouchTranslatorTest, APressOnAGlidingListOnlyStopsIt) {
  auto rows = std::make_shared<TouchRows>();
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
    glideFrames(clock_, touches_, ui::ScrollView::kDecelerationDuration / 4);
  };

  flick();
  const double stood = table->contentOffset().y;
  EXPECT_GT(stood, 300);
  touches_.press({250, 400}, clock_.now(), 1);
  EXPECT_FALSE(table->isDecelerating());
  EXPECT_EQ(rows->restedAt, std::vector<double>{stood});
  glideFrames(clock_, touches_, 1);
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
  glideFrames(clock_, touches_, ui::ScrollView::kDecelerationDuration / 4);
  EXPECT_GT(table->contentOffset().y, partway);
  glideFrames(clock_, touches_, ui::ScrollView::kDecelerationDuration);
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
  glideFrames(clock_, touches_, 1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, wheeledFrom + TouchTranslator::kWheelStep);
}

// A view that counts the fingers of each touch it is given.
class FingerCounter : public ui::View {
 public:
  using View::View;
  void touchesBegan(const std::vector<ui::Touch>&, const ui::Event& event) override {
    began.push_back(event.touchesForView(this).size());
  }
  void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event& event) override {
    ended.push_back(touches.size());
    if (!touches.empty()) where = touches.front().locationInView(this);
    allEnded = touches.size() == event.touchesForView(this).size();
  }
  std::vector<std::size_t> began, ended;
  Point where;
  bool allEnded = false;
};

class ZoomingContent : public ui::ScrollViewDelegate {
 public:
  std::shared_ptr<ui::View> content = std::make_shared<ui::View>(Rect(0, 0, 800, 600));
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return content; }
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override { zoomedTo.push_back(scale); }
  std::vector<double> zoomedTo;
};

// A secondary click is two fingers tapping together at the pointer; the wheel with Ctrl pinches the
// zooming scroll view under the pointer about the pointer, in for up and out for down, within its limits,
// and scrolls nothing; over a scroll view that does not zoom it does nothing.
TEST_F(TouchTranslatorTest, SecondaryClickIsATwoFingerTapAndCtrlWheelPinches) {
  auto fingers = std::make_shared<FingerCounter>(Rect(100, 100, 200, 200));
  window_->addSubview(fingers);
  touches_.twoFingerTap({150, 170}, clock_.now());
  EXPECT_EQ(fingers->began, (std::vector<std::size_t>{2}));
  EXPECT_EQ(fingers->ended, (std::vector<std::size_t>{2}));
  EXPECT_TRUE(fingers->allEnded);
  EXPECT_EQ(fingers->where, Point(50, 70));
  fingers->removeFromSuperview();

  auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 400, 400));
  auto zooming = std::make_shared<ZoomingContent>();
  scroll->addSubview(zooming->content);
  scroll->setContentSize({800, 600});
  scroll->setMinimumZoomScale(0.5);
  scroll->setMaximumZoomScale(2);
  scroll->setDelegate(zooming);
  window_->addSubview(scroll);

  const Point pointer{200, 150};
  EXPECT_TRUE(touches_.pinch(pointer, -1));  // one notch up
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), TouchTranslator::kPinchPerNotch);
  // The content point that was under the pointer is under it still.
  Point offset = scroll->contentOffset();
  EXPECT_GT(offset.y, 0);
  EXPECT_NEAR((pointer.x + offset.x) / scroll->zoomScale(), pointer.x, 1e-6);
  EXPECT_NEAR((pointer.y + offset.y) / scroll->zoomScale(), pointer.y, 1e-6);
  EXPECT_FALSE(touches_.isDragging());
  for (int notch = 0; notch < 10; ++notch) touches_.pinch(pointer, -1);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
  for (int notch = 0; notch < 20; ++notch) touches_.pinch(pointer, 1);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5);
  EXPECT_EQ(zooming->zoomedTo.back(), 0.5);

  scroll->setMaximumZoomScale(0.5);  // no room to zoom: a scroll view that does not zoom
  EXPECT_FALSE(touches_.pinch(pointer, -1));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5);
}

TEST_F(TouchTranslatorTest, EscapeCancelsTheTouchAndTheStatusBarScrollsToTop) {
  auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 20, 768, 1004));
  scroll->setContentSize({768, 5000});
  window_->addSubview(scroll);
  auto button = std::make_shared<ui::Button>(Rect(10, 10, 100, 40), ui::Button::Type::RoundedRect);
  int taps = 0, cancels = 0;
  button->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++taps; }, ui::Control::TouchUpInside);
  button->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++cancels; }, ui::Control::TouchCancel);
  scroll->addSubview(button);
  Point on = button->convertPointToWindow({50, 20});
  touches_.press(on, clock_.now(), 1);
  clock_.advance(TouchTranslator::kContentTouchDelay);  // held still: the button has the touch
  EXPECT_TRUE(touches_.escape());
  touches_.release(on, clock_.now());
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(cancels, 1);
  scroll->setContentOffset({0, 900});
  click({384, 10});
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
}

class PopoverAnswers : public ui::PopoverDelegate {
 public:
  bool popoverControllerShouldDismissPopover(ui::Popover&) override { return allow; }
  void popoverControllerDidDismissPopover(ui::Popover&) override { ++dismissed; }
  bool allow = true;
  int dismissed = 0;
};

class SheetAnswers : public ui::ActionSheetDelegate {
 public:
  void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { clicked.push_back(index); }
  std::vector<int> clicked;
};

// Escape closes the popover and the action sheet that are up as a tap outside them does, telling their
// delegates the same, and only where such a tap would close them: not a popover its delegate keeps, not
// while an alert holds the screen, and never a modal sheet.
TEST_F(TouchTranslatorTest, EscapeClosesWhatATapOutsideCloses) {
  struct Case {
    const char* what;
    bool delegateLetsGo;
    bool alertUp;
    bool closes;  // the popover
  };
  const Case cases[] = {
      {"a popover and a sheet", true, false, true},
      {"a popover its delegate keeps, and a sheet", false, false, false},
      {"under an alert", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto popoverAnswers = std::make_shared<PopoverAnswers>();
    popoverAnswers->allow = c.delegateLetsGo;
    auto popover = std::make_shared<ui::Popover>(std::make_shared<ui::ViewController>());
    popover->setDelegate(popoverAnswers);
    popover->setPopoverContentSize({320, 400});
    popover->presentPopoverFromRect(Rect(384, 10, 1, 1), window_.get(), ui::Popover::ArrowAny, false);
    auto sheetAnswers = std::make_shared<SheetAnswers>();
    auto sheet = std::make_shared<ui::ActionSheet>("", sheetAnswers, "Cancel", "", std::vector<std::string>{"Reply"});
    sheet->showInView(window_.get());
    std::shared_ptr<ui::AlertView> alert;
    if (c.alertUp) {
      alert = std::make_shared<ui::AlertView>("Notice!", "Message", std::make_shared<AlertAnswers>(), "Done",
                                             std::vector<std::string>{});
      alert->show();
    }

    touches_.escape();
    EXPECT_EQ(popover->isPopoverVisible(), !c.closes);
    EXPECT_EQ(popoverAnswers->dismissed, c.closes ? 1 : 0);
    const bool sheetCloses = !c.alertUp;
    EXPECT_EQ(sheet->isVisible(), !sheetCloses);
    EXPECT_EQ(sheetAnswers->clicked, sheetCloses ? std::vector<int>{sheet->cancelButtonIndex()} : std::vector<int>{});

    if (alert) alert->dismissWithClickedButtonIndex(0, false);
    popover->dismissPopoverAnimated(false);
    if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(-1, false);
  }

  // A form sheet with nothing over it stays; so does the screen under it.
  auto root = std::make_shared<ui::ViewController>();
  ui::ViewController::setRootViewController(*window_, root);
  auto form = std::make_shared<ui::ViewController>();
  form->setModalPresentationStyle(ui::ViewController::FormSheet);
  root->presentModalViewController(form, false);
  EXPECT_FALSE(touches_.escape());
  EXPECT_EQ(root->modalViewController(), form);
}

// A press on a tab while a popover or action sheet is up goes to them alone, as on the device: it closes
// them as a tap outside does, selects nothing, and is counted as such (the window's clicks tell it from a
// press that came to nothing); the next press selects the tab. A popover its delegate keeps lets the press
// through to the tab, and a press inside the popover is its own.
TEST_F(TouchTranslatorTest, APressOnATabWhileAPopoverOrSheetIsUpOnlyClosesIt) {
  std::vector<int> tapped;
  auto tabs = addTabBar(&tapped);
  Rect item = display::ChromeLayout::tabBarItems(*tabs).at(2);
  const Point onTab = tabs->convertPointToWindow({item.midX(), item.midY()});

  enum class Up { Popover, KeptPopover, Sheet };
  struct Case {
    const char* what;
    Up up;
    bool pressInsidePopoverFirst;
    bool firstPressCloses;
  };
  const Case cases[] = {
      {"a popover", Up::Popover, false, true},
      {"a popover pressed inside first", Up::Popover, true, true},
      {"a popover its delegate keeps", Up::KeptPopover, false, false},
      {"an action sheet", Up::Sheet, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tapped.clear();
    const unsigned long answeredBefore = touches_.pressesAnsweringOverlays();
    auto popoverAnswers = std::make_shared<PopoverAnswers>();
    popoverAnswers->allow = c.up != Up::KeptPopover;
    auto content = std::make_shared<ui::ViewController>();
    int insideTaps = 0;
    auto inside = std::make_shared<ui::Button>(Rect(0, 0, 100, 50));
    inside->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++insideTaps; }, ui::Control::TouchUpInside);
    content->view()->addSubview(inside);
    auto popover = std::make_shared<ui::Popover>(content);
    popover->setDelegate(popoverAnswers);
    auto sheetAnswers = std::make_shared<SheetAnswers>();
    auto sheet = std::make_shared<ui::ActionSheet>("", sheetAnswers, "Cancel", "", std::vector<std::string>{"Reply"});
    if (c.up == Up::Sheet) {
      sheet->showFromRect(Rect(384, 100, 1, 1), window_.get(), false);
    } else {
      popover->setPopoverContentSize({320, 400});
      popover->presentPopoverFromRect(Rect(384, 10, 1, 1), window_.get(), ui::Popover::ArrowAny, false);
    }
    if (c.pressInsidePopoverFirst) {
      click(inside->convertPointToWindow({50, 25}));
      EXPECT_EQ(insideTaps, 1);
      EXPECT_TRUE(popover->isPopoverVisible());
      EXPECT_EQ(touches_.pressesAnsweringOverlays(), answeredBefore);
    }

    click(onTab);
    const bool overlayUp = c.up == Up::Sheet ? sheet->isVisible() : popover->isPopoverVisible();
    EXPECT_EQ(overlayUp, !c.firstPressCloses);
    EXPECT_EQ(tapped, c.firstPressCloses ? std::vector<int>{} : std::vector<int>{2});
    EXPECT_EQ(touches_.pressesAnsweringOverlays(), answeredBefore + (c.firstPressCloses ? 1 : 0));
    if (c.up == Up::Sheet) {
      EXPECT_EQ(sheetAnswers->clicked, std::vector<int>{sheet->cancelButtonIndex()});
    }

    // Once they are gone the tab takes its press.
    popover->dismissPopoverAnimated(false);
    if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(-1, false);
    tapped.clear();
    click(onTab);
    EXPECT_EQ(tapped, std::vector<int>{2});
    EXPECT_EQ(touches_.pressesAnsweringOverlays(), answeredBefore + (c.firstPressCloses ? 1 : 0));
  }
}

using veltrin::testing::TurningScreen;

// A page or form sheet covers the screen under it: a click beside it reaches no control there and closes
// nothing; the sheet and a popover over it still take their own clicks.
TEST_F(TouchTranslatorTest, AClickBesideASheetReachesNothingUnderIt) {
  auto root = std::make_shared<TurningScreen>();
  ui::ViewController::setRootViewController(*window_, root);
  int belowTaps = 0;
  auto below = std::make_shared<ui::Button>(Rect(0, 100, 768, 900));
  below->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++belowTaps; }, ui::Control::TouchUpInside);
  root->view()->addSubview(below);
  ui::ControllerTestDriver::rotate(ui::Device::LandscapeLeft);
  for (int style : {ui::ViewController::FormSheet, ui::ViewController::PageSheet}) {
    SCOPED_TRACE(style);
    auto sheet = std::make_shared<ui::ViewController>();
    sheet->setModalPresentationStyle(style);
    int sheetTaps = 0;
    auto onSheet = std::make_shared<ui::Button>(Rect(0, 0, 100, 50));
    onSheet->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++sheetTaps; }, ui::Control::TouchUpInside);
    sheet->view()->addSubview(onSheet);
    root->presentModalViewController(sheet, false);
    const Rect frame = sheet->view()->convertRectToView(sheet->view()->bounds(), nullptr);
    const Point beside{frame.minX() / 2, frame.midY()};
    ASSERT_GT(beside.x, 10);
    ASSERT_TRUE(below->pointInside(below->convertPointFromWindow(beside), nullptr));

    click(beside);
    EXPECT_EQ(belowTaps, 0);
    EXPECT_EQ(window_->hitTest(beside, nullptr), nullptr);
    EXPECT_EQ(root->modalViewController(), sheet);
    click(onSheet->convertPointToWindow({50, 25}));
    EXPECT_EQ(sheetTaps, 1);

    // A popover over the sheet takes its own clicks and closes at a click beside the sheet.
    auto content = std::make_shared<ui::ViewController>();
    int popoverTaps = 0;
    auto inPopover = std::make_shared<ui::Button>(Rect(0, 0, 100, 50));
    inPopover->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++popoverTaps; }, ui::Control::TouchUpInside);
    content->view()->addSubview(inPopover);
    auto popover = std::make_shared<ui::Popover>(content);
    popover->setPopoverContentSize({200, 200});
    popover->presentPopoverFromRect(Rect(0, 0, 100, 50), onSheet.get(), ui::Popover::ArrowAny, false);
    click(inPopover->convertPointToWindow({50, 25}));
    EXPECT_EQ(popoverTaps, 1);
    click(beside);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(belowTaps, 0);

    root->dismissModalViewControllerAnimated(false);
    click(beside);
    EXPECT_EQ(belowTaps, 1) << "without the sheet the click reaches the control";
    belowTaps = 0;
  }
}

class RefusesEditing : public ui::TextViewDelegate {
 public:
  bool textViewShouldBeginEditing(ui::TextView&) override { return false; }
};

// A click in a text view a person can edit gives it the keys with the caret at the letter clicked (the
// view scrolled or not); a drag there selects from the press to the pointer instead of scrolling, either
// way, and a Shift+click extends the selection from where it was anchored. A view that cannot be edited,
// or whose delegate refuses, keeps scrolling under a drag and takes no caret.
TEST_F(TouchTranslatorTest, AClickInEditableTextPlacesTheCaretAndADragSelects) {
  auto view = std::make_shared<ui::TextView>(Rect(100, 100, 400, 200));
  view->setFont(graphics::Font::systemFont(18));
  std::string text;
  for (int line = 0; line < 30; ++line) text += "line " + std::to_string(10 + line) + " of the text\n";
  view->setText(text);
  window_->addSubview(view);
  const std::size_t lineLength = foundation::text::utf16Length("line 10 of the text\n");
  // Where a person points at the caret place `index`: its middle, in the window.
  auto at = [&](std::size_t index) {
    Rect caret = view->caretRectForIndex(index);
    return view->convertPointToWindow({caret.minX() + 0.5, caret.midY()});
  };
  auto drag = [&](Point from, Point to, bool shift = false) {
    touches_.press(from, clock_.now(), 1, shift);
    for (int step = 1; step <= 4; ++step)
      touches_.move({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}, clock_.now() + 0.02 * step);
    touches_.release(to, clock_.now() + 0.1);
  };

  view->setEditable(false);
  drag(at(3 * lineLength), at(0));
  EXPECT_GT(view->contentOffset().y, 0) << "a drag over text nobody edits scrolls it";
  EXPECT_FALSE(view->isFirstResponder());
  view->setContentOffset({0, 0});

  auto refuses = std::make_shared<RefusesEditing>();
  view->setEditable(true);
  view->setDelegate(refuses);
  click(at(5));
  EXPECT_FALSE(view->isFirstResponder());
  view->setDelegate(std::weak_ptr<ui::TextViewDelegate>());

  struct Step {
    const char* what;
    std::function<void()> act;
    foundation::Range selected;
    double offset = 0;  // where the view stands scrolled after it
  };
  const Step steps[] = {
      {"a click", [&] { click(at(5)); }, {5, 0}},
      {"a drag onward", [&] { drag(at(2), at(lineLength + 9)); }, {2, lineLength + 7}},
      {"a drag back", [&] { drag(at(9), at(2)); }, {2, 7}},
      {"a shift-click extends from the anchor", [&] {
         touches_.press(at(lineLength + 4), clock_.now(), 1, true);
         touches_.release(at(lineLength + 4), clock_.now());
       }, {9, lineLength - 5}},
      {"a click in the view scrolled", [&] {
         view->setContentOffset({0, 6 * view->font().lineHeight()});
         click(at(8 * lineLength + 4));
       }, {8 * lineLength + 4, 0}, 6 * view->font().lineHeight()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedRange().location, step.selected.location);
    EXPECT_EQ(view->selectedRange().length, step.selected.length);
    EXPECT_DOUBLE_EQ(view->contentOffset().y, step.offset) << "scrolled under the pointer";
  }
}

// A click in a field's or a search bar's text puts the caret at the letter boundary clicked (the dots of
// secure text, right-to-left text from the right), a drag selects, a Shift+click extends from the anchor,
// and typing lands at the caret. Where a boundary stands is measured apart: the width of the text before it.
TEST_F(TouchTranslatorTest, AClickInAFieldPlacesTheCaretAtTheLetterAndADragSelects) {
  const graphics::Font font = graphics::Font::systemFont(18);
  auto plain = std::make_shared<ui::TextField>(Rect(100, 100, 400, 40));
  auto secure = std::make_shared<ui::TextField>(Rect(100, 160, 400, 40));
  secure->setSecureTextEntry(true);
  auto bar = std::make_shared<ui::SearchBar>(Rect(100, 220, 400, 44));
  for (auto* field : {plain.get(), secure.get()}) {
    field->setFont(font);
    field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    window_->addSubview(field->sharedAs<ui::View>());
  }
  window_->addSubview(bar);
  struct Input {
    const char* what;
    std::shared_ptr<ui::View> view;
    std::function<void(std::string)> setText;
    std::function<std::string()> text;
    std::function<foundation::Range()> selected;
    std::function<bool(std::string)> type;
    std::function<Rect()> box;  // where the text is set, in the view
    graphics::Font font;
    std::function<std::string(std::string)> shown;  // what shows of a text
  };
  auto dots = [](std::string t) {
    std::string d;
    for (std::size_t i = 0; i < foundation::text::utf16Length(t); ++i) d += "\u2022";
    return d;
  };
  auto same = [](std::string t) { return t; };
  const Input inputs[] = {
      {"a field", plain, [&](std::string t) { plain->setText(t); }, [&] { return plain->text(); },
       [&] { return plain->selection().range(); }, [&](std::string t) { return plain->insertText(t); },
       [&] { return plain->editingRect(); }, font, same},
      {"a secure field", secure, [&](std::string t) { secure->setText(t); }, [&] { return secure->text(); },
       [&] { return secure->selection().range(); }, [&](std::string t) { return secure->insertText(t); },
       [&] { return secure->editingRect(); }, font, dots},
      {"a search bar", bar, [&](std::string t) { bar->setText(t); }, [&] { return bar->text(); },
       [&] { return bar->selection().range(); }, [&](std::string t) { return bar->insertText(t); },
       // Its text starts after the magnifier in the rounded field and ends before the clear button.
       [&] {
         const Rect field = display::ChromeLayout::searchBar(*bar).field;
         return Rect(field.minX() + 30, field.minY(), field.width() - 60, field.height());
       },
       graphics::Font::systemFont(14), same},
  };
  struct Case {
    const char* text;
    bool rightToLeft;
    std::size_t clicked;  // the boundary clicked, after this many UTF-16 units
    const char* typed;
    const char* after;
  };
  const Case cases[] = {
      {"Hello world", false, 3, "X", "HelXlo world"},
      {"Hello world", false, 0, "X", "XHello world"},
      {"Hello world", false, 11, "!", "Hello world!"},
      {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true, 2, "\u05D0",
       "\u05E9\u05DC\u05D0\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
  };
  for (const Input& input : inputs) {
    for (const Case& c : cases) {
      // Secure text reads left to right as dots whatever it holds.
      const bool rightToLeft = c.rightToLeft && input.shown("a") == "a";
      SCOPED_TRACE(std::string(input.what) + ": " + c.text + " at " + std::to_string(c.clicked));
      input.setText(c.text);
      const std::string shown = input.shown(c.text);
      auto boundary = [&](std::size_t units) {
        const double before = display::DrawingKit::textWidth(foundation::text::substringTo(shown, units), input.font);
        const Rect box = input.box();
        // The text's very start a little inside it, clear of a search bar's clear button.
        const double x = rightToLeft ? box.maxX() - std::max(before, 3.0) : box.minX() + before;
        return input.view->convertPointToWindow({x, input.view->bounds().midY()});
      };
      click(boundary(c.clicked));
      ASSERT_TRUE(input.view->isFirstResponder());
      EXPECT_EQ(input.selected().location, c.clicked);
      EXPECT_EQ(input.selected().length, 0u);
      if (c.clicked >= 1 && c.clicked + 1 <= foundation::text::utf16Length(c.text)) {
        // A drag from one letter's boundary back over it selects it; a Shift+click extends from there.
        touches_.press(boundary(c.clicked + 1), clock_.now(), 1);
        touches_.move(boundary(c.clicked), clock_.now() + 0.05);
        touches_.release(boundary(c.clicked - 1), clock_.now() + 0.1);
        EXPECT_EQ(input.selected().location, c.clicked - 1);
        EXPECT_EQ(input.selected().length, 2u);
        touches_.press(boundary(0), clock_.now() + 0.5, 1, true);
        touches_.release(boundary(0), clock_.now() + 0.5);
        EXPECT_EQ(input.selected().location, 0u);
        EXPECT_EQ(input.selected().length, c.clicked + 1) << "extended from the drag's start";
        click(boundary(c.clicked));
      }
      ASSERT_TRUE(input.type(c.typed));
      EXPECT_EQ(input.text(), c.after);
      input.view->resignFirstResponder();
    }
  }
}

}  // namespace
