#pragma once
// Every screen of the gallery brought up while an alert is up (as a screen that asks while it appears brings
// itself up): the alert stays the top layer of its window and takes a press in its middle, so that what holds
// every press and key is what a person sees. One line a screen to <out>/alert.txt: "above NAME" (with ": its
// later taps held by the alert" for a screen reached by taps inside a sheet, which stops at that sheet, or
// with ": a tap meant for the screen pressed the alert's button" where such a tap fell on the alert),
// "under NAME: WHAT LIES ON TOP" or "not reached NAME" (the alert went meanwhile).
#include <iosfwd>
#include <string>
#include <vector>

namespace veltrin::gallery {

class GalleryTour;

class AlertTour {
 public:
  // Every screen, or those named in `only`.
  static void run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only);
  // Whether every screen was reached and left the alert on top; prints each one that was not to `out`.
  static bool check(const std::string& toured, std::ostream& out);
};

}  // namespace veltrin::gallery
