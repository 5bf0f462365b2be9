#pragma once
// Every screen the gallery draws: a name (the file name's first part), the issue whose screens they are
// (the look findings on it are left to that issue), and how to bring it up on the launched program.
// Adding a screen is a line in ScreenCases.cpp.
#include <functional>
#include <string>
#include <vector>

#include "GalleryTour.h"
#include "LookFinding.h"

namespace veltrin::gallery {

struct ScreenCase {
  std::string name;
  int issue = 0;
  // Brings the screen up; false when it could not be reached.
  std::function<bool(GalleryTour&)> open;
  // Brought up again after the turn to portrait: what it shows (a popover) closes when the device turns.
  bool openInEachOrientation = false;

  static const std::vector<ScreenCase>& all();
  // The issue a finding on this screen is left to: the tab screens' own and the platform's placement of
  // popovers and sheets go to theirs wherever they show, the rest to the screen's.
  int issueOf(const LookFinding& finding) const;
};

}  // namespace veltrin::gallery
