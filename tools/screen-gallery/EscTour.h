#pragma once
// Esc on every screen of the gallery that shows over the tabs (a sheet, a screen over the window, a popover,
// an action sheet, an alert), pressed as the window takes it once what is up has been seen: whatever is on
// top goes (closed; a screen pushed inside a presented stack or a popover goes back one screen, as its back
// button does), asks first as its Close does (a composer holding text), or keeps it. One line a screen to
// <out>/esc.txt:
// "closes NAME", "goes back NAME", "closes past NAME: N screens" (a pushed screen whose Esc took more than
// itself), "asks NAME: WHAT ASKS", "keeps NAME: WHAT IS UP", "not presented NAME" or "not reached NAME".
#include <iosfwd>
#include <string>
#include <vector>

namespace veltrin::gallery {

class GalleryTour;

class EscTour {
 public:
  // Every screen, or those named in `only`.
  static void run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only);

  // What the parent makes of the lines against the screens named as keeping Esc ("NAME  # why", one a line,
  // in `keepersPath`): a screen that keeps Esc unnamed, one named that closes, a pushed one whose Esc closes
  // past it, one named without a reason or not in the gallery. Prints each to `out`; whether there was none.
  static bool check(const std::string& toured, const std::string& keepersPath, std::ostream& out);
};

}  // namespace veltrin::gallery
