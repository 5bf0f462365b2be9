#pragma once
// Whether a result's latitude and longitude texts name a place: both, trimmed, read fully as numbers,
// the latitude within ±90 and the longitude within ±180. The texts themselves are kept as received.
#include <optional>
#include <string_view>

namespace veltrin {

struct SearchPosition {
  double latitude = 0;
  double longitude = 0;

  static std::optional<SearchPosition> read(std::string_view lat, std::string_view longt);
  // One number read whole after trimming; nullopt for anything else (NaN and infinities included).
  static std::optional<double> number(std::string_view text);
};

}  // namespace veltrin
