#pragma once
// Every screen of the gallery brought up while an alert is up (as a screen that asks while it appears brings
// itself up): the alert stays the top layer of its window and takes a press in its middle, so that what holds
// every press and key is what a person sees. One line a screen to <out>/alert.txt: "above NAME", "under NAME:
// WHAT LIES ON TOP" or "not reached NAME" (the alert went meanwhile). A screen reached by taps cannot come up
// under an alert, which holds the taps: "held NAME" (its later taps held by the alert) or "pressed NAME" (a
// tap meant for it pressed the alert's button), both as they should be; such a screen is then brought up
// first and the alert put up over it, with a line of its own ("above NAME: put up after it", or "under" or
// "unchecked NAME" when the screen did not come up even so).
#include <iosfwd>
#include <string>
#include <vector>

namespace veltrin::gallery {

class GalleryTour;

class AlertTour {
 public:
  // Every screen, or those named in `only`.
  static void run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only);
  // Whether every screen was checked and left the alert on top; prints each one that was not, and how many
  // screens were checked under the alert, to `out`.
  static bool check(const std::string& toured, std::ostream& out);
};

}  // namespace veltrin::gallery
