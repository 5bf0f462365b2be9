#pragma once
// Base64 of the XML engine: a forgiving decoder (bytes outside the alphabet are skipped, the first "="
// ends the text) and an encoder that can break its output into lines.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veltrin {

// nullopt gives empty data.
platform::foundation::Data dataWithBase64EncodedString(std::optional<std::string_view> text);
// Standard alphabet with "=" padding. With `lineLength` above 0, a line feed follows each group of four
// characters that brings the line to `lineLength` characters or more.
std::string base64EncodingWithLineLength(const std::uint8_t* bytes, std::size_t length, unsigned lineLength);
inline std::string base64EncodingWithLineLength(const platform::foundation::Data& data, unsigned lineLength) {
  return base64EncodingWithLineLength(data.data(), data.size(), lineLength);
}

}  // namespace veltrin
