#pragma once
// Hands typed text and editing keys to the first responder: text fields, text views and search bars
// take them through their own edits, so their delegates are asked first. Copy, cut and paste go through
// the general pasteboard; undo through the responder's undo manager. While an alert or a presented sheet
// is up, keys reach only a responder inside it (the topmost) or inside a popover opened over it, and Tab
// moves only among the fields of the topmost of these. An alert takes Return, Esc and Space for its
// buttons; Esc closes a sheet as its Done, Close or Cancel item does.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CaretMove.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::ui {
class View;
}  // namespace platform::ui

namespace platform::display {

class KeyboardRouter {
 public:
  // Each returns whether a responder took it.
  static bool insertText(const std::string& text);
  static bool deleteBackward();
  static bool pressReturn();
  static bool selectAll();
  static bool copy();
  static bool cut();
  static bool paste();
  static bool undo();
  // An arrow key, Home or End (with Shift: `extend`) in the text view, field or search bar being edited.
  static bool moveCaret(ui::CaretMove move, bool extend);
  // Esc: a search bar being edited with its cancel button shown cancels, as that button does; an alert
  // presses its cancel button (and takes the key even without one, so nothing under it closes).
  static bool cancel();
  // Esc once no field, alert, touch or popover took it: the topmost sheet closes through its Done, Close
  // or Cancel item, as a tap on it does.
  static bool closeSheet();
  // What a copy would take from the first responder now (the selection; a field's whole text while it
  // has none); empty when nothing.
  static std::string selectedText();

  // Where keys may go now: the topmost alert; else the topmost presented sheet and, above it, every
  // popover presented over it (a picker opened from the sheet), lowest first. Empty when neither an alert
  // nor a sheet is up (the whole window).
  static std::vector<ui::View*> keyScopes();
  // The topmost of them, whose fields Tab walks; null for the whole window.
  static ui::View* keyScope();
  // Told once a move of the focus has landed: the engine widget of the page whose control took it, for the
  // caller to give the keyboard; null when a field took it (or nothing did, or the page went meanwhile).
  using FocusLanded = std::function<void(GtkWidget* page)>;
  // Tab (Shift+Tab backwards): the next field of the key scope in view order after the first responder
  // (after the web view showing `fromPage`, whose own walk ran off its end), round to the first. A field
  // takes the first responder role at once; a page's first control takes its focus (Shift+Tab: its last), as
  // the page's own walk would, once the page has run the script that focuses it: the move goes on while
  // everything else does, and the page's engine widget is returned (null for a field or nothing). `landed`
  // hears of the move's end either way, once.
  static GtkWidget* focusNext(bool backwards, GtkWidget* fromPage = nullptr, FocusLanded landed = {});
  // Esc once nothing above took it, while no alert or sheet holds the keys: the topmost screen presented
  // over the whole window (the browser) closes through its Done, Close or Cancel item, as a tap on it does.
  static bool closePresentedScreen();
};

}  // namespace platform::display
