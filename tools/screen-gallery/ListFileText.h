#pragma once
// What the gallery's list files (known findings, intended views) share: "<key>  # <note>" lines.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace veltrin::gallery::list_file {

inline constexpr const char* kMark = "  # ";

inline std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The whole file, or nothing when it cannot be read.
inline std::optional<std::string> read(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace veltrin::gallery::list_file
