#pragma once
// Protocol tokens (schemes, host names, header and parameter names) compare without regard to ASCII case,
// the same in every locale (the C library's tolower leaves "I" as it is in a Turkish one).
#include <string>

namespace veltrin::service {

inline std::string asciiLowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

inline std::string asciiUppercase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace veltrin::service
