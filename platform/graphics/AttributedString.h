#pragma once
// Text with attributes over UTF-16 ranges, as the platform counts text. Setting an attribute on a range
// replaces the same attribute there (a later setting wins); other attributes are kept. Ranges past the
// end are clamped. Invalid UTF-8 is replaced, byte by byte, with U+FFFD (one UTF-16 unit each).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/graphics/TextAttributes.h"

namespace platform::graphics {

class AttributedString {
 public:
  struct Run {
    foundation::Range range;
    TextAttributes attributes;
  };

  AttributedString() : AttributedString(std::string()) {}
  explicit AttributedString(std::string text, const TextAttributes& attributes = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return utf16ToByte_.size() - 1; }

  void setFont(foundation::Range range, const Font& font);
  void setForegroundColor(foundation::Range range, const Color& color);
  void setAttribute(foundation::Range range, const std::string& name, const std::string& value);
  void removeAttribute(foundation::Range range, const std::string& name);

  // The attributes at a UTF-16 index; `effectiveRange` receives the stretch that shares them.
  const TextAttributes& attributesAt(std::size_t index, foundation::Range* effectiveRange = nullptr) const;
  // Maximal stretches of equal attributes covering the text, in order.
  const std::vector<Run>& runs() const { return runs_; }

  // Byte offset of a UTF-16 index (an index inside a surrogate pair maps to the pair's start) and back.
  std::size_t byteOffset(std::size_t utf16Index) const;
  std::size_t utf16Offset(std::size_t byteOffset) const;

 private:
  template <typename Edit>
  void edit(foundation::Range range, Edit change);
  void coalesce();

  std::string text_;
  std::vector<std::uint32_t> utf16ToByte_;  // length() + 1 entries; the low unit of a pair maps to its start
  std::vector<std::uint32_t> byteToUtf16_;  // text_.size() + 1 entries
  std::vector<Run> runs_;
};

}  // namespace platform::graphics
