#include "platform/ui/TextEditing.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace platform::ui {

foundation::Range TextEditing::clamp(const std::string& text, foundation::Range range) {
  std::size_t length = foundation::text::utf16Length(text);
  std::size_t location = std::min(range.location == foundation::NotFound ? length : range.location, length);
  return {location, std::min(range.length, length - location)};
}

std::string TextEditing::replace(const std::string& text, foundation::Range range, const std::string& replacement) {
  range = clamp(text, range);
  std::size_t start = foundation::text::utf8Offset(text, range.location);
  std::size_t end = foundation::text::utf8Offset(text, range.end());
  return text.substr(0, start) + replacement + text.substr(end);
}

foundation::Range TextEditing::backspaceRange(const std::string& text, std::size_t caret) {
  std::u16string units = foundation::text::toUtf16(text);
  caret = std::min(caret, units.size());
  if (caret == 0) return {0, 0};
  std::size_t length = 1;
  char16_t last = units[caret - 1];
  if (last >= 0xDC00 && last <= 0xDFFF && caret >= 2 && units[caret - 2] >= 0xD800 && units[caret - 2] <= 0xDBFF)
    length = 2;
  return {caret - length, length};
}

std::size_t TextEditing::nextCaretStop(const std::string& text, std::size_t caret) {
  std::u16string units = foundation::text::toUtf16(text);
  if (caret >= units.size()) return units.size();
  const bool pair = units[caret] >= 0xD800 && units[caret] <= 0xDBFF && caret + 1 < units.size() &&
                    units[caret + 1] >= 0xDC00 && units[caret + 1] <= 0xDFFF;
  return caret + (pair ? 2 : 1);
}

}  // namespace platform::ui
