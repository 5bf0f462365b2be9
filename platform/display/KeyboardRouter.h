#pragma once
// Hands typed text and editing keys to the first responder: text fields, text views and search bars
// take them through their own edits, so their delegates are asked first. Copy, cut and paste go through
// the general pasteboard; undo through the responder's undo manager. While anything is presented (an
// alert, an action sheet, a popover, a sheet) keys reach only a responder inside the topmost of them, and
// Tab moves only among its fields: nothing under it takes a key. A popover with a field gives it the keys
// a person types into the popover. An alert takes Return and Esc for its buttons once it has been seen a
// while; Esc closes a sheet, or a screen presented over the whole window, through the cancel item its screen
// declares, and a popover as a tap outside it does; from a screen pushed in any of them it goes back.
#include <functional>
#include <string>

#include "platform/display/PressedKey.h"
#include "platform/ui/CaretMove.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::ui {
class View;
}  // namespace platform::ui

namespace platform::display {

class TouchTranslator;

class KeyboardRouter {
 public:
  // How long an alert shows before a key may answer it: a key typed for something else as it appears
  // must not press one of its buttons.
  static constexpr double kAlertSeenSeconds = 0.5;

  // Each returns whether a responder took it.
  static bool insertText(const std::string& text);
  // Backspace (Delete): the selection, else the whole character before (after) the caret, goes from the
  // text view, field or search bar being edited, through its own edit.
  static bool deleteBackward();
  static bool deleteForward();
  static bool pressReturn(PressedKey press = {});
  static bool selectAll();
  static bool copy();
  static bool cut();
  static bool paste();
  static bool undo();
  // Takes back the last undo of the first responder's undo manager.
  static bool redo();
  // An arrow key, Home or End, alone or with Ctrl (with Shift: `extend`), in the text view, field or search
  // bar being edited.
  static bool moveCaret(ui::CaretMove move, bool extend);
  // Ctrl+Backspace (Ctrl+Delete with `forward`): the word before (after) the caret goes from the text view,
  // field or search bar being edited, through its own edit.
  static bool deleteWord(bool forward);
  // Esc: a search bar being edited with its cancel button shown cancels, as that button does; an alert
  // presses its cancel button (and takes the key even without one, or pressed too soon, so nothing under
  // it closes).
  static bool cancel(PressedKey press = {});
  // Esc once no field, alert, touch or popover took it: the topmost sheet closes through the cancel item
  // its screen declares, as a tap on it does, while a bar of the sheet shows that item; a screen pushed in
  // it without one goes back, as a tap on its back button does.
  static bool closeSheet();
  // Esc on a popover that holds the keys showing a screen pushed inside it (the settings' About): back one
  // screen, as its back button goes.
  static bool goBackInPopover();
  // Esc, as the window takes it: the field being edited cancels first, as its own cancel button would, or
  // the alert that is up; else `touches` ends the touch under way; else a popover showing a pushed screen
  // goes back from it; else `touches` closes the popover or action sheet that is up, as a tap outside it
  // would; else the sheet, then the screen presented over the window, do what their cancel item or back
  // button does. Whether anything took it.
  static bool escape(PressedKey press, TouchTranslator& touches);
  // What a copy would take from the first responder now (its selection); empty when nothing.
  static std::string selectedText();

  // Where keys may go now: the topmost alert; else the topmost action sheet, popover or presented sheet
  // of the windows. Null when none is up (the whole window). Its fields are what Tab walks.
  static ui::View* keyScope();
  // The display drew the screen at `time` (the monotonic clock): the alerts it showed have been seen.
  static void screenDrawn(double time);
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
  // over the whole window (the browser) closes through the cancel item its screen declares, as a tap on it
  // does, or goes back as its back button does.
  static bool closePresentedScreen();
};

}  // namespace platform::display
