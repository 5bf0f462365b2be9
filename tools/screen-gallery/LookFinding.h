#pragma once
// One thing a look check found on a drawn screen. Its key (screen, check, screen class, view path) stays
// the same from run to run, so a finding can be kept in a baseline; the detail (a measured ratio, a
// rectangle) may change and is shown beside it.
#include <string>

namespace veltrin::gallery {

struct LookFinding {
  std::string screen;       // "home-1-portrait"
  std::string check;        // "contrast", "blank-control", ...
  std::string screenClass;  // the controller whose view holds the view
  std::string path;         // the view's path from its window
  std::string detail;

  std::string key() const { return screen + " " + check + " " + screenClass + " " + path; }
};

}  // namespace veltrin::gallery
