// The image viewer zoomed with a mouse on a real window: a double click zooms in and a secondary click
// (the two-finger tap) zooms out again; the wheel with Ctrl zooms in and out; Esc closes it as its Close does.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using ViewerZoomEndToEndTest = WindowedEndToEndFixture;

TEST_F(ViewerZoomEndToEndTest, ADoubleClickZoomsInASecondaryClickOutAndCtrlWithTheWheelBoth) {
  auto child = startChild("viewer-zoom", std::string(kPagesOf50) + ",split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_NE(expectLine(*child, "opened at "), "");
  EXPECT_EQ(expectLine(*child, "double click "), "zoomed in");
  EXPECT_EQ(expectLine(*child, "secondary click "), "zoomed out");
  EXPECT_EQ(expectLine(*child, "ctrl wheel up "), "zoomed in");
  EXPECT_EQ(expectLine(*child, "ctrl wheel down "), "zoomed out");
  EXPECT_EQ(expectLine(*child, "escape "), "closed the viewer");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
