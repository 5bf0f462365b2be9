#pragma once
// The platform's string-encoding numbers (4 UTF-8, 5 ISO Latin 1, ...): their IANA character-set
// names, and text conversion to and from UTF-8 with ICU.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veltrin {

class StringEncoding {
 public:
  // The encoding an IANA name stands for (any letter case); none for a name the platform does not know.
  static std::optional<unsigned> fromIANACharSetName(std::string_view name);
  // "utf-8", "iso-8859-1", ...; empty for an unknown encoding.
  static std::string IANACharSetName(unsigned encoding);
  // None when the bytes are not valid in the encoding or the encoding is unknown.
  static std::optional<std::string> toUTF8(const platform::foundation::Data& bytes, unsigned encoding);
  // None when the text cannot be written in the encoding.
  static std::optional<platform::foundation::Data> fromUTF8(std::string_view text, unsigned encoding);
};

}  // namespace veltrin
