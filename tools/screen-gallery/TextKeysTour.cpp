#include "TextKeysTour.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include "GalleryTour.h"
#include "ScreenCases.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Text.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace veltrin::gallery {

namespace ui = platform::ui;
using platform::display::KeyboardRouter;

namespace {

// What an input holds: its text and its selection's ends.
struct Held {
  std::string text;
  std::size_t anchor = 0, caret = 0;
  bool operator==(const Held&) const = default;
};

std::string describe(const Held& held) {
  return "'" + held.text + "' " + std::to_string(held.anchor) + "-" + std::to_string(held.caret);
}

// An input the keys may reach: a text view, field or search bar that shows.
struct Input {
  ui::View* view;
  std::string kind;
  bool secret = false;
  Held held() const {
    if (auto* text = dynamic_cast<ui::TextView*>(view)) return {text->text(), text->selectionAnchor(), text->selectionCaret()};
    if (auto* field = dynamic_cast<ui::TextField*>(view))
      return {field->text(), field->selection().anchor(), field->selection().caret()};
    auto* bar = static_cast<ui::SearchBar*>(view);
    return {bar->text(), bar->selection().anchor(), bar->selection().caret()};
  }
};

bool shows(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.004; }

void collectInputs(ui::View& view, std::vector<Input>& inputs) {
  if (!shows(view) || !view.isUserInteractionEnabled()) return;
  if (auto* text = dynamic_cast<ui::TextView*>(&view)) {
    if (text->isEditable()) inputs.push_back({&view, "text view"});
    return;
  }
  if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
    inputs.push_back({&view, "field", field->isSecureTextEntry()});
    return;
  }
  if (dynamic_cast<ui::SearchBar*>(&view)) {
    inputs.push_back({&view, "search bar"});
    return;
  }
  for (const auto& sub : view.subviews()) collectInputs(*sub, inputs);
}

// The inputs of what holds the keys: what is presented on top, else the key window.
std::vector<Input> inputsOnTop() {
  std::vector<Input> inputs;
  ui::View* scope = KeyboardRouter::keyScope();
  if (!scope) scope = ui::Window::keyWindow();
  if (scope) collectInputs(*scope, inputs);
  return inputs;
}

// A key pressed, what the input holds after it, and whether the input took it (a key with nothing to do
// there is not taken).
struct Step {
  const char* key;
  std::function<bool()> press;
  Held after;
  bool taken = true;
};

using Move = ui::CaretMove;

std::function<bool()> move(Move to, bool shift) { return [=] { return KeyboardRouter::moveCaret(to, shift); }; }
std::function<bool()> deleteWord(bool forward) { return [=] { return KeyboardRouter::deleteWord(forward); }; }
std::function<bool()> deleteForward() { return [] { return KeyboardRouter::deleteForward(); }; }
std::function<bool()> selectAll() { return [] { return KeyboardRouter::selectAll(); }; }
std::function<bool()> undo() { return [] { return KeyboardRouter::undo(); }; }
std::function<bool()> redo() { return [] { return KeyboardRouter::redo(); }; }

// Delete on "alpha beta" with the caret at its end: nothing after it; in it, the letter after the caret;
// then the whole text selected. Each undone.
std::vector<Step> deleteSteps() {
  return {{"Delete", deleteForward(), {"alpha beta", 10, 10}, false},
          {"ctrl+Home", move(Move::TextStart, false), {"alpha beta", 0, 0}},
          {"Right", move(Move::Right, false), {"alpha beta", 1, 1}},
          {"Delete", deleteForward(), {"apha beta", 1, 1}},
          {"ctrl+z", undo(), {"alpha beta", 2, 2}},
          {"ctrl+a", selectAll(), {"alpha beta", 0, 10}},
          {"Delete", deleteForward(), {"", 0, 0}},
          {"ctrl+z", undo(), {"alpha beta", 10, 10}}};
}

// The word keys on "alpha beta": each word alone, or of secure text the whole of it.
std::vector<Step> wordSteps(bool secret) {
  if (secret)
    return {{"ctrl+Home", move(Move::TextStart, false), {"alpha beta", 0, 0}},
            {"shift+ctrl+Right", move(Move::WordRight, true), {"alpha beta", 0, 10}},
            {"ctrl+End", move(Move::TextEnd, false), {"alpha beta", 10, 10}},
            {"shift+ctrl+Left", move(Move::WordLeft, true), {"alpha beta", 10, 0}},
            {"ctrl+End", move(Move::TextEnd, false), {"alpha beta", 10, 10}},
            {"ctrl+BackSpace", deleteWord(false), {"", 0, 0}},
            {"ctrl+z", undo(), {"alpha beta", 10, 10}},
            {"shift+ctrl+z", redo(), {"", 0, 0}},
            {"ctrl+z", undo(), {"alpha beta", 10, 10}},
            {"ctrl+y", redo(), {"", 0, 0}}};
  return {{"ctrl+Home", move(Move::TextStart, false), {"alpha beta", 0, 0}},
          {"shift+ctrl+Right", move(Move::WordRight, true), {"alpha beta", 0, 5}},
          {"ctrl+End", move(Move::TextEnd, false), {"alpha beta", 10, 10}},
          {"shift+ctrl+Left", move(Move::WordLeft, true), {"alpha beta", 10, 6}},
          {"ctrl+End", move(Move::TextEnd, false), {"alpha beta", 10, 10}},
          {"ctrl+BackSpace", deleteWord(false), {"alpha ", 6, 6}},
          {"ctrl+Home", move(Move::TextStart, false), {"alpha ", 0, 0}},
          {"ctrl+Delete", deleteWord(true), {" ", 0, 0}},
          // Undo takes back the last edit, and a redo (Ctrl+Shift+Z or Ctrl+Y) the undo: never a step more.
          {"ctrl+z", undo(), {"alpha ", 5, 5}},
          {"shift+ctrl+z", redo(), {" ", 0, 0}},
          {"ctrl+z", undo(), {"alpha ", 5, 5}},
          {"ctrl+y", redo(), {" ", 0, 0}},
          {"ctrl+z", undo(), {"alpha ", 5, 5}},
          {"ctrl+z", undo(), {"alpha beta", 10, 10}}};
}

