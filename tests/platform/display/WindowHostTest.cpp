// The GTK window on a private X server, driven by real X events from xdotool: clicks reach the control
// drawn under them, typed text (a dead key included) reaches the first responder, and closing or
// SIGTERM ends the program through terminate with status 0.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "DisplayTestLoop.h"
#include "TurningScreen.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "XWindows.h"
#include "support/BoundedWait.h"
#include "support/EndWithParent.h"
#include "support/LoopbackProcess.h"
#include "support/WindowManagerFixture.h"
#include "support/XvfbFixture.h"
#include "UiGalleryProgram.h"

namespace {

using namespace platform;
using graphics::Point;
using graphics::Rect;
using veltrin::testing::LoopbackProcess;
using veltrin::testing::waitUntil;
using veltrin::testing::XvfbFixture;

// X events and a window manager are slow under a busy machine: each step may take this long.
constexpr double kPatience = 30;

// GTK keeps the first display it opens for the life of the process, and each test has its own X server:
// a second window test in one process would find the first one's server gone. It runs again in a child
// process of its own instead; the exit status of that run, or -1 when it did not end in time.
bool gWindowShown = false;

int rerunInChild() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    veltrin::testing::endWithParent(parent, SIGKILL);
    ::execl("/proc/self/exe", "platform_display_tests", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child < 0) return -1;
  int status = 0;
  if (!waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 4 * kPatience)) {
    ::kill(-child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the test shows its window in this process; when not, it has run in a child and its status is
// checked.
bool showsItsWindowHere() {
  if (!gWindowShown) return gWindowShown = true;
  EXPECT_EQ(rerunInChild(), 0);
  return false;
}

class Lifecycle : public ui::ApplicationDelegate {
 public:
  void didEnterBackground(ui::Application&) override { events.push_back("background"); }
  void willTerminate(ui::Application&) override { events.push_back("terminate"); }
  std::vector<std::string> events;
};

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    if (LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
    std::string error;
    ASSERT_TRUE(xvfb_.start(&error)) << error;
    ASSERT_TRUE(display::WindowHost::displayAvailable());
  }
  void TearDown() override {
    ui::TestDriver::reset();
    xvfb_.stop();
  }
  XvfbFixture xvfb_;
};


TEST_F(WindowHostTest, ClicksAndTypingReachTheViewsDrawnUnderThem) {
  if (!showsItsWindowHere()) return;
  auto& app = ui::Application::shared();
  auto lifecycle = std::make_shared<Lifecycle>();
  app.setDelegate(lifecycle);
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  auto button = std::make_shared<ui::Button>(Rect(100, 100, 200, 44), ui::Button::Type::RoundedRect);
  auto field = std::make_shared<ui::TextField>(Rect(100, 200, 400, 31));
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  std::atomic<int> taps{0};
  std::mutex mutex;
  std::string typed;
  std::atomic<bool> editing{false};
  button->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++taps; }, ui::Control::TouchUpInside);
  field->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { editing = true; }, ui::Control::EditingDidBegin);
  field->addTarget(std::weak_ptr<void>(), [&](ui::Control&) {
    std::lock_guard<std::mutex> lock(mutex);
    typed = field->text();
  }, ui::Control::EditingChanged);
  window->addSubview(button);
  window->addSubview(field);
  window->makeKeyAndVisible();
  app.launch();

  // A layout with ü, ß and dead keys of its own, so typing needs no remapped keys.
  veltrin::testing::runCommand("setxkbmap -layout us -variant intl");
  display::DisplayOptions options;
  options.portrait = true;
  display::WindowHost host(app, options);
  auto text = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return typed;
  };
  // Where a point of the screen is in the X window, asked on the main thread.
  auto aim = [&](Point screen) {
    Point at;
    bool ok = false;
    foundation::RunLoop::performOnMain([&] { ok = veltrin::testing::WindowHostProbe(host).windowPointFor(screen, &at); }, true);
    return ok ? at : Point{-1, -1};
  };
  std::string failure;
  std::thread driver([&] {
    std::string id = veltrin::testing::findProgramWindow();
    Point target;
    if (id.empty() || !waitUntil([&] { return (target = aim({200, 122})).x >= 0; }, kPatience)) {
      failure = "the window did not show";
    } else {
      veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(target.x)) + " " + std::to_string(int(target.y)) +
          " click 1");
      if (!waitUntil([&] { return taps.load() == 1; }, kPatience)) failure = "the click did not reach the button";
      Point on = aim({300, 215});
      veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(on.x)) + " " + std::to_string(int(on.y)) + " click 1");
      veltrin::testing::runCommand("xdotool windowfocus " + id);
      if (!waitUntil([&] { return veltrin::testing::runCommand("xdotool getwindowfocus") == id && editing.load(); }, kPatience))
        failure = "the field did not take the focus";
      veltrin::testing::runCommand("xdotool type --delay 30 --window " + id + " 'Grüße @bob'");
      if (failure.empty() && !waitUntil([&] { return text() == "Grüße @bob"; }, kPatience)) failure = "typed text arrived as '" + text() + "'";
      veltrin::testing::runCommand("xdotool key --delay 30 dead_diaeresis a");
      if (failure.empty() && !waitUntil([&] { return text() == "Grüße @bobä"; }, kPatience)) failure = "the dead key gave '" + text() + "'";
      // Copy and paste through the desktop's clipboard, of the text selected.
      veltrin::testing::runCommand("xdotool key --delay 30 ctrl+a ctrl+c End ctrl+v");
      if (failure.empty() && !waitUntil([&] { return text() == "Grüße @bobäGrüße @bobä"; }, kPatience))
        failure = "the clipboard gave '" + text() + "'";
    }
    // The quit comes with work waiting (a reply arriving as the window closes): that work must not run
    // once the application has terminated.
    foundation::RunLoop::performOnMain([&] {
      foundation::RunLoop::main().post([lifecycle] { lifecycle->events.push_back("late work"); });
      display::WindowHost::requestQuit();
    }, false);
  });
  int status = host.run();
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(taps.load(), 1);
  EXPECT_EQ(lifecycle->events, (std::vector<std::string>{"background", "terminate"}));
}

