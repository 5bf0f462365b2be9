#include "NoticeOnScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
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

namespace {

// The program's windows as their names show, on or under the root: those that show now.
constexpr const char* kWindowName = "Veltrin HD";

bool namedAsTheProgram(::Display* display, ::Window window) {
  char* name = nullptr;
  const bool named = XFetchName(display, window, &name) && name && std::strcmp(name, kWindowName) == 0;
  if (name) XFree(name);
  return named;
}

// X errors on the looks' own connection (a window gone between finding it and reading it) are answered
// here, and every other connection's go to the handler there was.
thread_local ::Display* gLooking = nullptr;
thread_local bool gLookFailed = false;
int (*gOtherHandler)(::Display*, XErrorEvent*) = nullptr;
std::once_flag gHandlerInstalled;

int lookError(::Display* display, XErrorEvent* event) {
  if (display == gLooking) {
    gLookFailed = true;
    return 0;
  }
  return gOtherHandler ? gOtherHandler(display, event) : 0;
}

// The rectangle of the root the program's windows cover (the union of those showing); false when none
// shows. A window that goes meanwhile is passed over.
bool programArea(::Display* display, ::Window root, int* left, int* top, int* right, int* bottom) {
  bool found = false;
  std::vector<::Window> toVisit{root};
  while (!toVisit.empty()) {
    const ::Window window = toVisit.back();
    toVisit.pop_back();
    ::Window rootBack = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    gLookFailed = false;
    if (!XQueryTree(display, window, &rootBack, &parent, &children, &count) || gLookFailed) continue;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      gLookFailed = false;
      if (!XGetWindowAttributes(display, children[i], &attributes) || gLookFailed || attributes.map_state != IsViewable)
        continue;
      toVisit.push_back(children[i]);
      if (!namedAsTheProgram(display, children[i]) || gLookFailed) continue;
      int x = 0, y = 0;
      ::Window child = 0;
      if (!XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child) || gLookFailed) continue;
      *left = found ? std::min(*left, x) : x;
      *top = found ? std::min(*top, y) : y;
      *right = found ? std::max(*right, x + attributes.width) : x + attributes.width;
      *bottom = found ? std::max(*bottom, y + attributes.height) : y + attributes.height;
      found = true;
    }
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

NoticeOnScreen::Picture NoticeOnScreen::capture(std::string* error) const {
  // The root window's pixels straight from the X server, where the program's window lies: what xwd -root
  // shows there, without a program started for each look, so that looks come many times within a
  // notice's second.
  if (!display_) display_ = XOpenDisplay(nullptr);
  auto* display = static_cast<::Display*>(display_);
  if (!display) {
    if (error) *error = "the X display cannot be opened";
    return {};
  }
  std::call_once(gHandlerInstalled, [] { gOtherHandler = XSetErrorHandler(lookError); });
  gLooking = display;
  const int screenNumber = DefaultScreen(display);
  const ::Window root = RootWindow(display, screenNumber);
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!programArea(display, root, &left, &top, &right, &bottom)) return {};
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, DisplayWidth(display, screenNumber));
  bottom = std::min(bottom, DisplayHeight(display, screenNumber));
  if (right <= left || bottom <= top) return {};
  Picture picture{right - left, bottom - top, {}};
  gLookFailed = false;
  XImage* image = XGetImage(display, root, left, top, unsigned(picture.width), unsigned(picture.height), AllPlanes,
                            ZPixmap);
  if (!image || gLookFailed) {
    if (image) XDestroyImage(image);
    if (error) *error = "the X screen cannot be read";
    return {};
  }
  picture.lit.resize(std::size_t(picture.width) * std::size_t(picture.height));
  // The usual 24-bit layout is read straight from the image's rows; any other through Xlib.
  const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                     image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image->data) + std::size_t(y) * std::size_t(image->bytes_per_line);
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t pixel = 0;
      if (plain) std::memcpy(&pixel, row + 4 * std::size_t(x), 4);
      else pixel = std::uint32_t(XGetPixel(image, x, y));
      picture.lit[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] = bright(pixel & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return picture;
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
        word.inkOrBesideCount = std::size_t(std::count(word.inkOrBeside.begin(), word.inkOrBeside.end(), true));
        if (!word.ink.empty()) words_.push_back(std::move(word));
      }
}

std::string NoticeOnScreen::wordShown(std::string* error) const {
  std::string why;
  const Picture picture = capture(&why);
  if (error) *error = why;
  return wordIn(picture);
}

