/*
 * Taps buttons, bar items, switches and segments through the test driver and checks which actions
 * run, and separately how a button picks its titles and places its image. A tap in a window goes
 * through hit testing, so a covering view can take it. Actions are tied to a target that the
 * control does not keep alive, and they stop once that target is released.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

// Stands in as an action target. It points at the fixture's log, which outlives the screens made
// in a test.
struct Screen {
  std::vector<std::string>* log;
  void pressed(Control&) { log->push_back("pressed"); }
  void compose(BarButtonItem&) { log->push_back("compose"); }
};

class ControlTest : public ::testing::Test {
 protected:
  void TearDown() override { TestDriver::reset(); }
  std::vector<std::string> log_;
};

TEST_F(ControlTest, ButtonActionOfAReleasedTargetIsSkipped) {
  auto button = std::make_shared<Button>(Rect(0, 0, 100, 40));
  auto screen = std::make_shared<Screen>(Screen{&log_});
  auto other = std::make_shared<Screen>(Screen{&log_});
  button->addTarget(screen, &Screen::pressed, Control::TouchUpInside);
  button->addTarget(other, &Screen::pressed, Control::TouchDown);

  TestDriver::tap(*button);
  EXPECT_EQ(log_, (std::vector<std::string>{"pressed", "pressed"}));  // touch-down, then touch-up-inside

  // The registrations do not own their targets, so these resets destroy both screens and the
  // button has nobody left to call. The tap still runs its course and leaves no highlight behind.
  screen.reset();
  other.reset();
  log_.clear();
  TestDriver::tap(*button);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(button->isHighlighted());

  // Disabled buttons take no taps.
  auto live = std::make_shared<Screen>(Screen{&log_});
  // This target is alive, so a silent tap can only come from the button being disabled.
  button->addTarget(live, &Screen::pressed, Control::TouchUpInside);
  button->setEnabled(false);
  TestDriver::tap(*button);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ControlTest, TapInAWindowGoesToTheViewOnTop) {
  auto window = std::make_shared<Window>();
  auto button = std::make_shared<Button>(Rect(10, 10, 100, 40));
  auto cover = std::make_shared<View>(Rect(0, 0, 768, 30));
  window->addSubview(button);
  window->addSubview(cover);
  int taps = 0;
  // With an empty weak pointer the callable runs without a target, unlike an action whose target
  // was set and has since been released.
  button->addTarget(std::weak_ptr<void>(), [&](Control&) { ++taps; }, Control::TouchUpInside);
  // The button spans y 10 to 50. The cover ends at 30 and its lower edge no longer belongs to it,
  // so the first tap passes; at height 60 it takes the second.
  EXPECT_EQ(TestDriver::tap(*button), button.get());  // its middle (y 30) is below the cover
  cover->setFrame(Rect(0, 0, 768, 60));
  EXPECT_EQ(TestDriver::tap(*button), cover.get());
  EXPECT_EQ(taps, 1);
}

TEST_F(ControlTest, PerStateLooksFallBackToNormal) {
  Button button;
  button.setTitle("Follow", Control::Normal);
  button.setTitle("Following", Control::Selected);
  button.setTitleColor(Color::red(), Control::Highlighted);
  EXPECT_EQ(button.currentTitle(), "Follow");
  button.setSelected(true);
  EXPECT_EQ(button.currentTitle(), "Following");
  EXPECT_EQ(button.titleForState(Control::Disabled), "Follow");
  button.setHighlighted(true);
  EXPECT_EQ(button.currentTitleColor(), Color::red());
  // The button is also selected here, yet the title goes back to the normal one and not to
  // "Following".
  EXPECT_EQ(button.titleLabel()->text(), "Follow");  // highlighted has no title of its own
  EXPECT_FALSE(button.hasImageForState(Control::Normal));
}

// A button keeps its image inside its content: a larger image is scaled down with its aspect kept and
// centred, a smaller one keeps its size in the middle.
TEST_F(ControlTest, ButtonImageNeverReachesPastTheContent) {
  struct Case {
    const char* name;
    Size button;
    Size image;
    EdgeInsets content;
    Rect expected;
  };
  // The 80 by 20 image is halved to 40 by 10 and centred at y 15. With insets the content is 32
  // wide and 36 high, so the 72 point square shrinks to 32 and sits at x 6 and y 4 + (36 − 32) / 2
  // = 6.
  const Case cases[] = {
      {"larger square image", {44, 44}, {72, 72}, {}, Rect(0, 0, 44, 44)},
      {"slightly larger", {20, 20}, {30, 30}, {}, Rect(0, 0, 20, 20)},
      {"wide image", {40, 40}, {80, 20}, {}, Rect(0, 15, 40, 10)},
      {"tall image in a wide button", {100, 30}, {20, 60}, {}, Rect(45, 0, 10, 30)},
      {"larger than the inset content", {44, 44}, {72, 72}, {4, 6, 4, 6}, Rect(6, 6, 32, 32)},
      {"smaller image", {44, 44}, {20, 20}, {}, Rect(12, 12, 20, 20)},
      {"as large as the button", {44, 44}, {44, 44}, {}, Rect(0, 0, 44, 44)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Button button(Rect(Point{}, c.button));
    button.setContentEdgeInsets(c.content);
    button.setImage(Image::create(int(c.image.width), int(c.image.height)), Control::Normal);
    button.imageView();
    button.layoutIfNeeded();
    EXPECT_EQ(button.imageView()->frame(), c.expected);
  }
}

TEST_F(ControlTest, BarItemsSwitchesAndSegments) {
  auto screen = std::make_shared<Screen>(Screen{&log_});
  auto compose = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Compose);
  compose->setAction(screen, &Screen::compose);
  EXPECT_TRUE(TestDriver::tap(*compose));
  compose->setEnabled(false);
  EXPECT_FALSE(TestDriver::tap(*compose));
  compose->setEnabled(true);
  screen.reset();
  EXPECT_FALSE(TestDriver::tap(*compose));
  EXPECT_EQ(log_, std::vector<std::string>{"compose"});

  auto toggle = std::make_shared<Switch>();
  int changes = 0;
  toggle->addTarget(std::weak_ptr<void>(), [&](Control&) { ++changes; }, Control::ValueChanged);
  // Setting the value from code is silent; only the driver's toggle, acting for a person, sends
  // the change event.
  toggle->setOn(true);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(TestDriver::toggle(*toggle));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(changes, 1);

  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Map", "List"});
  segments->setSelectedSegmentIndex(0);
  int values = 0;
  segments->addTarget(std::weak_ptr<void>(), [&](Control&) { ++values; }, Control::ValueChanged);
  EXPECT_TRUE(TestDriver::selectSegment(*segments, 1));
  // The repeated choice is still accepted, but sends no event, so the count stays at 1.
  EXPECT_TRUE(TestDriver::selectSegment(*segments, 1));  // no change the second time
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  EXPECT_EQ(values, 1);
}

}  // namespace
}  // namespace platform::ui
