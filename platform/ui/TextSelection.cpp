/*
 * Keeps a selection as a UTF-16 range plus the end it was started from, so a caret is an empty
 * range and a backward selection remembers its direction. Key moves work out a new caret place and
 * go through select(), which puts both ends on character boundaries. The deletion methods only
 * name the range to remove; the change is the input's to make. The text is not stored, so callers
 * pass the current one, and offsets are clamped again in case it has become shorter.
 */
#include "platform/ui/TextSelection.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/ui/TextEditing.h"

namespace platform::ui {

// An anchor at the range's end means a backward selection: {2, 3} with anchor_ 5 has its anchor at
// 5 and its caret at 2, while with anchor_ 2 the caret is at 5.
std::size_t TextSelection::anchor() const { return anchor_ == range_.end() ? range_.end() : range_.location; }

std::size_t TextSelection::caret() const { return anchor_ == range_.end() ? range_.location : range_.end(); }

void TextSelection::set(const std::string& text, foundation::Range range) {
  range_ = TextEditing::clamp(text, range);
  // A range set this way runs forward, so extending it later moves its end and keeps its start.
  anchor_ = range_.location;
}

void TextSelection::select(const std::string& text, std::size_t anchor, std::size_t caret) {
  // A place inside a character as a person sees it (between a letter and its mark, the halves of a flag or
  // of a character beyond the basic plane: a click among a secure field's dots, one per UTF-16 unit) goes
  // to the character's start.
  auto onCharacter = [&](std::size_t index) { return foundation::text::characterBoundaryAtOrBefore(text, index); };
  anchor = onCharacter(anchor);
  caret = onCharacter(caret);
  // The range runs from the lower place to the higher: anchor 7 and caret 3 give {3, 4}, and
  // anchor_ keeps the direction.
  range_ = {std::min(anchor, caret), std::max(anchor, caret) - std::min(anchor, caret)};
  anchor_ = anchor;
}

void TextSelection::move(const std::string& text, CaretMove move, bool extend, const Onward& onward,
                         const LineStops& lineStops) {
  const bool byLetter = move == CaretMove::Left || move == CaretMove::Right;
  const bool byWord = move == CaretMove::WordLeft || move == CaretMove::WordRight;
  const std::size_t length = foundation::text::utf16Length(text);
  const std::size_t from = std::min(caret(), length);
  std::size_t to = from;
  // onward tells whether a key goes forward through the text, which differs from left and right in
  // right-to-left text. Once the text ends, words and letters are set apart, the remaining moves
  // go to lineStops.
  if (move == CaretMove::TextStart) to = 0;
  else if (move == CaretMove::TextEnd) to = length;
  else if (byWord) to = onward(move, from) ? foundation::text::nextWordEnd(text, from) : foundation::text::previousWordStart(text, from);
  else if (!byLetter) to = lineStops(move, from);
  else if (onward(move, from)) to = TextEditing::nextCaretStop(text, from);
  else to = TextEditing::backspaceRange(text, from).location;
  if (extend) {
    select(text, anchor(), to);
    return;
  }
  // A plain arrow collapses a selection to its edge instead of stepping from the caret: with {2,
  // 3} in left-to-right text, Right goes to 5 and Left to 2.
  if (!isEmpty() && byLetter) to = onward(move, range_.location) ? range_.end() : range_.location;
  select(text, to, to);
}

void TextSelection::moveInLine(const std::string& text, CaretMove key, bool extend, bool rightToLeft, bool secret) {
  auto ends = [&text](bool end) { return end ? foundation::text::utf16Length(text) : 0; };
  // Stopping at words would show where they break in hidden text, so word keys run to the text's
  // ends. Read right to left, WordRight goes to the start.
  if (secret && (key == CaretMove::WordLeft || key == CaretMove::WordRight))
    key = (key == CaretMove::WordRight) != rightToLeft ? CaretMove::TextEnd : CaretMove::TextStart;
  // With a single line there is nothing above or below: Up and LineStart lead to 0, Down and
  // LineEnd to the text's length.
  move(
      text, key, extend,
      [rightToLeft](CaretMove m, std::size_t) { return (m == CaretMove::Right || m == CaretMove::WordRight) != rightToLeft; },
      [&ends](CaretMove m, std::size_t) { return ends(!(m == CaretMove::Up || m == CaretMove::LineStart)); });
}

bool TextSelection::coversAll(const std::string& text) const {
  // Without the first test, a caret in an empty text would count as everything selected.
  return !text.empty() && range_.location == 0 && range_.length == foundation::text::utf16Length(text);
}

foundation::Range TextSelection::deletionRange(const std::string& text) const {
  return isEmpty() ? TextEditing::backspaceRange(text, range_.location) : TextEditing::clamp(text, range_);
}

foundation::Range TextSelection::forwardDeletionRange(const std::string& text) const {
  if (!isEmpty()) return TextEditing::clamp(text, range_);
  const std::size_t at = std::min(range_.location, foundation::text::utf16Length(text));
  // At the text's end the next stop is the caret itself, so the length is 0 and callers have
  // nothing to delete.
  return {at, TextEditing::nextCaretStop(text, at) - at};
}

foundation::Range TextSelection::wordDeletionRange(const std::string& text, bool forward, bool secret) const {
  if (!isEmpty()) return TextEditing::clamp(text, range_);
  const std::size_t at = std::min(range_.location, foundation::text::utf16Length(text));
  if (forward) {
    // For secret text of length 8 with the caret at 3, forward gives {3, 5} and backward {0, 3}.
    const std::size_t end = secret ? foundation::text::utf16Length(text) : foundation::text::nextWordEnd(text, at);
    return {at, end - at};
  }
  const std::size_t start = secret ? 0 : foundation::text::previousWordStart(text, at);
  return {start, at - start};
}

}  // namespace platform::ui
