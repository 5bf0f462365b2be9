#include "NoticeOnScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "WindowDriver.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {

namespace {

using platform::graphics::Image;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;

// How long a look holds the loop for the program's own frame.
constexpr double kFrameSeconds = 20;
// Summed channel difference of a pixel of the word's ink from the same pixel without it.
constexpr int kInk = 150;

int distance(Image::RGBA a, Image::RGBA b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

Image::RGBA colour(std::uint32_t pixel) {
  return {std::uint8_t(pixel >> 16 & 0xFF), std::uint8_t(pixel >> 8 & 0xFF), std::uint8_t(pixel & 0xFF), 0xFF};
}

bool shows(const View& view) {
  for (const View* at = &view; at; at = at->superview())
    if (at->isHidden() || at->alpha() <= 0) return false;
  return view.window() != nullptr;
}

// The label of the notice panel fully up in a window, and the panel.
std::shared_ptr<platform::ui::Label> panelLabel(View& view, std::shared_ptr<View>* panel) {
  for (const auto& sub : view.subviews()) {
    if (sub->tag() == VeltrinHDAppDelegate::kNoticeTag && sub->alpha() >= 1 && shows(*sub))
      for (const auto& part : sub->subviews())
        if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(part); label && !label->text().empty()) {
          *panel = sub;
          return label;
        }
    if (auto label = panelLabel(*sub, panel)) return label;
  }
  return nullptr;
}

}  // namespace

std::string NoticeOnScreen::read(const std::function<bool()>& over, double seconds) {
  std::string word;
  hands_.waitFor([&] {
    word = look();
    return !word.empty() || over();
  }, seconds);
  return word.empty() ? "none" : word;
}

bool NoticeOnScreen::gone(double seconds) {
  return !ink_.empty() && hands_.waitFor([&] { return !showsInk(0); }, seconds);
}

std::string NoticeOnScreen::look() {
  std::shared_ptr<View> panel;
  std::shared_ptr<platform::ui::Label> label;
  for (auto* window : platform::ui::Application::shared().windows())
    if (window && (label = panelLabel(*window, &panel))) break;
  if (!label) {
    seen_.reset();
    return {};
  }
  if (panel != seen_.lock()) {
    seen_ = panel;
    return {};
  }
  // The word's ink: where the program's rendering of the screen differs with the label and without it.
  const std::string time = platform::display::Screenshot::statusBarTime();
  const Image with = platform::display::Screenshot::capture(time);
  label->setHidden(true);
  const Image without = platform::display::Screenshot::capture(time);
  label->setHidden(false);
  const Rect shown = WindowDriver::onScreen(*label);
  place_ = Rect(std::floor(shown.minX()), std::floor(shown.minY()), std::ceil(shown.width()), std::ceil(shown.height()));
  ink_.clear();
  for (int y = std::max(0, int(place_.minY())); y < std::min(with.pixelHeight(), int(place_.maxY())); ++y)
    for (int x = std::max(0, int(place_.minX())); x < std::min(with.pixelWidth(), int(place_.maxX())); ++x)
      if (distance(with.pixel(x, y), without.pixel(x, y)) > kInk)
        ink_.push_back({{double(x), double(y)}, with.pixel(x, y), without.pixel(x, y)});
  return showsInk(kFrameSeconds) ? label->text() : "";
}

bool NoticeOnScreen::showsInk(double seconds) {
  Point topLeft, bottomRight;
  if (ink_.empty() || !hands_.windowPointHere(place_.origin, &topLeft) ||
      !hands_.windowPointHere({place_.maxX(), place_.maxY()}, &bottomRight))
    return false;
  const double scaleX = (bottomRight.x - topLeft.x) / place_.width();
  const double scaleY = (bottomRight.y - topLeft.y) / place_.height();
  const int width = int(std::ceil(bottomRight.x - topLeft.x)), height = int(std::ceil(bottomRight.y - topLeft.y));
  // The X window's pixels there agree with the ink drawn, not with what lies under it.
  auto agrees = [&](const std::vector<std::uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return false;
    std::size_t agreeing = 0;
    for (const Ink& point : ink_) {
      const int x = std::min(width - 1, int((point.at.x - place_.minX()) * scaleX));
      const int y = std::min(height - 1, int((point.at.y - place_.minY()) * scaleY));
      const Image::RGBA seen = colour(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
      agreeing += distance(seen, point.with) < distance(seen, point.without);
    }
    return double(agreeing) >= kReadShare * double(ink_.size());
  };
  return hands_.drawnWhileHeld(place_.origin, width, height, agrees, seconds, false);
}

}  // namespace veltrin::endtoend
