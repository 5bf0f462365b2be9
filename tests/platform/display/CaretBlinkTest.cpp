// The caret blinks as the desktop's text fields do: on for two thirds of the cycle, off for the rest, shown
// again at once whenever it moves or the text changes, and left on once nothing has changed for the
// timeout, or always where the desktop does not blink carets.
#include <gtest/gtest.h>

#include "platform/display/CaretBlink.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace {

using platform::display::CaretBlink;

class CaretBlinkTest : public ::testing::Test {
 protected:
  void SetUp() override { CaretBlink::reset(); }
  void TearDown() override { CaretBlink::reset(); }
};

TEST_F(CaretBlinkTest, BlinksOnTwoThirdsOfTheCycleAndShowsAtOnceWhenTheCaretChanges) {
  const CaretBlink::Timing timing{true, 1.2, 10};
  struct Step {
    std::uint64_t caret;
    double at;
    bool shows;
  };
  const Step steps[] = {
      {7, 100.0, true},  {7, 100.7, true},  {7, 100.85, false}, {7, 101.1, false}, {7, 101.25, true},
      {7, 102.05, false},
      {8, 102.1, true},    // moved while off: on at once, the cycle starts again
      {8, 102.85, true},   {8, 103.0, false},
      {8, 111.6, false},   // still blinking shortly before the timeout
      {8, 112.2, true},    {8, 130.0, true},  // after it, it stays on
      {0, 131.0, true},    // nothing edited
  };
  bool shown = true;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    EXPECT_EQ(CaretBlink::update(step.caret, step.at, timing), step.shows != shown);
    EXPECT_EQ(CaretBlink::shows(), step.shows);
    shown = step.shows;
  }
}

TEST_F(CaretBlinkTest, ADesktopThatDoesNotBlinkKeepsTheCaretOn) {
  const CaretBlink::Timing steady{false, 1.2, 10};
  for (double at : {0.0, 0.9, 1.0, 2.1, 5.0}) {
    EXPECT_FALSE(CaretBlink::update(3, at, steady));
    EXPECT_TRUE(CaretBlink::shows());
  }
}

// What names the caret changes with everything that moves it, and is nothing where no text is edited.
TEST_F(CaretBlinkTest, TheCaretOfTheFirstResponderChangesWithItsTextAndSelection) {
  platform::ui::TestDriver::reset();
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  auto view = std::make_shared<platform::ui::TextView>(platform::graphics::Rect(0, 0, 300, 100));
  auto field = std::make_shared<platform::ui::TextField>(platform::graphics::Rect(0, 120, 300, 30));
  window->addSubview(view);
  window->addSubview(field);
  EXPECT_EQ(CaretBlink::current(), 0u);
  ASSERT_TRUE(platform::ui::TestDriver::type(*view, "abc"));
  const std::uint64_t typed = CaretBlink::current();
  EXPECT_NE(typed, 0u);
  view->userSelectRange({1, 0});
  const std::uint64_t moved = CaretBlink::current();
  EXPECT_NE(moved, typed);
  view->userSelectRange({1, 2});
  EXPECT_NE(CaretBlink::current(), moved);
  ASSERT_TRUE(platform::ui::TestDriver::type(*field, "x"));
  const std::uint64_t inField = CaretBlink::current();
  ASSERT_TRUE(field->selectAll());
  EXPECT_NE(CaretBlink::current(), inField);
  view->setEditable(false);
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(CaretBlink::current(), 0u);
  window.reset();
  platform::ui::TestDriver::reset();
}

}  // namespace
