#pragma once
// Reads the long-text service's reply: the text of its "content" element.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

class LongTextReader {
 public:
  // The text gathered while "content" was the last element to start, once such an element has ended;
  // nullopt when none ended (no content element, or the reply cut off before its end).
  static std::optional<std::string> contentOf(std::string_view xml);
};

}  // namespace veltrin
