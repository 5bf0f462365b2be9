/*
 * Turns a location's coordinates and accuracies into readable text using translatable formats. The
 * public functions come in pairs, one for the bundle's strings and one for a given table, and both
 * end in the same helpers, where a null table pointer selects the bundle. Because a format is
 * data, checkedFormat compares its conversions with the expected arguments before any reaches
 * snprintf. A format that fails the comparison is replaced by its key name.
 */
#include "Classes/search/LocationStrings.h"

#include <cmath>
#include <cctype>
#include <cstdio>

#include "platform/ui/StringTable.h"

namespace veltrin {

namespace {
// No table: the bundle's.
std::string text(const LocationStrings::Table* table, const std::string& key) {
  if (!table) return platform::ui::StringTable::localizedString(key);
  auto found = table->find(key);
  // A missing entry and an empty one are treated alike: the key itself is shown, so a gap in the
  // table never yields blank text.
  return found == table->end() || found->second.empty() ? key : found->second;
}

std::string coordinate(const platform::ui::Location& location, const LocationStrings::Table* table) {
  // A negative accuracy marks the reading as invalid, so the coordinates are not even looked at.
  if (location.horizontalAccuracy < 0) return text(table, "DataUnavailable");
  const double latitude = location.coordinate.latitude, longitude = location.coordinate.longitude;
  const std::string format = text(table, "LatLongFormat");
  // The sign moves into the word, hence the absolute values. With "%.2f %@, %.2f %@" and plain
  // English words, -33.5 and 151.25 give "33.50 South, 151.25 East". Zero counts as North and
  // East.
  return LocationStrings::checkedFormat(format, "f@f@", {std::fabs(latitude), std::fabs(longitude)},
                                        {text(table, latitude < 0 ? "South" : "North"),
                                         text(table, longitude < 0 ? "West" : "East")})
      .value_or("LatLongFormat");
}

std::string accuracy(double metres, const LocationStrings::Table* table) {
  if (metres < 0) return text(table, "DataUnavailable");
  return LocationStrings::checkedFormat(text(table, "AccuracyFormat"), "f", {metres}, {}).value_or("AccuracyFormat");
}
}  // namespace

// Each letter of kinds stands for one conversion, 'f' for a number and '@' for a text, and the
// format must use them in exactly that order. Numbers and texts advance through their own lists.
// Any mismatch gives nullopt and no partial text.
std::optional<std::string> LocationStrings::checkedFormat(const std::string& format, const std::string& kinds,
                                                          const std::vector<double>& numbers,
                                                          const std::vector<std::string>& texts) {
  std::string out;
  std::size_t kind = 0, number = 0, word = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // A doubled percent sign is literal text and uses up no argument.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width and precision, then one conversion.
    std::size_t j = i + 1;
    while (j < format.size() && std::string("-+ #0").find(format[j]) != std::string::npos) ++j;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    }
    if (j < format.size() && format[j] == 'l') ++j;
    // Refuses a format that ends inside a conversion, one with more conversions than kinds, and a
    // specification longer than 12 characters counted from the percent sign.
    if (j >= format.size() || kind >= kinds.size() || j - i > 12) return std::nullopt;
    const char conversion = format[j];
    const std::string spec = format.substr(i, j - i);
    char buffer[512];
    if (std::string("fFeEgG").find(conversion) != std::string::npos) {
      if (kinds[kind] != 'f' || number >= numbers.size()) return std::nullopt;
      std::string numeric = spec;
      // The argument is a double either way, so the length letter adds nothing and "%lf" is
      // handled as "%f".
      if (!numeric.empty() && numeric.back() == 'l') numeric.pop_back();
      std::snprintf(buffer, sizeof buffer, (numeric + conversion).c_str(), numbers[number++]);
      out += buffer;
    } else if (conversion == '@' || conversion == 's') {
      // An 'l' here would make snprintf expect wide characters, while the argument is a plain char
      // string.
      if (kinds[kind] != '@' || word >= texts.size() || spec.find('l') != std::string::npos) return std::nullopt;
      // C has no '@' conversion, so 's' takes its place while flags, width and precision are kept.
      // Output beyond 511 characters is cut by the buffer size.
      std::snprintf(buffer, sizeof buffer, (spec + "s").c_str(), texts[word++].c_str());
      out += buffer;
    } else {
      // Integer and pointer conversions end here, and so does a '*' width, since no argument of
      // that type is passed.
      return std::nullopt;
    }
    ++kind;
    // Leaves i on the conversion letter, which the loop's increment then steps over.
    i = j;
  }
  // Too few conversions fail as well: "%f %@" against "f@f@" stops at 2 of 4.
  if (kind != kinds.size()) return std::nullopt;
  return out;
}

std::string LocationStrings::localizedCoordinateString(const platform::ui::Location& location) {
  return coordinate(location, nullptr);
}

std::string LocationStrings::localizedHorizontalAccuracyString(const platform::ui::Location& location) {
  return accuracy(location.horizontalAccuracy, nullptr);
}

std::string LocationStrings::localizedVerticalAccuracyString(const platform::ui::Location& location) {
  return accuracy(location.verticalAccuracy, nullptr);
}

std::string LocationStrings::localizedCoordinateString(const platform::ui::Location& location, const Table& table) {
  return coordinate(location, &table);
}

std::string LocationStrings::localizedHorizontalAccuracyString(const platform::ui::Location& location, const Table& table) {
  return accuracy(location.horizontalAccuracy, &table);
}

std::string LocationStrings::localizedVerticalAccuracyString(const platform::ui::Location& location, const Table& table) {
  return accuracy(location.verticalAccuracy, &table);
}

}  // namespace veltrin
