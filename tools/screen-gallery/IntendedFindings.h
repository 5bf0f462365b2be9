#pragma once
// What the look checks report but the screens' layouts mean: a view that hangs over its superview on
// purpose (a glow around a badge, a button's edge over a row's border), controls the layout puts on one
// another. One line per view, "<check> <screen class> <view path>  # <why>", for every screen, theme and
// orientation; the findings it covers are neither new nor kept in the baseline.
#include <map>
#include <string>

#include "LookFinding.h"

namespace veltrin::gallery {

class IntendedFindings {
 public:
  // Blank lines and lines that start with "#" are comments. False with the line's number in `error`
  // for a line without its reason or without check, class and path.
  bool parse(const std::string& text, std::string* error);
  // A missing file is an empty list.
  bool load(const std::string& path, std::string* error);

  bool covers(const LookFinding& finding) const;
  // The same for a finding's baseline line ("<screen> <check> <class> <path>  # ...").
  bool coversLine(const std::string& line) const;
  std::size_t size() const { return reasons_.size(); }

 private:
  std::map<std::string, std::string> reasons_;  // "<check> <class> <path>" → why
};

}  // namespace veltrin::gallery
