#include "platform/display/WindowFit.h"

#include <gtest/gtest.h>

namespace platform::display {
namespace {

// The window is the screen at a point a pixel where that fits the work area with the frame, else as large
// as fits, keeping the screen's shape; a frame already inside stays where it is.
TEST(WindowFitTest, TheWindowAndItsFrameFitTheWorkArea) {
  const WindowFit::Frame titleBar{1, 1, 22, 4};
  struct Case {
    const char* name;
    Size points;
    Rect area;
    WindowFit::Frame frame;
    WindowFit::Pixels size;
  };
  const std::vector<Case> cases = {
      {"landscape fits as it is", {1024, 768}, {0, 0, 1280, 1024}, titleBar, {1024, 768}},
      {"upright is scaled to the room below the title bar", {768, 1024}, {0, 0, 1280, 1024}, titleBar, {748, 998}},
      {"a panel takes height too", {768, 1024}, {0, 30, 1280, 994}, titleBar, {726, 968}},
      {"no frame: the whole area", {768, 1024}, {0, 0, 1280, 1024}, {}, {768, 1024}},
      {"a narrow area scales by width", {1024, 768}, {0, 0, 800, 1024}, titleBar, {798, 598}},
      {"never larger than a point a pixel", {1024, 768}, {0, 0, 3840, 2160}, titleBar, {1024, 768}},
      {"an area with no room leaves the size", {1024, 768}, {0, 0, 0, 0}, titleBar, {1024, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowFit::Pixels size = WindowFit::size(c.points, c.area, c.frame);
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
    if (c.area.isEmpty()) continue;
    EXPECT_LE(size.width + c.frame.left + c.frame.right, c.area.width());
    EXPECT_LE(size.height + c.frame.top + c.frame.bottom, c.area.height());
  }
}

TEST(WindowFitTest, AFrameOutsideTheWorkAreaMovesInAsLittleAsItTakes) {
  const WindowFit::Frame titleBar{1, 1, 22, 4};
  const Rect area(0, 30, 1280, 994);
  struct Case {
    const char* name;
    WindowFit::Place at;
    WindowFit::Pixels window;
    WindowFit::Place inside;
  };
  const std::vector<Case> cases = {
      {"inside stays", {100, 40}, {768, 900}, {100, 40}},
      {"below the bottom moves up", {100, 200}, {744, 962}, {100, 30 + 994 - 988}},
      {"above the panel moves down", {100, 0}, {744, 900}, {100, 30}},
      {"past the right edge moves left", {900, 40}, {1024, 768}, {1280 - 1026, 40}},
      {"left of the screen moves right", {-50, 40}, {1024, 768}, {0, 40}},
      {"larger than the area keeps its corner in it", {300, 300}, {1400, 1100}, {0, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowFit::inside(c.at, c.window, area, titleBar), c.inside);
  }
}

// A turned window keeps the middle of its frame where the area leaves room for it, and lies against the
// area's edge where not; turned back around that middle it is where it began.
TEST(WindowFitTest, ATurnedFrameKeepsItsMiddleInsideTheWorkArea) {
  const WindowFit::Frame titleBar{1, 1, 22, 4};
  const Rect area(0, 30, 1280, 994);
  const WindowFit::Pixels wide{1024, 768}, upright{600, 800};
  struct Case {
    const char* name;
    WindowFit::Place at;  // the wide frame's corner before the turn
    WindowFit::Place turned;
  };
  const std::vector<Case> cases = {
      {"centred stays centred", {127, 144}, {339, 128}},
      {"near the bottom right corner lies against the bottom", {250, 220}, {462, 1024 - 826}},
      {"near the top left corner lies against the top", {5, 35}, {217, 30}},
      {"past the right edge lies against it", {500, 100}, {1280 - 602, 84}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowFit::Place centre = WindowFit::centreOf(c.at, wide, titleBar);
    EXPECT_EQ(WindowFit::around(centre, upright, area, titleBar), c.turned);
    EXPECT_EQ(WindowFit::around(centre, wide, area, titleBar), WindowFit::inside(c.at, wide, area, titleBar));
  }
}

}  // namespace
}  // namespace platform::display
