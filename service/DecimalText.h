#pragma once
// Numbers in requests and replies read and write with a decimal point, whatever locale the process runs in.
#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <string>

namespace veltrin::service {

// strtod in the "C" locale.
inline double readDecimal(const char* text, char** end) {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return c == static_cast<locale_t>(nullptr) ? std::strtod(text, end) : strtod_l(text, end, c);
}

// "%.<places>f" in the "C" locale.
inline std::string writeDecimal(double value, int places) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace veltrin::service