// The keys on "alpha beta": the word keys, then Delete (of secure text, once the last word key is undone).
std::vector<Step> steps(bool secret) {
  std::vector<Step> all = wordSteps(secret), deletes = deleteSteps();
  if (secret) all.push_back({"ctrl+z", undo(), {"alpha beta", 10, 10}});
  all.insert(all.end(), deletes.begin(), deletes.end());
  return all;
}

// Delete reaches the screen as Backspace does: once either has taken the same letters away, the screen
// (a counter of what is left, a list the text filters) is drawn alike. "" when it is, else where not.
std::string drawnAsBackspace() {
  auto drawnAfter = [](const std::function<void()>& erase) {
    KeyboardRouter::selectAll();
    KeyboardRouter::deleteBackward();
    KeyboardRouter::insertText("alpha beta");
    erase();
    GalleryTour::settle();
    return platform::display::Screenshot::capture("9:41").rgba();
  };
  auto caretAfter = [](std::size_t letters) {
    KeyboardRouter::moveCaret(Move::TextStart, false);
    for (std::size_t i = 0; i < letters; ++i) KeyboardRouter::moveCaret(Move::Right, false);
  };
  struct Erasure {
    const char* what;
    std::function<void()> backspace, del;
  };
  const Erasure erasures[] = {
      {"all selected", [] { KeyboardRouter::selectAll(); KeyboardRouter::deleteBackward(); },
       [] { KeyboardRouter::selectAll(); KeyboardRouter::deleteForward(); }},
      {"a letter", [&] { caretAfter(2); KeyboardRouter::deleteBackward(); }, [&] { caretAfter(1); KeyboardRouter::deleteForward(); }},
  };
  for (const Erasure& erasure : erasures)
    if (drawnAfter(erasure.backspace) != drawnAfter(erasure.del))
      return std::string("Delete of ") + erasure.what + " is drawn otherwise than Backspace of it";
  return "";
}

// The keys on one input being edited; "" when each did what it should.
std::string tryKeys(const Input& input) {
  if (!KeyboardRouter::selectAll() && !input.held().text.empty()) return "Ctrl+A selected nothing";
  KeyboardRouter::insertText("alpha beta");
  if (input.held().text != "alpha beta") return "typing gave " + describe(input.held());
  for (const Step& step : steps(input.secret)) {
    if (step.press() != step.taken) return std::string(step.key) + (step.taken ? " was not taken" : " was taken");
    if (input.held() != step.after) return std::string(step.key) + " left " + describe(input.held()) + ", not " + describe(step.after);
  }
  return drawnAsBackspace();
}

}  // namespace

void TextKeysTour::run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only) {
  std::ofstream out(outFolder + "/text-keys.txt", std::ios::trunc);
  tour.visitScreens(only, out, [&](const ScreenCase& screen) {
    const std::vector<Input> inputs = inputsOnTop();
    if (inputs.empty()) out << "none " << screen.name << "\n";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // The screen may have gone with an earlier input's keys (a search bar's search).
      const std::vector<Input> now = inputsOnTop();
      if (std::none_of(now.begin(), now.end(), [&](const Input& in) { return in.view == inputs[i].view; })) continue;
      const std::string name = screen.name + " " + inputs[i].kind + " " + std::to_string(i + 1);
      if (!inputs[i].view->becomeFirstResponder()) {
        out << "not editable " << name << "\n";
        continue;
      }
      const std::string wrong = tryKeys(inputs[i]);
      out << (wrong.empty() ? "ok " + name : "wrong " + name + ": " + wrong) << "\n";
      // Left empty, so that nothing asks about the text on the way out.
      KeyboardRouter::selectAll();
      KeyboardRouter::deleteBackward();
      inputs[i].view->resignFirstResponder();
      GalleryTour::settle();
    }
  });
}

bool TextKeysTour::check(const std::string& toured, std::ostream& out) {
  std::istringstream lines(toured);
  int ok = 0, wrong = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ok ", 0) == 0) ++ok;
    if (line.rfind("wrong ", 0) == 0) {
      ++wrong;
      out << line << "\n";
    }
  }
  if (ok == 0) out << "no input took the keys\n";
  return ok > 0 && wrong == 0;
}

}  // namespace veltrin::gallery
