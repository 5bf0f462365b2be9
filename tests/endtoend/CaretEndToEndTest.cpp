// The composer's text on a real window, read from the X screen: the caret blinks after the typed text,
// Shift+Home and a mouse drag show what they select behind the letters, and a click puts the caret where
// the next letter lands; likewise in Home's filter bar. A family joined by ZWJ pasted last has the caret after
// its last face.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using CaretEndToEndTest = WindowedEndToEndFixture;

TEST_F(CaretEndToEndTest, TheComposerDrawsItsCaretAndSelectionWhereTheyAre) {
  auto child = startChild("caret-by-hand", kPagesOf50, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "caret shown "), "1 blinks 1");
  EXPECT_EQ(expectLine(*child, "selected "), "0 16 drawn most");
  EXPECT_EQ(expectLine(*child, "dragged "), "6 5 drawn most outside none");
  EXPECT_EQ(expectLine(*child, "clicked and typed "), "caret Xafter this");
  expectCleanExit(*child);
}

TEST_F(CaretEndToEndTest, AJoinedFamilyLastHasTheCaretAfterItsLastFace) {
  auto child = startChild("family-caret-by-hand", kPagesOf50, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "caret after the last face "), "1");
  expectCleanExit(*child);
}

// Ctrl+A and Delete empty the composer: Send then tells "Empty Tweet" and posts nothing.
TEST_F(CaretEndToEndTest, DeleteOfAllTheComposersTextLeavesNothingToSend) {
  auto child = startChild("delete-all-then-send-by-hand", kPagesOf50, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "after Delete "), "'x'");
  EXPECT_EQ(expectLine(*child, "Send "), "Empty Tweet, composer open");
  expectCleanExit(*child);
}

TEST_F(CaretEndToEndTest, AClickInTheFilterBarPutsItsCaretBetweenTheLettersClicked) {
  auto child = startChild("field-caret-by-hand", kPagesOf50, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "clicked and typed "), "quickXfilter");
  EXPECT_EQ(expectLine(*child, "caret drawn "), "1 after the X 1");
  EXPECT_EQ(expectLine(*child, "selected "), "0 6");
  EXPECT_EQ(expectLine(*child, "drawn "), "most beyond none");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
