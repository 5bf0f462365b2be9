/*
 * Parses latitude and longitude texts into numbers and accepts them as a position only if both are
 * in range.
 */
#include "Classes/search/SearchPosition.h"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/foundation/Text.h"

namespace veltrin {

std::optional<double> SearchPosition::number(std::string_view text) {
  const std::string trimmed = platform::foundation::text::trimWhitespaceAndNewlines(text);
  if (trimmed.empty()) return std::nullopt;
  // Turns away spellings such as "nan", "inf" or "0x1A" by their letters. A text like "1-2" passes
  // this filter and is left to finiteNumber.
  for (char c : trimmed)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;
  return platform::foundation::text::finiteNumber(trimmed);
}

std::optional<SearchPosition> SearchPosition::read(std::string_view lat, std::string_view longt) {
  auto latitude = number(lat);
  auto longitude = number(longt);
  // The limits are inclusive: 90 and -180 pass, 90.5 does not.
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) return std::nullopt;
  return SearchPosition{*latitude, *longitude};
}

}  // namespace veltrin
