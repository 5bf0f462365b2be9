#pragma once
// A one-line text field. A person's typing and clearing are put to the delegate first; accepted edits
// send the editing-changed event and kTextDidChangeNotification, and can be undone (and the undo redone),
// which sends them again. Text set from code sends nothing and leaves nothing to undo.
// Return asks the delegate and, on yes, sends the editing-did-end-on-exit event.
#include <memory>
#include <string>

#include "platform/foundation/UndoManager.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextSelection.h"

namespace platform::ui {

class TextField : public Control {
 public:
  static constexpr const char* kTextDidChangeNotification = "TextFieldTextDidChangeNotification";
  enum class BorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
  enum class ViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

  TextField();
  explicit TextField(const Rect& frame);

  TextFieldDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); setNeedsDisplay(); }
  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; setNeedsDisplay(); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle style) { borderStyle_ = style; }
  ViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(ViewMode mode) { clearButtonMode_ = mode; }
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double size) { minimumFontSize_ = size; }
  const Image& background() const { return background_; }
  void setBackground(const Image& image) { background_ = image; }
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  ViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(ViewMode mode) { leftViewMode_ = mode; }
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  ViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(ViewMode mode) { rightViewMode_ = mode; }
  TextInputTraits& traits() { return traits_; }
  const TextInputTraits& traits() const { return traits_; }
  bool isSecureTextEntry() const { return traits_.secureTextEntry; }
  void setSecureTextEntry(bool secure) { traits_.secureTextEntry = secure; }
  int returnKeyType() const { return traits_.returnKeyType; }
  void setReturnKeyType(int type) { traits_.returnKeyType = type; }
  bool isEditing() const { return isFirstResponder(); }
  // What of the text (never of dots or the placeholder) reads as isolated runs (a status's tags, names
  // and links, found by the owner's finder each time the text is laid out); none without a finder.
  void setIsolateFinder(graphics::IsolateFinder finder) { isolateFinder_ = std::move(finder); setNeedsDisplay(); }
  graphics::IsolatedStretches isolatedStretches() const;
  // What shows: the text, dots for secure entry; the placeholder when empty.
  std::string displayedText() const;
  // Where the text lies in the bounds: inside the border, beside the side views that show.
  Rect editingRect() const;
  // Where the clear button shows in the bounds, at the end of the editing rect; empty while it does not
  // (no text, or not in its mode). A tap there clears the text.
  Rect clearButtonRect() const;

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  foundation::UndoManager* undoManager() override { return &undo_; }

  // --- A person's input (the keyboard and the test driver). Each returns whether it took effect.
  bool insertText(const std::string& text);
  bool deleteBackward();
  // Delete: the selection, else the whole character after the caret, goes as a backspace's would.
  bool deleteForward();
  // Ctrl+Backspace and Ctrl+Delete: the selection, else the word before or after the caret (of secure
  // text, all before or after it), goes.
  bool deleteWordBackward() { return deleteWord(false); }
  bool deleteWordForward() { return deleteWord(true); }
  bool tapClearButton();
  bool pressReturn();
  // Typing replaces the selection and a backspace removes it, else each acts at the caret. The caret
  // stands after an edit, at the end of a text set from code or after editing ends.
  bool selectAll();
  bool isAllSelected() const;
  const TextSelection& selection() const { return selection_; }
  // A person selecting from `anchor` to `caret` (a click, a drag) or moving the caret with a key (with
  // Shift, `extend`), while editing.
  void userSelect(std::size_t anchor, std::size_t caret);
  void userMoveCaret(CaretMove move, bool extend);

  void drawRect(const Rect& rect) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  void didTap() override { becomeFirstResponder(); }

 private:
  bool replace(foundation::Range range, const std::string& text);
  // An edit agreed to (or an undo of one): made, told, and its inverse kept for undo.
  void applyEdit(const TextEditing::Edit& edit);
  bool deleteWord(bool forward);
  void caretToEnd();
  std::shared_ptr<TextFieldDelegate> delegateRef() const { return delegate_.lock(); }

  std::weak_ptr<TextFieldDelegate> delegate_;
  std::string text_;
  std::string placeholder_;
  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;  // typed text stands on the side its direction starts from
  BorderStyle borderStyle_ = BorderStyle::None;
  ViewMode clearButtonMode_ = ViewMode::Never;
  bool clearsOnBeginEditing_ = false;
  bool adjustsFontSize_ = false;
  double minimumFontSize_ = 0;
  Image background_;
  std::shared_ptr<View> leftView_, rightView_;
  ViewMode leftViewMode_ = ViewMode::Never, rightViewMode_ = ViewMode::Never;
  TextInputTraits traits_;
  TextSelection selection_;
  graphics::IsolateFinder isolateFinder_;
  foundation::UndoManager undo_;
};

}  // namespace platform::ui
