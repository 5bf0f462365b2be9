#pragma once
// A fix described in the program's words: its coordinate with hemisphere words and its accuracies. Texts
// come from the bundle's string table, or from a table given, by key (a missing entry is its key). The two format texts are used only when
// they take exactly the expected arguments; any other format falls back to its key.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Location.h"

namespace veltrin {

class LocationStrings {
 public:
  using Table = std::map<std::string, std::string>;

  // From the bundle's "Localizable" table.
  static std::string localizedCoordinateString(const platform::ui::Location& location);
  static std::string localizedHorizontalAccuracyString(const platform::ui::Location& location);
  static std::string localizedVerticalAccuracyString(const platform::ui::Location& location);
  // From `table`.
  static std::string localizedCoordinateString(const platform::ui::Location& location, const Table& table);
  static std::string localizedHorizontalAccuracyString(const platform::ui::Location& location, const Table& table);
  static std::string localizedVerticalAccuracyString(const platform::ui::Location& location, const Table& table);

  // A format filled with the arguments when its conversions are exactly the kinds given ('f' a number,
  // '@' a text), in that order; nullopt otherwise.
  static std::optional<std::string> checkedFormat(const std::string& format, const std::string& kinds,
                                                  const std::vector<double>& numbers,
                                                  const std::vector<std::string>& texts);
};

}  // namespace veltrin
