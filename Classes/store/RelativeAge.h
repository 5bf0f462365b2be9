#pragma once
// How long ago a status was written, as the rows and pages show it ("5 minutes ago", or "5m " in the
// search rows). Time stamps are read with the offset they carry; "now" is the clock's.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

class RelativeAge {
 public:
  // Whole seconds from the time stamp to now, negative ages as 0; nullopt when the text does not parse.
  static std::optional<long long> ageOfCreatedAt(std::string_view createdAt);
  static std::optional<long long> ageOfSearchTime(std::string_view searchTime);

  // "59 seconds ago", "1 minute ago", …, "3 weeks ago", "months ago" from 28 days on.
  static std::string words(long long seconds);
  // "59 s ", "1 m ", "1 h ", "1 d ", "1 w ", "months ago" from 28 days on.
  static std::string letters(long long seconds);

  // The age texts of the two time formats. A text that does not parse reads as long ago ("months ago").
  static std::string wordsForCreatedAt(std::string_view createdAt);
  static std::string wordsForSearchTime(std::string_view searchTime);
  static std::string lettersForSearchTime(std::string_view searchTime);
};

}  // namespace veltrin
