#pragma once
// Whether a text is a web address the link services will keep and redirect to: http, https or ftp,
// with a host, no blanks or control characters, and of a sane length.
#include <cstddef>
#include <string>

namespace veltrin::service {

class WebAddress {
 public:
  static constexpr size_t kMaxLength = 2048;
  static bool isValid(const std::string& address);
  // The value of a query key taken as it stands up to the end of the query: the clients that put an
  // address in unescaped let its own "&" and "=" through. Empty when the key is absent.
  static std::string trailingQueryValue(const std::string& target, const std::string& key);
};

}  // namespace veltrin::service
