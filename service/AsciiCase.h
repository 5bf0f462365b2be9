#pragma once
// Protocol tokens (schemes, host names, header and parameter names) compare without regard to ASCII case.
#include <string>

namespace veltrin::service {

inline std::string asciiLowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace veltrin::service
