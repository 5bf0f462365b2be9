#pragma once
// Edits of UTF-8 text addressed by UTF-16 ranges, shared by the text inputs.
#include <memory>
#include <string>

#include "platform/foundation/Range.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/TextSelection.h"

namespace platform::ui {

class TextEditing {
 public:
  // `range` clamped to the text's UTF-16 length.
  static foundation::Range clamp(const std::string& text, foundation::Range range);
  // The text with `range` replaced by `replacement`.
  static std::string replace(const std::string& text, foundation::Range range, const std::string& replacement);
  // A replacement of a range of an input's text.
  struct Edit {
    foundation::Range range;
    std::string text;
  };
  // Makes `edit` in `text`, the caret after what it put in; gives the edit that undoes it.
  static Edit apply(std::string& text, TextSelection& selection, const Edit& edit);
  // An input's edit step: makes `edit` in the input's text as apply does and registers with the input's undo
  // manager the edit that undoes it. The undo makes that edit through `step`, the input's own step, which
  // registers the redo in turn; an input gone by then is left alone.
  template <class Input>
  static void applyUndoably(Input& input, std::string& text, TextSelection& selection, foundation::UndoManager& undo,
                            const Edit& edit, void (Input::*step)(const Edit&)) {
    undo.registerUndo(&input, [weak = std::weak_ptr<Input>(input.template sharedAs<Input>()), step,
                               undoing = apply(text, selection, edit)] {
      if (auto self = weak.lock()) ((*self).*step)(undoing);
    });
  }
  // The range a backspace removes with the caret at `caret`: the whole character before it as a person
  // sees it (a letter with its marks, a flag, a joined emoji).
  static foundation::Range backspaceRange(const std::string& text, std::size_t caret);
  // The caret place after `caret`, past the whole character there; the text's end stays put.
  static std::size_t nextCaretStop(const std::string& text, std::size_t caret);
};

}  // namespace platform::ui
