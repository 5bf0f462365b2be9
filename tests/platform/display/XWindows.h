#pragma once
// The window host's tests on a private X server with no window manager, and what the server itself says
// of the windows on it (Xlib's names stay in the source file: they clash with ours).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempHome.h"
#include "support/XvfbFixture.h"

namespace veltrin::testing {

// A fresh data home, xdotool at hand, a private X server and GTK started on it.
class PrivateDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TempHome home_;
  XvfbFixture xvfb_;
};

// A top-level window by its X id: its place in the stacking order of the screen's windows (higher is
// nearer the front, -1 when it is none of them), its rectangle on the screen, whether it is mapped and
// whether it or a window inside it has the keyboard.
struct XWindowState {
  int stackIndex = -1;
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
  bool focused = false;
};
XWindowState xWindowState(const std::string& id);

// Gives window `id` a new size straight from another client, as a window manager or the server's late answer
// to the window's own request would; returns once the server has carried it out.
void resizeXWindow(const std::string& id, int width, int height);

// What the X server shows of a rectangle of window `id` (its own coordinates), as 0xRRGGBB row by row;
// empty when the rectangle is not wholly inside the window or the window is gone.
std::vector<std::uint32_t> windowPixels(const std::string& id, int x, int y, int width, int height);

}  // namespace veltrin::testing
