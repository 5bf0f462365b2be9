#pragma once
// The caret moves a person makes with the keys in editable text: the arrows, Home and End (the line as
// drawn), and with Ctrl the arrows by a word and Home and End to the whole text's ends.

namespace platform::ui {

enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd, WordLeft, WordRight, TextStart, TextEnd };

}  // namespace platform::ui
