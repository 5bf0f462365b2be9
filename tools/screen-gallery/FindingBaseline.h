#pragma once
// The look findings known and left to the issues that mend them: one line per finding, its key then
// "  # <issue>" and an optional note. A finding not in the baseline is new (it fails the checks); a
// baseline line for a screen that was drawn but no longer found is stale (printed, so it can go).
#include <set>
#include <string>
#include <map>
#include <vector>

#include "LookFinding.h"

namespace veltrin::gallery {

class FindingBaseline {
 public:
  // Blank lines and lines that start with "#" are comments. False with the line's number in `error`
  // for a line without an issue number.
  bool parse(const std::string& text, std::string* error);
  bool load(const std::string& path, std::string* error);

  struct Comparison {
    std::vector<std::string> added;  // lines of `found` not in the baseline
    std::vector<std::string> stale;  // baseline lines whose screen was drawn and that were not found
  };
  // `found`: a run's findings as lines; `drawn`: the screens it drew ("home-0-landscape"). Lines of
  // screens not drawn are left alone.
  Comparison compare(const FindingBaseline& found, const std::set<std::string>& drawn) const;

  // A finding as a baseline line, left to `issue`.
  static std::string line(const LookFinding& finding, int issue);
  std::size_t size() const { return entries_.size(); }
  // Every line, in the order of their keys.
  std::vector<std::string> lines() const;

 private:
  std::map<std::string, std::string> entries_;  // key → the line as written
};

}  // namespace veltrin::gallery