// The desktop's clipboard as another program reads it: through a connection of its own to the X server.
class OtherProgramsClipboard {
 public:
  // Main thread, with the window up.
  void open() { display_ = gdk_display_open(gdk_display_get_name(gdk_display_get_default())); }
  void close() {
    if (display_) gdk_display_close(display_);
    display_ = nullptr;
  }
  // Asks for the text (main thread); `read` holds what came once `answered` does.
  void ask() {
    answered_ = false;
    if (!display_) return;
    gdk_clipboard_read_text_async(gdk_display_get_clipboard(display_), nullptr, &OtherProgramsClipboard::arrived, this);
  }
  bool answered() const { return answered_; }
  std::string read() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  static void arrived(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<OtherProgramsClipboard*>(data);
    char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->text_ = text ? text : "";
    }
    g_free(text);
    self->answered_ = true;
  }
  GdkDisplay* display_ = nullptr;
  mutable std::mutex mutex_;
  std::string text_;
  std::atomic<bool> answered_{false};
};

// What a screen's own control puts on the general pasteboard (a list's "Copy List Description") is on the
// desktop's clipboard for another program, and Ctrl+V pastes it rather than what was copied before.
TEST_F(WindowHostTest, AScreensCopyReachesTheDesktopsClipboard) {
  if (!showsItsWindowHere()) return;
  auto& app = ui::Application::shared();
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  auto copyButton = std::make_shared<ui::Button>(Rect(100, 100, 200, 44), ui::Button::Type::RoundedRect);
  copyButton->setTitle("Copy", ui::Control::Normal);
  const std::string copied = "Lists of the day, by hand";
  copyButton->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ui::Pasteboard::generalPasteboard().setString(copied); },
                        ui::Control::TouchUpInside);
  auto field = std::make_shared<ui::TextField>(Rect(100, 200, 400, 31));
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  window->addSubview(copyButton);
  window->addSubview(field);
  window->makeKeyAndVisible();
  app.launch();
  display::WindowHost host(app, display::DisplayOptions{});
  OtherProgramsClipboard other;
  auto fieldText = [&] {
    std::string now;
    foundation::RunLoop::performOnMain([&] { now = field->text(); }, true);
    return now;
  };
  std::string failure;
  std::thread driver([&] {
    using veltrin::testing::runCommand;
    std::string id = veltrin::testing::findProgramWindow();
    auto clickAt = [&](Point screen) {
      Point at{-1, -1};
      if (!waitUntil([&] {
            foundation::RunLoop::performOnMain([&] { veltrin::testing::WindowHostProbe(host).windowPointFor(screen, &at); }, true);
            return at.x >= 0;
          }, kPatience))
        return false;
      runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                 " click 1");
      return true;
    };
    auto desktopHolds = [&](const std::string& expected) {
      return waitUntil([&] {
        foundation::RunLoop::performOnMain([&] { other.ask(); }, true);
        return waitUntil([&] { return other.answered(); }, kPatience) && other.read() == expected;
      }, kPatience);
    };
    if (id.empty() || !clickAt({300, 215})) {
      failure = "the window did not show";
    } else {
      foundation::RunLoop::performOnMain([&] { other.open(); }, true);
      runCommand("xdotool windowfocus " + id);
      // Something copied before, by keys.
      runCommand("xdotool type --delay 30 --window " + id + " 'older'");
      if (!waitUntil([&] { return fieldText() == "older"; }, kPatience)) failure = "typing gave '" + fieldText() + "'";
      runCommand("xdotool key --delay 30 ctrl+a ctrl+c End");
      if (failure.empty() && !desktopHolds("older")) failure = "the keys' copy did not reach the desktop: '" + other.read() + "'";
      clickAt({200, 122});
      if (failure.empty() && !desktopHolds(copied)) failure = "the button's copy did not reach the desktop: '" + other.read() + "'";
      clickAt({300, 215});
      runCommand("xdotool key --delay 30 ctrl+v");
      if (failure.empty() && !waitUntil([&] { return fieldText() == "older" + copied; }, kPatience))
        failure = "Ctrl+V pasted '" + fieldText() + "'";
      foundation::RunLoop::performOnMain([&] { other.close(); }, true);
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure;
}

// A window whose screen turns every way, as the program's own do, in a launched application.
std::shared_ptr<ui::Window> showTurningScreen() {
  auto window = std::make_shared<ui::Window>();
  ui::ViewController::setRootViewController(*window, std::make_shared<veltrin::testing::TurningScreen>());
  window->makeKeyAndVisible();
  ui::Application::shared().launch();
  return window;
}

// The interface's orientation now, asked on the main thread from a driver's.
int orientation() {
  int now = 0;
  foundation::RunLoop::performOnMain([&] { now = ui::Application::shared().statusBarOrientation(); }, true);
  return now;
}

// With no window manager nothing else gives the window its shape: Ctrl+R turns the screen and the window
// with it, so the screen fills the window instead of lying letterboxed in it.
TEST_F(WindowHostTest, ControlRGivesTheWindowTheTurnedScreensShape) {
  if (!showsItsWindowHere()) return;
  auto& app = ui::Application::shared();
  auto window = showTurningScreen();
  display::WindowHost host(app, display::DisplayOptions{});
  // Where the screen's far corner is drawn: at the window's own corner when the screen fills it.
  auto farCorner = [&] {
    Point at{-1, -1};
    foundation::RunLoop::performOnMain([&] {
      auto size = ui::Application::shared().statusBarOrientation() == 1 ? graphics::Size{768, 1024} : graphics::Size{1024, 768};
      veltrin::testing::WindowHostProbe(host).windowPointFor({size.width, size.height}, &at);
    }, true);
    return at;
  };
  struct Turn {
    std::string keys;
    std::size_t presses;
    int orientation, width, height;
  };
  // Two turns in quick succession end where they began: the window's answer to the first must not
  // turn the screen back once the second has turned it.
  std::vector<Turn> turns{{"ctrl+r", 1, 1, 768, 1024}, {"ctrl+r", 1, 3, 1024, 768}};
  for (int gap : {0, 15, 40, 80, 150, 300})
    turns.push_back({"--delay " + std::to_string(gap) + " ctrl+r ctrl+r", 2, 3, 1024, 768});
  // Every turn of the device, in order (posted on the main thread).
  std::mutex turnsMutex;
  std::vector<int> turnedTo;
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Device::kOrientationDidChangeNotification, nullptr, [&](const foundation::Notification&) {
        std::lock_guard lock(turnsMutex);
        turnedTo.push_back(ui::Device::current().orientation());
      });
  auto turnCount = [&] {
    std::lock_guard lock(turnsMutex);
    return turnedTo.size();
  };
  std::string failure;
  std::size_t baseline = 0;  // the turns before the first key
  std::thread driver([&] {
    std::string id = veltrin::testing::findProgramWindow();
    auto shaped = [&](int width, int height) {
      auto state = veltrin::testing::xWindowState(id);
      return state.width == width && state.height == height;
    };
    if (id.empty() || !waitUntil([&] { return shaped(1024, 768) && orientation() == 3; }, kPatience)) {
      failure = "the window did not show in landscape";
    } else {
      veltrin::testing::runCommand("xdotool windowfocus " + id);
      baseline = turnCount();
      std::size_t pressed = baseline;
      for (const Turn& turn : turns) {
        veltrin::testing::runCommand("xdotool key " + turn.keys);
        pressed += turn.presses;
        if (!waitUntil([&] {
              return turnCount() >= pressed && orientation() == turn.orientation && shaped(turn.width, turn.height);
            }, kPatience)) {
          auto state = veltrin::testing::xWindowState(id);
          failure = "after " + turn.keys + " to " + std::to_string(turn.orientation) + " the screen is at " +
                    std::to_string(orientation()) + " and the window " + std::to_string(state.width) + "x" + std::to_string(state.height);
          break;
        }
        Point corner;
        if (!waitUntil([&] { corner = farCorner(); return corner.x == turn.width && corner.y == turn.height; }, kPatience)) {
          failure = "the screen's corner is drawn at " + std::to_string(corner.x) + "," + std::to_string(corner.y);
          break;
        }
      }
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  int status = host.run();
  driver.join();
  foundation::NotificationCenter::defaultCenter().removeObserver(observer);
  std::string turnsSeen;
  for (int to : turnedTo) turnsSeen += " " + std::to_string(to);
  EXPECT_TRUE(failure.empty()) << failure << "; the device turned to" << turnsSeen;
  // One turn for each press, and none from the window catching up with an earlier one.
  std::vector<int> alternating;
  for (const Turn& turn : turns)
    for (std::size_t press = 0; press < turn.presses; ++press) alternating.push_back(alternating.size() % 2 == 0 ? 1 : 3);
  if (failure.empty()) {
    EXPECT_EQ(std::vector<int>(turnedTo.begin() + std::ptrdiff_t(baseline), turnedTo.end()), alternating);
  }
  EXPECT_EQ(status, 0);
}

// A rectangle of the X screen, as xprop and the X server tell it.
struct ScreenBox {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  int middleX() const { return x + width / 2; }
  int middleY() const { return y + height / 2; }
  bool operator==(const ScreenBox&) const = default;
};

std::string boxText(const ScreenBox& box) {
  return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" + std::to_string(box.height);
}

// The numbers after "=" of an xprop line ("_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4"); none when unset.
std::vector<int> xpropNumbers(const std::string& arguments) {
  std::vector<int> numbers;
  const std::string line = veltrin::testing::runCommand("xprop " + arguments);
  const auto equals = line.find('=');
  if (equals == std::string::npos) return numbers;
  std::istringstream in(line.substr(equals + 1));
  for (std::string part; std::getline(in, part, ',');) numbers.push_back(std::atoi(part.c_str()));
  return numbers;
}

// The part of the X screen windows may take: the window manager's work area, else the whole screen.
ScreenBox workArea() {
  std::vector<int> area = xpropNumbers("-root _NET_WORKAREA");
  if (area.size() >= 4) return {area[0], area[1], area[2], area[3]};
  const std::string root = veltrin::testing::runCommand("xwininfo -root");
  auto after = [&](const std::string& label) {
    const auto at = root.find(label);
    return at == std::string::npos ? 0 : std::atoi(root.c_str() + at + label.size());
  };
  return {0, 0, after("Width:"), after("Height:")};
}

// Window `id` with the window manager's frame around it (none without one).
ScreenBox framed(const std::string& id) {
  const auto state = veltrin::testing::xWindowState(id);
  std::vector<int> extents = xpropNumbers("-id " + id + " _NET_FRAME_EXTENTS");
  if (extents.size() < 4) extents = {0, 0, 0, 0};
  return {state.x - extents[0], state.y - extents[2], state.width + extents[0] + extents[1],
          state.height + extents[2] + extents[3]};
}

// Whether a turned frame keeps the middle `before` the frame had: each side at that middle, unless that
// would put it past the work area's edge, then against that edge.
bool keptOnAxis(int before, int from, int length, int areaFrom, int areaLength) {
  const int at = before - length / 2;
  if (at < areaFrom) return from == areaFrom;
  if (at + length > areaFrom + areaLength) return from + length == areaFrom + areaLength;
  return std::abs(from + length / 2 - before) <= 1;
}
bool keptMiddle(const ScreenBox& before, const ScreenBox& turned, const ScreenBox& area) {
  return turned.x >= area.x && turned.y >= area.y && turned.right() <= area.right() && turned.bottom() <= area.bottom() &&
         keptOnAxis(before.middleX(), turned.x, turned.width, area.x, area.width) &&
         keptOnAxis(before.middleY(), turned.y, turned.height, area.y, area.height);
}

// Ctrl+R on a real window with no window manager, centred on the screen or moved near a corner: the turned
// window keeps its middle where the screen leaves room for it, else lies against the screen's edge, wholly
// inside it; turned back, it is where it began. (Under a window manager, the end-to-end rotation test.)
TEST_F(WindowHostTest, ATurnKeepsTheWindowWhereItWas) {
  if (!showsItsWindowHere()) return;
  auto window = showTurningScreen();
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  struct Case {
    const char* name;
    // Where the landscape frame's corner goes on a work area.
    std::function<std::pair<int, int>(const ScreenBox& area, const ScreenBox& frame)> corner;
  };
  const std::vector<Case> cases = {
      {"centred", [](const ScreenBox& area, const ScreenBox& frame) {
         return std::pair{area.x + (area.width - frame.width) / 2, area.y + (area.height - frame.height) / 2};
       }},
      {"near the bottom right corner", [](const ScreenBox& area, const ScreenBox& frame) {
         return std::pair{area.right() - frame.width - 6, area.bottom() - frame.height - 6};
       }},
      {"near the top left corner", [](const ScreenBox& area, const ScreenBox&) { return std::pair{area.x + 6, area.y + 6}; }},
  };
  std::vector<std::string> failures;
  std::thread driver([&] {
    const std::string id = veltrin::testing::findProgramWindow();
    auto wide = [&] {
      auto state = veltrin::testing::xWindowState(id);
      return state.viewable && state.width > state.height && orientation() == 3;
    };
    if (id.empty() || !waitUntil(wide, kPatience))
      failures.push_back("the window did not show in landscape: " + (id.empty() ? std::string("none found") : boxText(framed(id))) +
                         ", turned to " + std::to_string(orientation()));
    const ScreenBox area = workArea();
    for (const Case& c : failures.empty() ? cases : std::vector<Case>()) {
      const std::string where = c.name + std::string(": ");
      const auto [x, y] = c.corner(area, framed(id));
      veltrin::testing::runCommand("xdotool windowmove --sync " + id + " " + std::to_string(x) + " " + std::to_string(y));
      // Where the window manager put it (an X window's corner or its frame's), once it is there.
      ScreenBox start;
      if (!waitUntil([&] {
            start = framed(id);
            auto state = veltrin::testing::xWindowState(id);
            return (start.x == x && start.y == y) || (state.x == x && state.y == y);
          }, kPatience)) {
        failures.push_back(where + "the window did not move to " + std::to_string(x) + "," + std::to_string(y) +
                           " but lies at " + boxText(framed(id)));
        break;
      }
      start = framed(id);
      veltrin::testing::runCommand("xdotool windowfocus --sync " + id);
      veltrin::testing::runCommand("xdotool key ctrl+r");
      ScreenBox turned;
      if (!waitUntil([&] {
            turned = framed(id);
            return orientation() == 1 && turned.height > turned.width && keptMiddle(start, turned, area);
          }, kPatience)) {
        failures.push_back(where + "from " + boxText(start) + " in the area " + boxText(area) + " the turned window lies at " +
                           boxText(turned) + ", turned to " + std::to_string(orientation()));
        break;
      }
      veltrin::testing::runCommand("xdotool key ctrl+r");
      ScreenBox back;
      if (!waitUntil([&] { return orientation() == 3 && (back = framed(id)) == start; }, kPatience)) {
        failures.push_back(where + "turned back, the window lies at " + boxText(back) + ", not at " + boxText(start));
        break;
      }
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

// Ctrl+R held down for two seconds, the X server repeating it, Ctrl let go before the R: one turn, about the
// window's middle, and nothing of the chord reaches the field being edited. Then moved by the person, the
// window turns about its new middle, once a press.
void expectHeldControlRTurnsOnceAboutTheMiddle(bool underManager) {
  veltrin::testing::WindowManagerFixture manager;
  std::string error;
  if (underManager) {
    ASSERT_TRUE(manager.start(&error)) << error;
  }
  auto window = showTurningScreen();
  auto field = std::make_shared<ui::TextField>(Rect(100, 100, 300, 31));
  ui::ViewController::rootViewController(*window)->view()->addSubview(field);
  field->becomeFirstResponder();
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  std::atomic<int> turns{0};
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Device::kOrientationDidChangeNotification, nullptr, [&](const foundation::Notification&) { ++turns; });
  auto fieldText = [&] {
    std::string text;
    foundation::RunLoop::performOnMain([&] { text = field->text(); }, true);
    return text;
  };
  std::vector<std::string> failures;
  std::thread driver([&] {
    const std::string id = veltrin::testing::findProgramWindow();
    // A first map under a window manager waits on the manager too, which a loaded machine starves longest.
    if (id.empty() || !waitUntil([&] { return veltrin::testing::xWindowState(id).viewable && orientation() == 3; }, 2 * kPatience)) {
      failures.push_back("the window did not show in landscape: " +
                         (id.empty() ? std::string("none found") : boxText(framed(id))) + ", orientation " +
                         std::to_string(orientation()));
    } else {
      const ScreenBox area = workArea();
      // `keys` pressed, then "x" typed: once the x is in, everything pressed before it has been handled.
      auto press = [&](const std::string& keys, const std::string& typed) {
        const int before = turns;
        veltrin::testing::runCommand("xdotool windowfocus --sync " + id);
        veltrin::testing::runCommand("xdotool " + keys + " type x");
        if (!waitUntil([&] { return fieldText() == typed + "x"; }, kPatience))
          failures.push_back("after " + keys + " the field holds '" + fieldText() + "', not '" + typed + "x'");
        if (turns - before != 1) failures.push_back(keys + " turned the device " + std::to_string(turns - before) + " times");
      };
      // Where the window lies once a turn to `upright` has shown, kept about the middle of `before`.
      auto turnedFrom = [&](const ScreenBox& before, bool upright, const std::string& what) {
        ScreenBox turned;
        if (!waitUntil([&] {
              turned = framed(id);
              return orientation() == (upright ? 1 : 3) && (turned.height > turned.width) == upright && keptMiddle(before, turned, area);
            }, kPatience))
          failures.push_back(what + ": from " + boxText(before) + " in the area " + boxText(area) + " the turned window lies at " +
                             boxText(turned));
        return turned;
      };
      veltrin::testing::runCommand("xdotool windowfocus --sync " + id);
      const ScreenBox start = framed(id);
      press("keydown ctrl keydown r sleep 2 keyup ctrl sleep 0.5 keyup r", "");
      const ScreenBox upright = turnedFrom(start, true, "held");
      const int x = area.x + 20, y = area.y + 20;
      veltrin::testing::runCommand("xdotool windowmove --sync " + id + " " + std::to_string(x) + " " + std::to_string(y));
      ScreenBox moved;
      if (!waitUntil([&] {
            moved = framed(id);
            auto state = veltrin::testing::xWindowState(id);
            return !(moved == upright) && ((moved.x == x && moved.y == y) || (state.x == x && state.y == y));
          }, kPatience))
        failures.push_back("the window did not move to " + std::to_string(x) + "," + std::to_string(y) + " but lies at " + boxText(moved));
      press("key ctrl+r", "x");
      turnedFrom(moved, false, "moved");
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  foundation::NotificationCenter::defaultCenter().removeObserver(observer);
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  manager.stop();
}

// Ctrl+R pressed twice 20, 50, 100 and 200 ms apart, the person moving the window between two pairs (once
// partly past the screen's right edge): after each pair the window lies exactly where it lay before it.
// Last, two turns asked at once and the server's answer to the first given only then: GTK takes each size
// the server gives the window as the window's own, and the second turn's shape must still win.
void expectQuickTurnsToComeBackWhereThePersonPutIt(bool underManager) {
  veltrin::testing::WindowManagerFixture manager;
  std::string error;
  if (underManager) {
    ASSERT_TRUE(manager.start(&error)) << error;
  }
  auto window = showTurningScreen();
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  std::atomic<int> turns{0};
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Device::kOrientationDidChangeNotification, nullptr, [&](const foundation::Notification&) { ++turns; });
  auto turnUnderWay = [&] {
    bool underWay = true;
    foundation::RunLoop::performOnMain([&] { underWay = veltrin::testing::WindowHostProbe(host).turnUnderWay(); }, true);
    return underWay;
  };
  std::vector<std::string> failures;
  std::thread driver([&] {
    const std::string id = veltrin::testing::findProgramWindow();
    if (id.empty() || !waitUntil([&] { return veltrin::testing::xWindowState(id).viewable && orientation() == 3; }, 2 * kPatience)) {
      failures.push_back("the window did not show in landscape");
    } else {
      const ScreenBox area = workArea();
      veltrin::testing::runCommand("xdotool windowfocus --sync " + id);
      ScreenBox before;
      if (!waitUntil([&] {
            before = framed(id);
            return !turnUnderWay() && before.width > before.height;
          }, kPatience))
        failures.push_back("the window did not settle wide: " + boxText(before));
      // Where the person moves the window after each pair: near the top left, partly past the right edge.
      const std::vector<std::pair<int, int>> moves = {
          {area.x + 40, area.y + 30}, {area.right() - before.width + 120, area.y + 10}, {area.x + 90, area.y + 60}};
      std::size_t moved = 0;
      struct Pair {
        std::string where;
        std::function<void()> turnTwice;
      };
      std::vector<Pair> pairs;
      for (int gap : {20, 50, 100, 200})
        pairs.push_back({std::to_string(gap) + " ms apart: ", [gap] {
                           veltrin::testing::runCommand("xdotool key --delay " + std::to_string(gap) + " ctrl+r ctrl+r");
                         }});
      pairs.push_back({"the first answered late: ", [&] {
                         foundation::RunLoop::performOnMain([&] {
                           veltrin::testing::WindowHostProbe probe(host);
                           probe.turnAsByKey();
                           probe.turnAsByKey();
                         }, true);
                         foundation::RunLoop::performOnMain([] {}, true);  // after the turns' own tasks
                         veltrin::testing::resizeXWindow(id, 768, 1024);  // upright, as the first asked
                       }});
      for (const Pair& pair : failures.empty() ? pairs : std::vector<Pair>()) {
        const std::string& where = pair.where;
        const int turnsBefore = turns;
        pair.turnTwice();
        ScreenBox after;
        if (!waitUntil([&] { return turns - turnsBefore >= 2 && orientation() == 3 && !turnUnderWay() && (after = framed(id)) == before; },
                       kPatience))
          failures.push_back(where + "the window lies at " + boxText(after) + ", not at " + boxText(before) + ", turned " +
                             std::to_string(turns - turnsBefore) + " times");
        if (turns - turnsBefore != 2) failures.push_back(where + "the device turned " + std::to_string(turns - turnsBefore) + " times");
        if (moved == moves.size()) continue;
        const auto [x, y] = moves[moved++];
        veltrin::testing::runCommand("xdotool windowmove --sync " + id + " " + std::to_string(x) + " " + std::to_string(y));
        if (!waitUntil([&] {
              before = framed(id);
              auto state = veltrin::testing::xWindowState(id);
              return (before.x == x && before.y == y) || (state.x == x && state.y == y);
            }, kPatience))
          failures.push_back(where + "the window did not move to " + std::to_string(x) + "," + std::to_string(y));
        before = framed(id);
      }
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  foundation::NotificationCenter::defaultCenter().removeObserver(observer);
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  manager.stop();
}

TEST_F(WindowHostTest, QuickTurnsBringTheWindowBackWhereThePersonPutIt) {
  if (showsItsWindowHere()) expectQuickTurnsToComeBackWhereThePersonPutIt(false);
}

TEST_F(WindowHostTest, QuickTurnsBringTheWindowBackWhereThePersonPutItUnderAWindowManager) {
  if (showsItsWindowHere()) expectQuickTurnsToComeBackWhereThePersonPutIt(true);
}

TEST_F(WindowHostTest, HoldingControlRTurnsOnceAboutTheWindowsMiddle) {
  if (showsItsWindowHere()) expectHeldControlRTurnsOnceAboutTheMiddle(false);
}

TEST_F(WindowHostTest, HoldingControlRTurnsOnceAboutTheWindowsMiddleUnderAWindowManager) {
  if (showsItsWindowHere()) expectHeldControlRTurnsOnceAboutTheMiddle(true);
}

// The gallery program on the private display, ended from outside.
class GalleryProcess {
 public:
  bool start() {
    const std::string program = uiGalleryProgram();
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      veltrin::testing::endWithParent(parent, SIGKILL);
      ::execl(program.c_str(), "ui-gallery", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid_ > 0;
  }
  // The exit status, or -1 when it did not end within `seconds`.
  int wait(double seconds) {
    int status = 0;
    bool ended = waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~GalleryProcess() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST_F(WindowHostTest, SigtermAndSigintEndTheProgramWithStatusZero) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    GalleryProcess gallery;
    ASSERT_TRUE(gallery.start());
    ASSERT_FALSE(veltrin::testing::findProgramWindow().empty());
    ::kill(gallery.pid(), signal);
    EXPECT_EQ(gallery.wait(30), 0);
  }
}

TEST_F(WindowHostTest, LosingTheDisplayEndsTheProgramThroughTerminate) {
  GalleryProcess gallery;
  ASSERT_TRUE(gallery.start());
  ASSERT_FALSE(veltrin::testing::findProgramWindow().empty());
  xvfb_.stop();
  EXPECT_EQ(gallery.wait(30), 0);
}

}  // namespace
