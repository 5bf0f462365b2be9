/*
 * Keeps findings as a map from key to whole line, filled from text, and compares two such maps.
 * Only keys are compared, so a changed issue number or note makes a line neither added nor stale.
 * The lines it builds for a finding have the form that parsing expects.
 */
#include "FindingBaseline.h"

#include "ListFileText.h"

#include <cctype>
#include <sstream>

namespace veltrin::gallery {

using list_file::kMark;
using list_file::trimmed;

// Replaces the earlier entries. On a bad line it stops, leaving those read before it in place; of
// two lines with one key the later wins.
bool FindingBaseline::parse(const std::string& text, std::string* error) {
  entries_.clear();
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    std::string content = trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    auto mark = line.find(kMark);
    // Skips the four characters of the mark: "KEY  # 12 note" gives "12 note", of which only the
    // first character must be a digit.
    std::string issue = mark == std::string::npos ? "" : trimmed(line.substr(mark + 4));
    if (issue.empty() || !std::isdigit(static_cast<unsigned char>(issue[0]))) {
      if (error) *error = "line " + std::to_string(number) + ": no issue number after \"  # \"";
      return false;
    }
    entries_[trimmed(line.substr(0, mark))] = content;
  }
  return true;
}

bool FindingBaseline::load(const std::string& path, std::string* error) {
  auto text = list_file::read(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  if (!parse(*text, error)) {
    // parse has already set the reason, so the path is put in front of it.
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

FindingBaseline::Comparison FindingBaseline::compare(const FindingBaseline& found,
                                                     const std::set<std::string>& drawn) const {
  Comparison result;
  for (const auto& [key, line] : found.entries_)
    if (!entries_.count(key)) result.added.push_back(line);
  for (const auto& [key, line] : entries_) {
    // The key must start with the screen's name and a space, since that name is looked up in
    // `drawn`.
    std::string screen = key.substr(0, key.find(' '));
    if (drawn.count(screen) && !found.entries_.count(key)) result.stale.push_back(line);
  }
  return result;
}

std::vector<std::string> FindingBaseline::lines() const {
  std::vector<std::string> all;
  for (const auto& [key, line] : entries_) all.push_back(line);
  return all;
}

// The detail goes after the issue number, so it stays out of the key when the line is parsed
// again.
std::string FindingBaseline::line(const LookFinding& finding, int issue) {
  std::string line = finding.key() + kMark + std::to_string(issue);
  return finding.detail.empty() ? line : line + " " + finding.detail;
}

}  // namespace veltrin::gallery
