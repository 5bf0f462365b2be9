/*
 * Edits UTF-8 strings through positions counted in UTF-16 units. A range is first clamped to the
 * text, then turned into byte offsets for the splice, and apply() hands back the inverse edit,
 * which undo is built on.
 */
#include "platform/ui/TextEditing.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace platform::ui {

foundation::Range TextEditing::clamp(const std::string& text, foundation::Range range) {
  std::size_t length = foundation::text::utf16Length(text);
  // NotFound stands for the text's end. In a text of length 5, {NotFound, 0} becomes {5, 0} and
  // {3, 10} becomes {3, 2}.
  std::size_t location = std::min(range.location == foundation::NotFound ? length : range.location, length);
  return {location, std::min(range.length, length - location)};
}

std::string TextEditing::replace(const std::string& text, foundation::Range range, const std::string& replacement) {
  range = clamp(text, range);
  std::size_t start = foundation::text::utf8Offset(text, range.location);
  std::size_t end = foundation::text::utf8Offset(text, range.end());
  return text.substr(0, start) + replacement + text.substr(end);
}

TextEditing::Edit TextEditing::apply(std::string& text, TextSelection& selection, const Edit& edit) {
  const foundation::Range range = clamp(text, edit.range);
  // Built before the text changes, as it needs the old characters: replacing {1, 2} of "abcd" with
  // "xyz" gives the inverse {1, 3} with "bc".
  Edit undoing{{range.location, foundation::text::utf16Length(edit.text)}, foundation::text::substring(text, range)};
  text = replace(text, range, edit.text);
  selection.set(text, {undoing.range.end(), 0});
  return undoing;
}

foundation::Range TextEditing::backspaceRange(const std::string& text, std::size_t caret) {
  caret = std::min(caret, foundation::text::utf16Length(text));
  const std::size_t start = foundation::text::previousCharacterBoundary(text, caret);
  return {start, caret - start};
}

std::size_t TextEditing::nextCaretStop(const std::string& text, std::size_t caret) {
  return foundation::text::nextCharacterBoundary(text, caret);
}

}  // namespace platform::ui
