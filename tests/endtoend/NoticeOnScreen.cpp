#include "NoticeOnScreen.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "WindowDriver.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Label.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace veltrin::endtoend {

namespace {

using Clock = std::chrono::steady_clock;

// A pixel of a letter's core: white the way the panel draws its word, brighter than any theme's background.
constexpr int kBright = 248;
// The share of a word's cores the screen must show, and the share of stray bright pixels its box may hold.
constexpr double kInkShown = 0.9, kStray = 0.1;
constexpr auto kLookPause = std::chrono::milliseconds(20);

bool bright(std::uint32_t pixel) {
  return int(pixel >> 16 & 0xFF) >= kBright && int(pixel >> 8 & 0xFF) >= kBright && int(pixel & 0xFF) >= kBright;
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

NoticeOnScreen::~NoticeOnScreen() {
  if (display_) XCloseDisplay(static_cast<::Display*>(display_));
}

NoticeOnScreen::Screen NoticeOnScreen::capture(std::string* error) const {
  // The root window's picture straight from the X server: what xwd -root reads, without a program started
  // and five megabytes piped for each look, so that looks come many times within a notice's second.
  if (!display_) display_ = XOpenDisplay(nullptr);
  auto* display = static_cast<::Display*>(display_);
  if (!display) {
    *error = "the X display cannot be opened";
    return {};
  }
  const int screenNumber = DefaultScreen(display);
  Screen screen{DisplayWidth(display, screenNumber), DisplayHeight(display, screenNumber), {}};
  XImage* image = XGetImage(display, RootWindow(display, screenNumber), 0, 0, unsigned(screen.width),
                            unsigned(screen.height), AllPlanes, ZPixmap);
  if (!image) {
    *error = "the X screen cannot be read";
    return {};
  }
  screen.pixels.resize(std::size_t(screen.width) * std::size_t(screen.height));
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      screen.pixels[std::size_t(y) * std::size_t(screen.width) + std::size_t(x)] =
          std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return screen;
}

NoticeOnScreen::NoticeOnScreen(const std::vector<std::string>& words) {
  platform::display::ViewRenderer renderer;
  for (const std::string& text : words)
    // The panel lies in the middle of its host, half a point off the pixels when the host's size is odd:
    // each way it can fall, drawn as it is drawn there.
    for (double offX : {0.0, 0.5})
      for (double offY : {0.0, 0.5}) {
        auto panel = VeltrinHDAppDelegate::makeNoticePanel(text, platform::ui::Rect(0, 0, 300 + 2 * offX, 300 + 2 * offY));
        std::shared_ptr<platform::ui::View> label;
        for (const auto& part : panel->subviews())
          if (std::dynamic_pointer_cast<platform::ui::Label>(part)) label = part;
        if (!label) continue;
        auto host = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 302, 302));
        host->addSubview(panel);
        const platform::graphics::Image drawn = renderer.renderToImage(*host);
        const platform::ui::Rect shown = label->frame().offsetBy(offX, offY);
        const int left = int(std::floor(shown.minX())), top = int(std::floor(shown.minY()));
        Word word{text, int(std::ceil(shown.maxX())) - left, int(std::ceil(shown.maxY())) - top, {}, {}};
        word.inkOrBeside.assign(std::size_t(word.width) * std::size_t(word.height), false);
        for (int y = 0; y < word.height; ++y)
          for (int x = 0; x < word.width; ++x) {
            const auto pixel = drawn.pixel(left + x, top + y);
            if (pixel.a < kBright || !bright(std::uint32_t(pixel.r) << 16 | std::uint32_t(pixel.g) << 8 | pixel.b))
              continue;
            word.ink.push_back(y * word.width + x);
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < word.width && y + dy >= 0 && y + dy < word.height)
                  word.inkOrBeside[std::size_t((y + dy) * word.width + x + dx)] = true;
          }
        if (!word.ink.empty()) words_.push_back(std::move(word));
      }
}

std::string NoticeOnScreen::wordShown(std::string* error) const {
  std::string why;
  const Screen screen = capture(&why);
  if (error) *error = why;
  if (screen.pixels.empty()) return {};
  std::vector<bool> lit(screen.pixels.size());
  for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = bright(screen.pixels[i]);
  auto litAt = [&](int x, int y) { return lit[std::size_t(y) * std::size_t(screen.width) + std::size_t(x)]; };
  for (const Word& word : words_) {
    const int firstX = word.ink.front() % word.width, firstY = word.ink.front() / word.width;
    const std::size_t needed = std::size_t(kInkShown * double(word.ink.size()));
    // Each lit pixel of the screen in turn as the word's first core pixel.
    for (int sy = firstY; sy + word.height - firstY <= screen.height; ++sy)
      for (int sx = firstX; sx + word.width - firstX <= screen.width; ++sx) {
        if (!litAt(sx, sy)) continue;
        const int left = sx - firstX, top = sy - firstY;
        std::size_t shown = 0;
        for (std::size_t i = 0; i < word.ink.size(); ++i) {
          shown += litAt(left + word.ink[i] % word.width, top + word.ink[i] / word.width);
          if (shown + (word.ink.size() - i - 1) < needed) break;
        }
        if (shown < needed) continue;
        // Nothing else bright in the box: a longer word holding this one is not it.
        const std::size_t allowed = std::size_t(kStray * double(word.ink.size()));
        std::size_t stray = 0;
        for (int y = 0; y < word.height && stray <= allowed; ++y)
          for (int x = 0; x < word.width && stray <= allowed; ++x)
            stray += litAt(left + x, top + y) && !word.inkOrBeside[std::size_t(y * word.width + x)];
        if (stray <= allowed) return word.text;
      }
  }
  return {};
}

void NoticeOnScreen::holdLooksIn(WindowDriver& hands) { holding_ = &hands; }

std::string NoticeOnScreen::read(const std::function<bool()>& over, double seconds) {
  const auto start = Clock::now();
  read_.clear();
  for (;;) {
    std::string word;
    auto look = [&] { return !(word = wordShown()).empty(); };
    const bool seen = holding_ ? holding_->askQuietly([&look] { return VeltrinHDAppDelegate::isNoticeShowing() && look(); })
                               : look();
    if (seen) {
      read_ = word;
      return word;
    }
    if ((over && over()) || secondsBetween(start, Clock::now()) > seconds) {
      return "none";
    }
    std::this_thread::sleep_for(kLookPause);
  }
}

bool NoticeOnScreen::gone(double seconds) {
  if (read_.empty()) return false;
  const auto start = Clock::now();
  for (;;) {
    std::string error;
    if (wordShown(&error) != read_ && error.empty()) return true;
    if (secondsBetween(start, Clock::now()) > seconds) return false;
    std::this_thread::sleep_for(kLookPause);
  }
}

}  // namespace veltrin::endtoend
