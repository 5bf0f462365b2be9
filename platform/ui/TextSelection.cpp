#include "platform/ui/TextSelection.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/ui/TextEditing.h"

namespace platform::ui {

std::size_t TextSelection::anchor() const { return anchor_ == range_.end() ? range_.end() : range_.location; }

std::size_t TextSelection::caret() const { return anchor_ == range_.end() ? range_.location : range_.end(); }

void TextSelection::set(const std::string& text, foundation::Range range) {
  range_ = TextEditing::clamp(text, range);
  anchor_ = range_.location;
}

void TextSelection::select(const std::string& text, std::size_t anchor, std::size_t caret) {
  // A place inside a character as a person sees it (between a letter and its mark, the halves of a flag or
  // of a character beyond the basic plane: a click among a secure field's dots, one per UTF-16 unit) goes
  // to the character's start.
  auto onCharacter = [&](std::size_t index) { return foundation::text::characterBoundaryAtOrBefore(text, index); };
  anchor = onCharacter(anchor);
  caret = onCharacter(caret);
  range_ = {std::min(anchor, caret), std::max(anchor, caret) - std::min(anchor, caret)};
  anchor_ = anchor;
}

void TextSelection::move(const std::string& text, CaretMove move, bool extend, const Onward& onward,
                         const LineStops& lineStops) {
  const bool sideways = move == CaretMove::Left || move == CaretMove::Right;
  const std::size_t from = std::min(caret(), foundation::text::utf16Length(text));
  std::size_t to = from;
  if (!sideways) to = lineStops(move, from);
  else if (onward(move, from)) to = TextEditing::nextCaretStop(text, from);
  else to = TextEditing::backspaceRange(text, from).location;
  if (extend) {
    select(text, anchor(), to);
    return;
  }
  if (!isEmpty() && sideways) to = onward(move, range_.location) ? range_.end() : range_.location;
  select(text, to, to);
}

void TextSelection::moveInLine(const std::string& text, CaretMove key, bool extend, bool rightToLeft) {
  move(
      text, key, extend, [rightToLeft](CaretMove m, std::size_t) { return (m == CaretMove::Right) != rightToLeft; },
      [&text](CaretMove m, std::size_t) {
        return m == CaretMove::Up || m == CaretMove::LineStart ? 0 : foundation::text::utf16Length(text);
      });
}

bool TextSelection::coversAll(const std::string& text) const {
  return !text.empty() && range_.location == 0 && range_.length == foundation::text::utf16Length(text);
}

foundation::Range TextSelection::deletionRange(const std::string& text) const {
  return isEmpty() ? TextEditing::backspaceRange(text, range_.location) : TextEditing::clamp(text, range_);
}

}  // namespace platform::ui
