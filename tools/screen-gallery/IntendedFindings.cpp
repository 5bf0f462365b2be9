/*
 * Keeps the list of look findings that are meant, as a map from "check class path" to the reason.
 * Parsing and lookup build that key with the same single spaces, so the spacing in the list does
 * not matter.
 */
#include "IntendedFindings.h"

#include "ListFileText.h"

#include <filesystem>
#include <sstream>

namespace veltrin::gallery {

using list_file::kMark;
using list_file::trimmed;

bool IntendedFindings::parse(const std::string& text, std::string* error) {
  reasons_.clear();
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank and comment lines are counted too, so the reported number matches the line in the
    // file.
    ++number;
    std::string content = trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    auto mark = line.find(kMark);
    // The mark is four characters long, two spaces, "#" and a space; a "#" without them leaves the
    // reason empty and the line is refused.
    std::string why = mark == std::string::npos ? "" : trimmed(line.substr(mark + 4));
    std::string key = trimmed(line.substr(0, mark));
    std::istringstream words(key);
    std::string check, screenClass, path, extra;
    words >> check >> screenClass >> path >> extra;
    if (why.empty() || path.empty() || !extra.empty()) {
      if (error)
        *error = "line " + std::to_string(number) + ": expected \"<check> <screen class> <view path>  # <why>\"";
      // Entries read before the bad line stay in the map.
      return false;
    }
    reasons_[check + " " + screenClass + " " + path] = why;
  }
  return true;
}

bool IntendedFindings::load(const std::string& path, std::string* error) {
  reasons_.clear();
  if (!std::filesystem::exists(path)) return true;
  auto text = list_file::read(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  if (!parse(*text, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool IntendedFindings::covers(const LookFinding& finding) const {
  return reasons_.count(finding.check + " " + finding.screenClass + " " + finding.path) > 0;
}

bool IntendedFindings::coversLine(const std::string& line) const {
  std::istringstream words(line.substr(0, line.find(kMark)));
  LookFinding finding;
  // Words missing from a short line leave fields empty, and parse stores no key with an empty
  // path, so such a line is not covered.
  words >> finding.screen >> finding.check >> finding.screenClass >> finding.path;
  return covers(finding);
}

}  // namespace veltrin::gallery
