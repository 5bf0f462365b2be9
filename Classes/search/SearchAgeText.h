#pragma once
// The age texts of the search screens, each screen with its own table, all from the search API's time
// stamp read with its offset (the process's zone is never touched). A text that does not parse reads as
// long ago.
#include <string>
#include <string_view>

namespace veltrin {

class SearchAgeText {
 public:
  // The tab's rows and the drawn row: "59 s ", "1 m ", … "3 w ", "months".
  static std::string cell(long long seconds);
  // The results screen's rows: "59 s", "1 m", … "3 w", "months".
  static std::string compact(long long seconds);
  // The compact result's page: "1 second ago", "59 seconds ago", … "3 weeks ago", "months".
  static std::string words(long long seconds);
  static std::string cellForSearchTime(std::string_view time);
  static std::string compactForSearchTime(std::string_view time);
  static std::string wordsForSearchTime(std::string_view time);
};

}  // namespace veltrin
