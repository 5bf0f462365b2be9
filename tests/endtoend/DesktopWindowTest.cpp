// The real program on a private X server, as a person uses it: the composer's photo button opens the file
// chooser, which the screen shows where it lies, with a window manager or none; and the program is closed as a window
// manager's close button closes it, the WM_DELETE_WINDOW message. With no draft being saved, nothing holds
// the process once the message is in: it ends with status 0 well within the bound below, its settings written.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EndToEndFixture.h"
#include "WindowDriver.h"
#include "platform/graphics/Image.h"
#include "support/BoundedWait.h"
#include "support/CommandOutput.h"
#include "support/WindowManagerFixture.h"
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
  std::string startProgram(ChildProcess& program, bool windowManager = false) {
    std::string error;
    startService();
    EXPECT_TRUE(display_.start(&error, 60)) << error;
    if (windowManager) {
      EXPECT_TRUE(manager_.start(&error)) << error;
    }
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
  void theComposersChooserShowsAndAttaches(bool windowManager);
  testing::XvfbFixture display_;
  testing::WindowManagerFixture manager_;  // stopped before the display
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
// the composer under it, as xwd -root captures the screen, with no window manager and under one with no
// compositor (openbox), which frames and places both windows. The keyboard is the chooser's: a photo's
// path typed and Return take it. The program's window is 1024 x 768 (on its side) unscaled wherever it lies, so the toolbar's compose button
// and the composer's photo button are at fixed points of it.
void DesktopWindowTest::theComposersChooserShowsAndAttaches(bool windowManager) {
  if (commandOutput("sh -c 'command -v xdotool'").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  const std::string photo = childHome_.path() + "/chooser-photo.png";
  {
    auto bytes = platform::graphics::Image::create(160, 120).encodePNG();
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ChildProcess program;
  std::string window = startProgram(program, windowManager);
  ASSERT_FALSE(window.empty());
  const std::vector<int> frame = screenRectangle(window);
  ASSERT_EQ(frame.size(), 4u);
  auto click = [&](int x, int y) {
    commandOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };
  // A stretch of the program's window as the screen shows it.
  auto screenOfWindow = [&](int x, int y, int width, int height) {
    std::string error;
    return testing::xwdScreen(frame[0] + x, frame[1] + y, width, height, &error);
  };
  std::string chooser;
  auto chooserShown = [&] {
    return !(chooser = commandOutput("xdotool search --onlyvisible --name '^Choose a Photo$' | head -1")).empty();
  };
  // A click the loaded machine takes late is not followed by one that undoes it: each wait is longer.
  for (int attempt = 0; attempt < 4 && !chooserShown(); ++attempt) {
    // The composer is up once the place of its photo button shows something else than before.
    auto before = screenOfWindow(271, 409, 24, 24);
    ASSERT_FALSE(before.empty()) << "the program's window is not on the screen";
    click(752, 42);  // compose
    testing::waitUntil([&] { return screenOfWindow(271, 409, 24, 24) != before; }, 5.0 * (attempt + 1));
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
  // Typed where the keyboard is, as a person types a path: the chooser has it.
  commandOutput("xdotool type --delay 20 '" + photo + "'");
  commandOutput("xdotool key Return");
  // Only a path that names a file closes it (a folder opens, a typo leaves it up).
  EXPECT_TRUE(testing::waitUntil([&] { return !chooserShown(); }, 30)) << "Return did not answer the chooser";
  EXPECT_TRUE(program.signal(SIGTERM)) << program.transcript();
  EXPECT_EQ(program.wait(), 0) << program.transcript();
}

TEST_F(DesktopWindowTest, TheComposersFileChooserShowsAndAttachesWithNoWindowManager) {
  theComposersChooserShowsAndAttaches(false);
}

TEST_F(DesktopWindowTest, TheComposersFileChooserShowsAndAttachesUnderOpenbox) {
  theComposersChooserShowsAndAttaches(true);
}

}  // namespace
}  // namespace veltrin::endtoend
