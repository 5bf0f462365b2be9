#pragma once
// Hands typed text and editing keys to the first responder: text fields, text views and search bars
// take them through their own edits, so their delegates are asked first. Copy, cut and paste go through
// the general pasteboard; undo through the responder's undo manager.
#include <string>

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
  // What a copy would take from the first responder now (the whole text of a field, a text view's
  // selection); empty when nothing.
  static std::string selectedText();
};

}  // namespace platform::display
