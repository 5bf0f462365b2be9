#pragma once
// Checks of a drawn screen against its live view tree: text that stands out from what is drawn behind it
// (a contrast ratio of at least 3:1 by relative luminance), buttons and bar items that draw something
// and lie on the screen (dimmed when disabled), popovers, sheets and alerts wholly on the screen, views
// inside their superviews, controls that do not lie on one another, and maps that show a map rather than
// one flat colour.
#include <string>
#include <vector>

#include "LookFinding.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class Responder;
class View;
class Window;
}  // namespace platform::ui

namespace veltrin::gallery {

class LookChecks {
 public:
  static constexpr double kMinimumContrast = 3.0;
  // A map whose pixels (less its pins) differ from their commonest colour in fewer than this share shows
  // no map: tile edges alone are near a hundredth of a screen of tiles.
  static constexpr double kMinimumMapDetail = 0.001;

  // Every finding on `screen` (the picture of the whole screen, one pixel a point, windows drawn at
  // their frames), named `screenName`. With `overlaysOnly` the screen under what is presented on top
  // (each window's first view) is left out: it is checked as a screen of its own.
  static std::vector<LookFinding> run(const std::string& screenName, const std::vector<platform::ui::Window*>& windows,
                                      const platform::graphics::Image& screen, bool overlaysOnly = false);

  // WCAG 2 relative luminance of an opaque colour, and the contrast ratio of two (1 to 21).
  static double relativeLuminance(const platform::graphics::Color& color);
  static double contrastRatio(const platform::graphics::Color& a, const platform::graphics::Color& b);
  // The colour most of `rect` (screen points) shows, leaving out pixels near `ink`.
  static platform::graphics::Color dominantColor(const platform::graphics::Image& screen,
                                                 const platform::graphics::Rect& rect,
                                                 const platform::graphics::Color& ink);
  // The share of the pixels of `rect` (screen points), less those in `leftOut`, that are not of the
  // commonest colour there; 0 for an empty rectangle.
  static double detailShare(const platform::graphics::Image& screen, const platform::graphics::Rect& rect,
                            const std::vector<platform::graphics::Rect>& leftOut);
  // "View[0]/TableView[1]/*/Label[2]": class names with subview indexes from the window down; rows of
  // scroll views are "*" so a finding in any row is one finding.
  static std::string pathOf(const platform::ui::View& view);
  // The class of the controller whose view holds `view` ("Window" when none does); for a navigation
  // controller, the class of the screen on its top.
  static std::string screenClassOf(const platform::ui::View& view);
  static std::string screenClassOf(const platform::ui::Responder& controller);
};

}  // namespace veltrin::gallery
