#pragma once
// Every screen the gallery draws: a name (the file name's first part), the issue whose screens they are
// (the look findings on it are left to that issue), how to bring it up on the launched program, and the
// kinds of page it makes of a status's or a message's text, to show or to mail. Adding a screen is a line
// in ScreenCases.cpp.
#include <functional>
#include <string>
#include <vector>

#include "GalleryTour.h"
#include "LookFinding.h"
#include "PageKinds.h"

namespace veltrin::gallery {

struct ScreenCase {
  std::string name;
  int issue = 0;
  // Brings the screen up; false when it could not be reached.
  std::function<bool(GalleryTour&)> open;
  // Brought up again after the turn to portrait: what it shows (a popover) closes when the device turns.
  bool openInEachOrientation = false;
  // The gallery finds a screen that shows a page of a status's text without naming its kinds.
  std::vector<const PageKind*> pages;

  static const std::vector<ScreenCase>& all();
  // The issue a finding on this screen is left to: the tab screens' own and the platform's placement of
  // popovers and sheets go to theirs wherever they show, the rest to the screen's.
  int issueOf(const LookFinding& finding) const;
};

}  // namespace veltrin::gallery