std::string NoticeOnScreen::wordIn(const Picture& picture) const {
  if (picture.lit.empty()) return {};
  const int width = picture.width, height = picture.height;
  auto litAt = [&](int x, int y) { return bool(picture.lit[std::size_t(y) * std::size_t(width) + std::size_t(x)]); };
  // How many pixels are lit above and left of each point: a box's count in four reads, so that a place
  // whose box holds too few or too many lit pixels for the word is passed over at once.
  const std::size_t stride = std::size_t(width) + 1;
  std::vector<std::uint32_t> litBefore(stride * (std::size_t(height) + 1), 0);
  for (int y = 0; y < height; ++y) {
    std::uint32_t inRow = 0;
    for (int x = 0; x < width; ++x) {
      inRow += litAt(x, y);
      litBefore[std::size_t(y + 1) * stride + std::size_t(x + 1)] = litBefore[std::size_t(y) * stride + std::size_t(x + 1)] + inRow;
    }
  }
  auto litInBox = [&](int left, int top, int boxWidth, int boxHeight) {
    auto at = [&](int x, int y) { return std::size_t(litBefore[std::size_t(y) * stride + std::size_t(x)]); };
    return at(left + boxWidth, top + boxHeight) + at(left, top) - at(left, top + boxHeight) - at(left + boxWidth, top);
  };
  for (const Word& word : words_) {
    const int firstX = word.ink.front() % word.width, firstY = word.ink.front() / word.width;
    const std::size_t needed = std::size_t(kInkShown * double(word.ink.size()));
    const std::size_t allowed = std::size_t(kStray * double(word.ink.size()));
    // Each lit pixel of the picture in turn as the word's first core pixel.
    for (int sy = firstY; sy + word.height - firstY <= height; ++sy)
      for (int sx = firstX; sx + word.width - firstX <= width; ++sx) {
        if (!litAt(sx, sy)) continue;
        const int left = sx - firstX, top = sy - firstY;
        // The cores shown are lit pixels of the box, and so are the stray ones beyond the cores' neighbours.
        const std::size_t litHere = litInBox(left, top, word.width, word.height);
        if (litHere < needed || litHere > word.inkOrBesideCount + allowed) continue;
        std::size_t shown = 0;
        for (std::size_t i = 0; i < word.ink.size(); ++i) {
          shown += litAt(left + word.ink[i] % word.width, top + word.ink[i] / word.width);
          if (shown + (word.ink.size() - i - 1) < needed) break;
        }
        if (shown < needed) continue;
        // Nothing else bright in the box: a longer word holding this one is not it.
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
  // The pictures taken and not yet read, in the order taken; one like the last taken is not kept again.
  struct Taken {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Picture> pictures;
    bool stop = false;
  } taken;
  std::thread taker([this, &taken] {
    Picture last;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(taken.mutex);
        if (taken.stop) return;
      }
      Picture picture;
      auto look = [&] { return !(picture = capture(nullptr)).lit.empty(); };
      const bool took = holding_ ? holding_->askQuietly([&look] { return VeltrinHDAppDelegate::isNoticeShowing() && look(); })
                                 : look();
      if (took && !(picture == last)) {
        last = picture;
        std::lock_guard<std::mutex> lock(taken.mutex);
        taken.pictures.push_back(std::move(picture));
        taken.changed.notify_all();
      }
      std::this_thread::sleep_for(kLookPause);
    }
  });
  auto stopTaking = [&] {
    {
      std::lock_guard<std::mutex> lock(taken.mutex);
      taken.stop = true;
    }
    taker.join();
  };
  // Reads the pictures waiting, at most `count` of them: the word the first with one shows.
  auto readTaken = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      Picture picture;
      {
        std::lock_guard<std::mutex> lock(taken.mutex);
        if (taken.pictures.empty()) return std::string();
        picture = std::move(taken.pictures.front());
        taken.pictures.pop_front();
      }
      if (std::string word = wordIn(picture); !word.empty()) return word;
    }
    return std::string();
  };
  std::string word;
  for (;;) {
    if (!(word = readTaken(1)).empty()) break;
    const bool ended = (over && over()) || secondsBetween(start, Clock::now()) > seconds;
    if (ended) {
      // What was pictured before the end is read whole; nothing taken after it counts.
      std::size_t before = 0;
      {
        std::lock_guard<std::mutex> lock(taken.mutex);
        before = taken.pictures.size();
      }
      stopTaking();
      word = readTaken(before);
      read_ = word;
      return word.empty() ? "none" : word;
    }
    std::unique_lock<std::mutex> lock(taken.mutex);
    taken.changed.wait_for(lock, kLookPause, [&] { return !taken.pictures.empty(); });
  }
  stopTaking();
  read_ = word;
  return word;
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
