// A popover in the program's window on a private X server, opened by a click on its button: what lies
// below it never shows through its panel, whatever its content leaves clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "DisplayTestLoop.h"
#include "XWindows.h"
#include "platform/display/WindowHost.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/BoundedWait.h"

namespace {

using namespace platform;
using graphics::Color;
using graphics::Rect;
using PopoverWindowTest = veltrin::testing::PrivateDisplayTest;

// The panel's navy, as the server shows it.
constexpr std::uint32_t kPanel = 0x0F1A33;

// The test thread runs the window's loop while a second thread plays the person, clicking the
// button and then reading pixels back from the X server. The two share the locals declared here,
// so anything belonging to the interface is read through performOnMain.
TEST_F(PopoverWindowTest, NothingBelowShowsThroughItsPanel) {
  auto& app = ui::Application::shared();
  auto window = std::make_shared<ui::Window>();
  // A bright screen below, which would tint the panel wherever it showed through.
  window->setBackgroundColor(Color(1, 0.2, 0.2));
  auto open = std::make_shared<ui::Button>(Rect(300, 900, 168, 44), ui::Button::Type::RoundedRect);
  open->setTitle("Photo", ui::Control::Normal);
  auto content = std::make_shared<ui::ViewController>();
  // Clear content leaves the panel as the only thing between the bright window and the sampled
  // pixels.
  content->view()->setBackgroundColor(Color::clear());
  std::shared_ptr<ui::Popover> popover;
  // The popover is made only when the click arrives, so until then the pointer is null, and the
  // driver has to test it before use.
  open->addTarget(std::weak_ptr<void>(), [&](ui::Control&) {
    popover = std::make_shared<ui::Popover>(content);
    popover->setPopoverContentSize({400, 400});
    popover->presentPopoverFromRect(open->frame(), window.get(), ui::Popover::ArrowDown, false);
  }, ui::Control::TouchUpInside);
  window->addSubview(open);
  window->makeKeyAndVisible();
  app.launch();

  display::DisplayOptions options;
  options.portrait = true;
  display::WindowHost host(app, options);
  std::string failure;
  // Each capture overwrites both counts, so a failure message reports the last one taken.
  std::size_t panel = 0, seen = 0;
  std::thread driver([&] {
    using veltrin::testing::waitUntil;
    std::string id = veltrin::testing::findProgramWindow();
    auto aim = [&](graphics::Point screen) { return veltrin::testing::windowPointOf(host, screen); };
    graphics::Point button{-1, -1};
    // The point is the button's centre: 300 + 168 / 2 = 384 and 900 + 44 / 2 = 922. A negative x
    // means the screen point has no place in the window yet, so the wait goes on.
    if (id.empty() || !waitUntil([&] { return (button = aim({384, 922})).x >= 0; }, 30)) {
      failure = "the window did not show";
    } else {
      veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(button.x)) + " " +
                                   std::to_string(int(button.y)) + " click 1");
      // Stays empty until the popover is visible, which is how the wait below tells that it has
      // opened.
      Rect shown;
      bool opened = waitUntil([&] {
        foundation::RunLoop::performOnMain([&] {
          if (popover && popover->isPopoverVisible()) shown = popover->containerView()->frame();
        }, true);
        return !shown.isEmpty();
      }, 30);
      if (!opened) {
        failure = "the popover did not open";
      } else {
        // The inset of 20 points keeps the edges of the container's frame out of the sample.
        graphics::Point from = aim({shown.minX() + 20, shown.minY() + 20});
        graphics::Point to = aim({shown.maxX() - 20, shown.maxY() - 20});
        // Every pixel of the content's clear middle is the panel's own colour, once the frame is drawn.
        bool opaque = waitUntil([&] {
          auto pixels = veltrin::testing::windowPixels(id, int(from.x), int(from.y), int(to.x - from.x), int(to.y - from.y));
          seen = pixels.size();
          panel = std::size_t(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) {
            // Red gives a leak away: the window's red is 255 against the panel's 15, so 2% showing
            // through adds nearly 5, beyond the tolerance of 2. Blue is 51 in both and would not
            // change.
            int dr = int(p >> 16) - int(kPanel >> 16), dg = int((p >> 8) & 0xFF) - int((kPanel >> 8) & 0xFF),
                db = int(p & 0xFF) - int(kPanel & 0xFF);
            return std::abs(dr) <= 2 && std::abs(dg) <= 2 && std::abs(db) <= 2;
          }));
          // An empty capture would otherwise pass, with zero matches out of zero pixels.
          return seen > 0 && panel == seen;
        }, 30);
        if (!opaque) failure = "what lies below shows through the popover";
      }
    }
    // Reached on every path, failures included, since run() below holds the test thread until the
    // quit request.
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  // The loop must run before the join, because the driver's waiting performOnMain calls are served
  // by it. After the join the results can be read without a lock.
  EXPECT_EQ(host.run(), 0);
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << " (" << panel << " of " << seen << " pixels the panel's colour)";
  if (popover) popover->dismissPopoverAnimated(false);
}

}  // namespace
