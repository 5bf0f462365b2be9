#pragma once
// The selection of editable text as a person moves it, shared by text views, fields and search bars: a
// range (UTF-16) with a fixed end, the anchor, and a moving end, the caret, which meet while nothing is
// selected. Typing replaces the selection and a backspace (Delete) removes it, else the letter before
// (after) the caret; Ctrl with Backspace or Delete removes the selection, else the word before or after it.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/Range.h"
#include "platform/ui/CaretMove.h"

namespace platform::ui {

class TextSelection {
 public:
  foundation::Range range() const { return range_; }
  std::size_t anchor() const;
  std::size_t caret() const;
  bool isEmpty() const { return range_.length == 0; }

  // A range set from code or left by an edit, clamped to `text`; its start is the anchor.
  void set(const std::string& text, foundation::Range range);
  // From `anchor` to `caret`, both clamped to `text`.
  void select(const std::string& text, std::size_t anchor, std::size_t caret);

  // Where the caret goes for the keys that move across lines (Up, Down, Home, End) from a place; the other
  // keys go by the text alone.
  using LineStops = std::function<std::size_t(CaretMove, std::size_t)>;
  // Whether Left or Right (a letter or a word) goes on through the text at a place (it goes back in
  // right-to-left text).
  using Onward = std::function<bool(CaretMove, std::size_t)>;
  // A caret key: with `extend` the caret moves and the anchor stays; without, both meet where the caret
  // went, and Left or Right over a selection stops at the side it points to.
  void move(const std::string& text, CaretMove move, bool extend, const Onward& onward, const LineStops& lineStops);
  // A caret key in a text of one line that reads one way throughout: Up and Home go to its start, Down
  // and End to its end. A word of `secret` text is the whole of it, as its dots tell nothing of its words.
  void moveInLine(const std::string& text, CaretMove move, bool extend, bool rightToLeft, bool secret = false);
  // Whether all of a text that is not empty is selected.
  bool coversAll(const std::string& text) const;

  // What a backspace removes: the selection, else the character before the caret (none at the start).
  foundation::Range deletionRange(const std::string& text) const;
  // What Delete removes: the selection, else the whole character after the caret (none at the end).
  foundation::Range forwardDeletionRange(const std::string& text) const;
  // What Ctrl+Backspace (`forward` false) or Ctrl+Delete removes: the selection, else the caret's side of
  // the word before or after it, back to the word's start or on to its end (the whole text's end in `secret`
  // text).
  foundation::Range wordDeletionRange(const std::string& text, bool forward, bool secret = false) const;

 private:
  foundation::Range range_{0, 0};
  std::size_t anchor_ = 0;  // the selection's fixed end, while it is one of its ends
};

}  // namespace platform::ui
