#include "platform/display/KeyboardRouter.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::display {

namespace {

ui::Responder* responder() { return ui::Responder::firstResponder(); }

}  // namespace

bool KeyboardRouter::insertText(const std::string& text) {
  if (text.empty()) return false;
  ui::Responder* r = responder();
  // A text field holds one line: line breaks become Return.
  if (auto* field = dynamic_cast<ui::TextField*>(r)) {
    if (text == "\n" || text == "\r") return field->pressReturn();
    return field->insertText(text);
  }
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->insertText(text);
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) {
    if (text == "\n" || text == "\r") {
      bar->tapSearchButton();
      return true;
    }
    return bar->insertText(text);
  }
  return false;
}

bool KeyboardRouter::deleteBackward() {
  ui::Responder* r = responder();
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->deleteBackward();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->deleteBackward();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->deleteBackward();
  return false;
}

bool KeyboardRouter::pressReturn() {
  ui::Responder* r = responder();
  if (dynamic_cast<ui::TextView*>(r)) return insertText("\n");
  return insertText("\r");
}

bool KeyboardRouter::selectAll() {
  if (auto* view = dynamic_cast<ui::TextView*>(responder())) {
    view->userSelectRange({0, foundation::text::utf16Length(view->text())});
    return true;
  }
  if (auto* field = dynamic_cast<ui::TextField*>(responder())) return field->selectAll();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(responder())) return bar->selectAll();
  return false;
}

std::string KeyboardRouter::selectedText() {
  ui::Responder* r = responder();
  if (auto* field = dynamic_cast<ui::TextField*>(r)) return field->isSecureTextEntry() ? std::string() : field->text();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->text();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return foundation::text::substring(view->text(), view->selectedRange());
  return {};
}

bool KeyboardRouter::copy() {
  std::string text = selectedText();
  if (text.empty()) return false;
  ui::Pasteboard::generalPasteboard().setString(text);
  return true;
}

bool KeyboardRouter::cut() {
  if (!copy()) return false;
  ui::Responder* r = responder();
  if (auto* view = dynamic_cast<ui::TextView*>(r)) return view->replaceRange(view->selectedRange(), "");
  // Fields keep no selection: a cut takes the whole text, one asked deletion at a time.
  if (auto* field = dynamic_cast<ui::TextField*>(r)) {
    bool any = false;
    while (!field->text().empty() && field->deleteBackward()) any = true;
    return any;
  }
  if (auto* bar = dynamic_cast<ui::SearchBar*>(r)) return bar->clearText();
  return false;
}

bool KeyboardRouter::paste() {
  auto text = ui::Pasteboard::generalPasteboard().string();
  if (!text || text->empty()) return false;
  return insertText(*text);
}

bool KeyboardRouter::undo() {
  ui::Responder* r = responder();
  if (!r) return false;
  foundation::UndoManager* manager = r->undoManager();
  if (!manager || !manager->canUndo()) return false;
  manager->undo();
  return true;
}

}  // namespace platform::display
