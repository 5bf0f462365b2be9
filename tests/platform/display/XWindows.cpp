/*
 * Lets tests resize X windows and read back their state and pixels, with a fixture that starts an
 * X server before each test. The helpers share no connection: each opens the default display, does
 * its work and closes it again. In between, each swaps in a tolerant error handler and syncs
 * before restoring the old one, so a vanished window leaves defaults or an empty result.
 */
#include "XWindows.h"

#include "platform/display/WindowHost.h"
#include "platform/ui/TestDriver.h"
#include "support/LoopbackProcess.h"

// Last: Xlib's macros (Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace veltrin::testing {

namespace {

// A window gone meanwhile is an error the default handler would end the process for.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Ids are read as decimal. An empty one becomes 0, which the callers take as no window.
Window windowOf(const std::string& id) { return id.empty() ? 0 : Window(std::stoul(id)); }

}  // namespace

void PrivateDisplayTest::SetUp() {
  platform::ui::TestDriver::reset();
  // GTEST_FAIL returns from SetUp, so no server is started without the tool.
  if (LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  std::string error;
  ASSERT_TRUE(xvfb_.start(&error)) << error;
  ASSERT_TRUE(platform::display::WindowHost::displayAvailable());
}

void PrivateDisplayTest::TearDown() { platform::ui::TestDriver::reset(); }

void resizeXWindow(const std::string& id, int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  auto previous = XSetErrorHandler(ignoreErrors);
  if (Window window = windowOf(id)) XResizeWindow(display, window, unsigned(width), unsigned(height));
  // Xlib buffers requests and reports errors late; this round trip brings in any error from the
  // resize while ignoreErrors is still installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
}

XWindowState xWindowState(const std::string& id) {
  XWindowState state;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return state;
  auto previous = XSetErrorHandler(ignoreErrors);
  Window window = windowOf(id);
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  // Children come bottom to top, so of three the topmost gets index 2. A window that is not a
  // direct child of the root keeps the default index.
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == window) state.stackIndex = int(i);
    if (children) XFree(children);
  }
  XWindowAttributes attributes{};
  if (window && XGetWindowAttributes(display, window, &attributes)) {
    state.viewable = attributes.map_state == IsViewable;
    state.width = attributes.width;
    state.height = attributes.height;
    Window child = 0;
    // The x and y in the attributes are relative to the parent; translating the window's own
    // origin gives root coordinates.
    XTranslateCoordinates(display, window, root, 0, 0, &state.x, &state.y, &child);
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // The focus may sit on a window GTK keeps inside its top-level one.
  for (Window at = focus; window && at && at != root && !state.focused;) {
    state.focused = at == window;
    Window top = 0, up = 0, *inside = nullptr;
    unsigned n = 0;
    // Also ends the walk when the focus is PointerRoot, which is not a real window.
    if (!XQueryTree(display, at, &top, &up, &inside, &n)) break;
    if (inside) XFree(inside);
    at = up;
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return state;
}

std::vector<std::uint32_t> windowPixels(const std::string& id, int x, int y, int width, int height) {
  std::vector<std::uint32_t> colours;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return colours;
  auto previous = XSetErrorHandler(ignoreErrors);
  Window window = windowOf(id);
  XWindowAttributes attributes{};
  // XGetImage fails for an area beyond the window, so such a request yields an empty vector, not a
  // clipped one.
  bool inside = window && XGetWindowAttributes(display, window, &attributes) && x >= 0 && y >= 0 && width > 0 &&
                height > 0 && x + width <= attributes.width && y + height <= attributes.height;
  if (XImage* image = inside ? XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap) : nullptr) {
    // Row by row: with width 10, the pixel at column 3 of row 2 is element 23. The mask drops
    // everything above the low 24 bits.
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        colours.push_back(std::uint32_t(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return colours;
}

}  // namespace veltrin::testing
