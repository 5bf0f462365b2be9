#pragma once
// A window of ours that a person must answer (the file chooser) shown in front of the program's window
// with the keyboard. A window manager does that when GTK asks it to activate the window; where none
// runs, nothing would place, raise or focus it: it would map at the screen's corner wherever it fell in
// the stacking order. There, once the server has mapped it, it goes into the middle of the window it is
// transient for, on top, with the keyboard.
typedef struct _GtkWindow GtkWindow;

namespace platform::display {

class FrontWindow {
 public:
  static void present(GtkWindow* window);
};

}  // namespace platform::display
