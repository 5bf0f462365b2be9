#pragma once
// The content types of the service's POST bodies and the one multipart boundary of its uploads.
#include <string>

namespace veltrin {

inline constexpr const char* ServiceMultipartBoundary = "0194784892923";
inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

inline std::string multipartContentType() {
  return std::string("multipart/form-data; boundary=") + ServiceMultipartBoundary;
}

}  // namespace veltrin
