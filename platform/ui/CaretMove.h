#pragma once
// The caret moves a person makes with the arrow keys, Home and End in editable text.

namespace platform::ui {

enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd };

}  // namespace platform::ui
