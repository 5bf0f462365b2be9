#pragma once
// What a key press means to the program's shortcuts, as the toolkit's own shortcuts take it: a key that
// types a letter of the Latin script is that letter (ü or ı too, which is then no shortcut); one that types
// a letter of another script (a Russian or Greek layout) is the Latin letter the same key types in another
// of the keyboard's layouts, else the one at its place on a US keyboard. The desktop's other copy keys are
// copy, cut and paste too.
typedef struct _GdkDisplay GdkDisplay;

namespace platform::display {

class ShortcutKey {
 public:
  enum class Clipboard { Other, Copy, Cut, Paste };

  // The key value the program matches for a press of hardware key `keycode` that typed `keyval` (lower
  // case for letters); keys that type no letter (Tab, Esc, Return, the arrows) are themselves.
  static unsigned keyval(GdkDisplay* display, unsigned keycode, unsigned keyval);
  // Ctrl+C, Ctrl+X and Ctrl+V (`keyval` as above), and Ctrl+Insert, Shift+Delete and Shift+Insert.
  static Clipboard clipboard(unsigned keyval, bool control, bool shift);
};

}  // namespace platform::display
