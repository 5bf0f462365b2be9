#pragma once
// A multi-line text view. A person's edits (typing, deleting, pasting) are put to the delegate first and
// happen only when it agrees; each then moves the selection, tells the delegate of the new selection and
// the change, and can be undone. Text set from code sends no notice. Ranges count UTF-16 code units.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/ui/CaretMove.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextSelection.h"
#include "platform/ui/TextViewDelegate.h"

namespace platform::ui {

class TextView : public ScrollView {
 public:
  TextView();
  explicit TextView(const Rect& frame);

  TextViewDelegate* delegate() const { return delegate_.lock().get(); }
  // Also the scroll view's delegate. May be a forwarding proxy in front of another delegate.
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

  const std::string& text() const { return text_; }
  // No delegate notice; the selection goes to the end.
  void setText(std::string text);
  foundation::Range selectedRange() const { return selection_.range(); }
  void setSelectedRange(foundation::Range range);
  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; setNeedsDisplay(); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; setNeedsDisplay(); }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  // What of the text reads as isolated runs (a status's tags, names and links, found by the owner's
  // finder each time the text is laid out); none without a finder.
  void setIsolateFinder(graphics::IsolateFinder finder) {
    isolateFinder_ = std::move(finder);
    updateContentSize();
    setNeedsDisplay();
  }
  graphics::IsolatedStretches isolatedStretches() const;
  // Those of a part of the text (what of a long text shows).
  graphics::IsolatedStretches isolatedStretchesOf(std::string_view part) const;
  int dataDetectorTypes() const { return dataDetectorTypes_; }
  void setDataDetectorTypes(int types) { dataDetectorTypes_ = types; }
  TextInputTraits& traits() { return traits_; }
  bool hasText() const { return !text_.empty(); }

  // Scrolls so that the line holding the range's start shows; the range is remembered.
  void scrollRangeToVisible(foundation::Range range);
  foundation::Range lastScrolledRange() const { return lastScrolled_; }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  foundation::UndoManager* undoManager() override { return &undo_; }

  // --- A person's edits (the keyboard and the test driver). Each returns whether the edit happened.
  bool insertText(const std::string& text);
  bool deleteBackward();
  // Delete: the selection, else the whole character after the caret, goes as a backspace's would.
  bool deleteForward();
  // Ctrl+Backspace and Ctrl+Delete: the selection, else the word before or after the caret, goes.
  bool deleteWordBackward() { return deleteWord(false); }
  bool deleteWordForward() { return deleteWord(true); }
  bool replaceRange(foundation::Range range, const std::string& text);
  // A person moving the caret or the selection (the delegate hears of it).
  void userSelectRange(foundation::Range range);
  // A person selecting from `anchor` to `caret` (a drag, a Shift+arrow): the anchor stays put while the
  // selection is extended; both meet in a caret.
  void userSelect(std::size_t anchor, std::size_t caret);
  // The caret key pressed, with Shift extending the selection from its anchor.
  void userMoveCaret(CaretMove move, bool extend);
  // The end of the selection that stays while it is extended, and the end that moves.
  std::size_t selectionAnchor() const { return selection_.anchor(); }
  std::size_t selectionCaret() const { return selection_.caret(); }

  // Where the text stands, in content coordinates (the text is set from the top of the content).
  Rect caretRectForIndex(std::size_t index) const;  // a line high, no width
  std::vector<Rect> selectionRects(foundation::Range range) const;
  // The caret place (UTF-16) nearest to a point in content coordinates.
  std::size_t characterIndexAtPoint(Point point) const;

  void drawRect(const Rect& rect) override;

 private:
  // An edit agreed to: made and its inverse kept for undo.
  void applyEdit(const TextEditing::Edit& edit);
  // An undo or redo of an edit: made as above, and the delegate told.
  void undoEdit(const TextEditing::Edit& edit);
  bool deleteWord(bool forward);
  void updateContentSize();
  Rect textBox() const;
  // Where Up, Down, Home and End take a caret standing at `from`: Home and End to the ends of the line
  // as drawn, not of its paragraph.
  std::size_t lineStop(CaretMove move, std::size_t from) const;
  // Whether the left or right arrow moves on through the text at `at` (against it in right-to-left text).
  bool pointsOnward(CaretMove move, std::size_t at) const;
  std::shared_ptr<TextViewDelegate> delegateRef() const { return delegate_.lock(); }

  std::weak_ptr<TextViewDelegate> delegate_;
  std::string text_;
  TextSelection selection_;
  Font font_ = Font("Helvetica", 12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;  // typed text stands on the side its direction starts from
  bool editable_ = true;
  int dataDetectorTypes_ = 0;
  TextInputTraits traits_;
  foundation::Range lastScrolled_{foundation::NotFound, 0};
  foundation::UndoManager undo_;
  graphics::IsolateFinder isolateFinder_;
};

}  // namespace platform::ui
