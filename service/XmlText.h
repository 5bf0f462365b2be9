#pragma once
// Text made safe for XML and HTML replies: markup characters escaped, and what XML 1.0 cannot carry
// (control characters, broken UTF-8) replaced by U+FFFD, so a stored text can never break a reply.
#include <cstddef>
#include <string>

namespace veltrin::service {

class XmlText {
 public:
  static std::string escape(const std::string& text);
  // Length in UTF-16 code units, as the service counts a status's length.
  static size_t utf16Length(const std::string& text);
  // The longest prefix of whole code points whose UTF-16 length is at most maxUnits.
  static std::string utf16Prefix(const std::string& text, size_t maxUnits);
};

}  // namespace veltrin::service
