// The real program on a private X server with no window manager, as a person uses it: the composer's photo
// button opens the file chooser, which the screen shows where it lies; and the program is closed as a window
// manager's close button closes it, the WM_DELETE_WINDOW message. With no draft being saved, nothing holds
// the process once the message is in: it ends with status 0 well within the bound below, its settings written.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "EndToEndFixture.h"
#include "WindowDriver.h"
#include "support/BoundedWait.h"
#include "support/CommandOutput.h"
#include "support/XvfbFixture.h"
#include "support/XwdScreen.h"

// Last: Xlib's macros (Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

namespace veltrin::endtoend {
namespace {

using testing::commandOutput;

// A window gone meanwhile is an error the default handler would end the test for.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// A window's rectangle on the screen: {x, y, width, height}; empty when it is gone.
std::vector<int> screenRectangle(const std::string& id) {
  std::vector<int> rectangle;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return rectangle;
  auto previous = XSetErrorHandler(ignoreErrors);
  XWindowAttributes attributes{};
  Window child = 0;
  int x = 0, y = 0;
  if (XGetWindowAttributes(display, Window(std::stoul(id)), &attributes) &&
      XTranslateCoordinates(display, Window(std::stoul(id)), DefaultRootWindow(display), 0, 0, &x, &y, &child))
    rectangle = {x, y, attributes.width, attributes.height};
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return rectangle;
}

class DesktopWindowTest : public EndToEndFixture {
 protected:
  // Starts the real program and waits until it is fully up (a frame drawn, its web pages prepared: every
  // part that could hold its end is running); its window's X id.
  std::string startProgram(ChildProcess& program) {
    std::string error;
    startService();
    EXPECT_TRUE(display_.start(&error, 60)) << error;
    EXPECT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {"--report-pages"},
                                     programEnvironment(), &error))
        << error;
    // The pages are prepared once a first frame is drawn, whatever it shows (the "first frame" line comes only
    // for a frame with rows, which a start with nothing stored may draw after them, or never, on a slow machine).
    expectLine(program, "web pages ready", 180);
    std::string window;
    EXPECT_TRUE(testing::waitUntil([&] {
      return !(window = commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1")).empty();
    }, 60)) << "the window did not show";
    return window;
  }
  testing::XvfbFixture display_;
};

TEST_F(DesktopWindowTest, TheCloseMessageEndsTheProgramWhenNothingIsBeingSaved) {
  if (commandOutput("sh -c 'command -v xdotool'").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  ChildProcess program;
  std::string window = startProgram(program);
  ASSERT_FALSE(window.empty());
  std::filesystem::remove(childHome_.path() + "/Preferences.plist");

  auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(sendDeleteWindow(window));
  // The program is our child: it is reaped the moment it ends (a process left to another parent reads as
  // alive until that one reaps it).
  EXPECT_EQ(program.wait(30), 0) << program.transcript();
  // Its time is reported, not judged: nothing in the terminate path waits on a timer or another process
  // (0.2-0.8 s here with every core busy, most of it writing the settings and closing the store).
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  RecordProperty("seconds_to_end", std::to_string(took));
  EXPECT_TRUE(std::filesystem::exists(childHome_.path() + "/Preferences.plist")) << "the settings were not written at the end";
}

// The composer's photo button opens the chooser; the screen at the chooser's place shows the chooser, not
// the composer under it, as xwd -root captures the screen, and Escape answers it. The window lies at the
// screen's corner unscaled (1024 x 768, on its side), so the toolbar's compose button and the composer's
// photo button are at fixed points of it.
TEST_F(DesktopWindowTest, TheComposersFileChooserShowsOnTheScreenWhereItLies) {
  if (commandOutput("sh -c 'command -v xdotool'").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  ChildProcess program;
  std::string window = startProgram(program);
  ASSERT_FALSE(window.empty());
  auto click = [&](int x, int y) {
    commandOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };
  std::string chooser;
  auto chooserShown = [&] {
    return !(chooser = commandOutput("xdotool search --onlyvisible --name '^Choose a Photo$' | head -1")).empty();
  };
  // A click the loaded machine takes late is not followed by one that undoes it: each wait is longer.
  for (int attempt = 0; attempt < 4 && !chooserShown(); ++attempt) {
    // The composer is up once the place of its photo button shows something else than before.
    std::string error;
    auto before = testing::xwdScreen(271, 409, 24, 24, &error);
    ASSERT_FALSE(before.empty()) << error;
    click(752, 42);  // compose
    testing::waitUntil([&] { return testing::xwdScreen(271, 409, 24, 24, &error) != before; }, 5.0 * (attempt + 1));
    click(283, 421);  // the composer's photo button
    testing::waitUntil(chooserShown, 5.0 * (attempt + 1));
  }
  ASSERT_FALSE(chooser.empty()) << "the chooser did not open" << program.transcript();
  // The chooser is a light window with dark labels (places, column heads, its buttons) over a program in
  // its dark look: where it lies, the screen is light nearly everywhere, with text on it.
  double light = 0;
  int dark = 0;
  auto shownNow = [&] {
    std::vector<int> place = screenRectangle(chooser);
    if (place.size() != 4) return false;
    std::string error;
    auto screen = testing::xwdScreen(place[0], place[1], place[2], place[3], &error);
    if (screen.empty()) return false;
    std::size_t lightPixels = 0;
    dark = 0;
    for (std::uint32_t pixel : screen) {
      std::uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
      lightPixels += std::min({r, g, b}) > 0xD0;
      dark += std::max({r, g, b}) < 0x70;
    }
    light = double(lightPixels) / double(screen.size());
    return light > 0.8 && dark >= 200;
  };
  EXPECT_TRUE(testing::waitUntil(shownNow, 30)) << "at the chooser's place the screen is " << light * 100
                                                 << "% light with " << dark << " dark pixels: the chooser does not show";
  commandOutput("xdotool key Escape");
  EXPECT_TRUE(testing::waitUntil([&] { return !chooserShown(); }, 30)) << "Escape did not answer the chooser";
  EXPECT_TRUE(program.signal(SIGTERM)) << program.transcript();
  EXPECT_EQ(program.wait(), 0) << program.transcript();
}

}  // namespace
}  // namespace veltrin::endtoend
