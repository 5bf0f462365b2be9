/*
 * Scores how closely the window's shown pixels match a fresh rendering of the app's screen, as a
 * share from 0 to 1. One measurement renders the screen and gathers the web views' rectangles on
 * the main thread, then reads the window's pixels and compares the two on a coarse grid, leaving
 * web views out. The waiting call repeats that until the share reaches kSameScreen or time runs
 * out.
 */
#include "ScreenAgreement.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/display/Screenshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {

namespace {

using platform::ui::Point;
using platform::ui::Rect;
using Clock = std::chrono::steady_clock;

constexpr int kStep = 8;             // screen points between samples
constexpr int kStatusBarHeight = 20;  // its clock ticks between the two pictures
constexpr int kCloseColours = 60;     // summed channel difference of agreeing colours

// A hidden or fully transparent view drops its whole subtree, and the walk stops at a web view,
// whose rectangle stands for all inside it.
void collectPages(platform::ui::View& view, std::vector<Rect>* pages) {
  if (view.isHidden() || view.alpha() <= 0) return;
  if (dynamic_cast<platform::ui::WebView*>(&view)) {
    Rect frame = view.convertRectToView(view.bounds(), nullptr).standardized();
    // The conversion stops at the window's own coordinates, so its origin is added to get screen
    // ones: x 10 in a window at 100 becomes 110.
    if (const auto* window = view.window()) frame = frame.offsetBy(window->frame().minX(), window->frame().minY());
    pages->push_back(frame);
    return;
  }
  for (const auto& sub : view.subviews()) collectPages(*sub, pages);
}

}  // namespace

double ScreenAgreement::measure(std::string* detail) {
  platform::graphics::Image rendered;
  std::vector<Rect> pages;
  // Picture and rectangles are taken in one main-thread call, so they describe the same layout.
  driver_.onMain([&] {
    rendered = platform::display::Screenshot::capture(platform::display::Screenshot::statusBarTime());
    for (const auto& window : platform::ui::Application::shared().windows())
      if (window) collectPages(*window, &pages);
  });
  int width = rendered.pixelWidth(), height = rendered.pixelHeight();
  Point topLeft, bottomRight;
  if (width <= 0 || !driver_.windowPoint({0, 0}, &topLeft) ||
      !driver_.windowPoint({double(width), double(height)}, &bottomRight)) {
    *detail = "no window to compare";
    return 0;
  }
  double scaleX = (bottomRight.x - topLeft.x) / width, scaleY = (bottomRight.y - topLeft.y) / height;
  int shownWidth = int(bottomRight.x - topLeft.x), shownHeight = int(bottomRight.y - topLeft.y);
  auto shown = driver_.pixels(topLeft, shownWidth, shownHeight);
  if (shown.size() != std::size_t(shownWidth) * std::size_t(shownHeight)) {
    *detail = "the window shows less than the screen";
    return 0;
  }
  int compared = 0, agreeing = 0;
  for (int y = kStatusBarHeight + kStep / 2; y < height; y += kStep)
    for (int x = kStep / 2; x < width; x += kStep) {
      bool onPage = false;
      for (const Rect& page : pages) onPage = onPage || page.contains({double(x), double(y)});
      if (onPage) continue;
      // The window may show the screen scaled: at half size, sample x=4 reads window column 2.
      int wx = int(x * scaleX), wy = int(y * scaleY);
      if (wx >= shownWidth || wy >= shownHeight) continue;
      std::uint32_t seen = shown[std::size_t(wy) * std::size_t(shownWidth) + std::size_t(wx)];
      auto drawn = rendered.pixel(x, y);
      int difference = std::abs(int(seen >> 16 & 0xFF) - drawn.r) + std::abs(int(seen >> 8 & 0xFF) - drawn.g) +
                       std::abs(int(seen & 0xFF) - drawn.b);
      ++compared;
      // The limit is exclusive: 20 off in each channel sums to 60 and disagrees.
      if (difference < kCloseColours) ++agreeing;
    }
  // With no sample compared the share is 0, not a match.
  double share = compared ? double(agreeing) / compared : 0;
  *detail = std::to_string(agreeing) + " of " + std::to_string(compared) + " samples of " + std::to_string(width) + "x" +
            std::to_string(height) + " agree";
  return share;
}

// Measures at least once, even with `seconds` at 0; `detail` must not be null and tells of the
// last try.
double ScreenAgreement::awaitSame(std::string* detail, double seconds) {
  auto start = Clock::now();
  double share = measure(detail);
  while (share < kSameScreen && std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    share = measure(detail);
  }
  return share;
}

}  // namespace veltrin::endtoend
