/*
 * Gives scripts their shared steps on the real window: getting started, finding controls, and
 * failing with a reason. The finders read the live views, so they belong on the main thread, and
 * they answer {-1, -1} for what is not there, which clickUntil takes as nothing to click yet. The
 * waiting steps run on the script's thread and reach the screens through hands_, which carries
 * their questions to the main thread.
 */
#include "WindowScript.h"

#include <sstream>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "app/WindowOutline.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPlacement.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::endtoend {

using platform::ui::Point;
using platform::ui::Rect;
using testing::ControlFinder;

int WindowScript::fail(const std::string& why) {
  std::string shows;
  // onMain returns only once the outline is written, so `shows` is complete before the report is
  // put together.
  if (failures_ == Failures::WithOutline) hands_.onMain([&] { shows = "; " + WindowOutline::describe(child_.delegate()); });
  child_.report("failed: " + why + shows);
  return 1;
}

int WindowScript::windowWithHomeRows() {
  // The window must be found first: the focus goes to the X window whose id findWindow notes.
  if (!hands_.findWindow() || !hands_.focusWindow()) return fail("the window did not show or take the keyboard");
  child_.report("window");
  if (!hands_.waitFor([&] { return home().tableView->numberOfRowsInSection(0) > 0; }, 120))
    return fail("the home list stayed empty");
  return 0;
}

// Runs on the script's thread. It does not wait for the alert to be presented: one that is not
// visible yet gives false at once.
bool WindowScript::readAlert(const platform::ui::AlertView& alert) {
  // A patch inside the box's left margin, beside its text: the box's deep blue once it is drawn.
  Point patch, inWindow;
  bool shown = false;
  hands_.onMain([&] {
    Rect box = WindowDriver::onScreen(alert);
    shown = alert.isVisible();
    patch = {box.minX() + 5, box.midY()};
  });
  if (!shown || !hands_.windowPoint(patch, &inWindow)) return false;
  auto boxShows = [&] {
    auto colours = hands_.pixels(inWindow, 3, 3);
    if (colours.empty()) return false;
    for (std::uint32_t colour : colours) {
      const int red = int(colour >> 16 & 0xFF), blue = int(colour & 0xFF);
      // Each of the nine pixels must pass: 0x102A60 does (red 16, blue 96), while a grey 0x808080
      // fails, its blue of 128 being less than red plus 40.
      if (blue < 60 || blue < red + 40) return false;
    }
    return true;
  };
  if (!hands_.waitForWindow(boxShows, 30)) return false;
  // The pause counts from when the pixels were seen, not from when the alert was presented, since
  // drawing may come later.
  const double seen = platform::foundation::Clock::monotonic();
  const double pause = platform::display::KeyboardRouter::kAlertSeenSeconds + 0.3;
  return hands_.waitForWindow([&] { return platform::foundation::Clock::monotonic() - seen >= pause; }, 30);
}

Point WindowScript::titled(const std::string& title) {
  for (auto* window : platform::ui::Application::shared().windows()) {
    if (!window) continue;
    auto found = ControlFinder::all(*window, ControlFinder::Query::title(title));
    if (!found.empty() && found.front().view()) {
      Rect frame = found.front().frameInWindow();
      // frameInWindow counts from the window's corner, so the window's origin is added: (10, 20)
      // in a window at (100, 50) is (110, 70) on the screen.
      const auto* host = found.front().view()->window();
      return middle(host ? frame.offsetBy(host->frame().minX(), host->frame().minY()) : frame);
    }
  }
  return {-1, -1};
}

Point WindowScript::barItem(const std::shared_ptr<platform::ui::BarButtonItem>& item) {
  return item ? middle(platform::ui::PopoverPlacement::rectOfBarItem(*item)) : Point{-1, -1};
}

Point WindowScript::backButton(const platform::ui::NavigationController* navigation) {
  const auto* bar = navigation ? navigation->navigationBar().get() : nullptr;
  if (!bar || !bar->window()) return {-1, -1};
  // The layout gives the rectangle in the bar's own coordinates, and an empty one counts as no
  // back button.
  const platform::ui::Rect back = platform::display::ChromeLayout::navigationBar(*bar).back;
  return back.isEmpty() ? Point{-1, -1} : middle(WindowDriver::onScreen(*bar, back));
}

Point WindowScript::pageElementMiddle(platform::ui::WebView& page, const std::string& id) {
  return pageElementPoint(page, "document.getElementById('" + id + "')");
}

Point WindowScript::pageElementPoint(platform::ui::WebView& page, const std::string& element, double across) {
  if (!page.window()) return {-1, -1};
  // The page answers with two numbers in its own coordinates: a box with left 40, top 10, width
  // 200 and height 20, at `across` 0.25, gives "90 20". With the view's corner at (300, 80) the
  // point is (390, 100).
  std::string answer = page.stringByEvaluatingJavaScriptFromString(
      "(function () { var e = " + element + "; if (!e) return '';"
      // The first line's box: the box around a link that wraps is partly beside its text.
      " var r = e.getClientRects()[0] || e.getBoundingClientRect(); return (r.left + r.width * " +
      // In the C locale: a decimal comma would make the script's product a list.
      platform::foundation::text::format("%g", across) + ") + ' ' + (r.top + r.height / 2); })()");
  if (answer.empty()) return {-1, -1};
  std::istringstream numbers(answer);
  double x = 0, y = 0;
  numbers >> x >> y;
  Rect frame = WindowDriver::onScreen(page);
  return {frame.minX() + x, frame.minY() + y};
}

std::shared_ptr<ComposeView> WindowScript::openComposer() {
  std::shared_ptr<ComposeView> sheet;
  auto opened = [&] {
    // The cast gives null for any other modal screen. `sheet` can be set before its view is in a
    // window, so it is returned only when clickUntil succeeds.
    sheet = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
    return sheet && sheet->isViewLoaded() && sheet->view()->window();
  };
  return hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened) ? sheet : nullptr;
}

std::shared_ptr<platform::ui::ViewController> WindowScript::topScreen() {
  auto window = child_.delegate().window();
  auto top = window ? platform::ui::ControllerTestDriver::topViewController(*window) : nullptr;
  // Only one navigation controller is looked into; any other controller is returned as it is.
  if (auto* navigation = dynamic_cast<platform::ui::NavigationController*>(top.get())) return navigation->topViewController();
  return top;
}

}  // namespace veltrin::endtoend
