/*
 * Keeps a text in UTF-8 while its selection and ranges count UTF-16 units, converting offsets
 * where it meets the layout. An edit by a person runs through replaceRange, which asks the
 * delegate, lets applyEdit change text, selection and undo stack together, and then sends the
 * notices; an undo enters at undoEdit and asks nobody. Caret, selection and hit queries each lay
 * the text out anew in the box that drawRect draws in, so they agree with what is seen. Caret keys
 * go to the selection, which calls back here for whatever depends on drawn lines or reading
 * direction.
 */
#include "platform/ui/TextView.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/StringLayout.h"
#include "platform/graphics/TextEngine.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/Keyboard.h"

namespace platform::ui {

using foundation::Range;
using graphics::StringDrawing;

namespace {
// The margin on each side of the text. The measuring and the drawing must both subtract it twice
// from the width: a view 320 wide wraps at 304 in either.
constexpr double kInset = 8;
}

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
  // The same object is kept here for text notices and in the base for scrolling, both times
  // weakly, so its owner must keep it alive.
  delegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(std::string text) {
  text_ = std::move(text);
  // The new text must be in place first, as the selection is clamped to it.
  selection_.set(text_, {foundation::text::utf16Length(text_), 0});
  // Recorded edits hold ranges into the old text and would change the wrong letters of the new
  // one.
  undo_.removeAllActions(this);
  updateContentSize();
  setNeedsDisplay();
}

void TextView::setSelectedRange(Range range) { selection_.set(text_, range); }

void TextView::setEditable(bool editable) {
  editable_ = editable;
  if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::updateContentSize() {
  // A view narrower than its two insets would give a negative width (0 - 16), so wrapping gets at
  // least 1.
  double width = std::max(1.0, bounds().size.width - 2 * kInset);
  // An empty text still counts as one line, so the caret has room: with a line height of 15 the
  // content is 31 high.
  Size size = text_.empty() ? Size{0, font_.lineHeight()}
                            : StringDrawing::sizeWithFont(text_, font_, Size{width, 1e7}, LineBreakMode::WordWrap,
                                                          isolatedStretches());
  setContentSize({bounds().size.width, size.height + 2 * kInset});
}

void TextView::scrollRangeToVisible(Range range) {
  range = TextEditing::clamp(text_, range);
  lastScrolled_ = range;
  updateContentSize();
  double width = std::max(1.0, bounds().size.width - 2 * kInset);
  std::string before = foundation::text::substringTo(text_, range.location);
  double top = before.empty() ? 0
                              : StringDrawing::sizeWithFont(before, font_, Size{width, 1e7}, LineBreakMode::WordWrap,
                                                            isolatedStretchesOf(before))
                                            .height -
                                    font_.lineHeight();
  Rect line(0, kInset + std::max(0.0, top), bounds().size.width, font_.lineHeight());
  scrollRectToVisible(line, false);
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!editable_) return false;
  // Held strongly to the end, so the delegate that was asked is also the one told, even if its
  // owner lets go of it meanwhile.
  auto d = delegateRef();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!ScrollView::becomeFirstResponder()) return false;
  Keyboard::willShow();
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto d = delegateRef();
  // The delegate may refuse, and then neither the base nor the keyboard hears of the attempt; the
  // closing notice waits until the role is really given up.
  if (d && !d->textViewShouldEndEditing(*this)) return false;
  if (!ScrollView::resignFirstResponder()) return false;
  Keyboard::willHide();
  if (d) d->textViewDidEndEditing(*this);
  return true;
}

void TextView::applyEdit(const TextEditing::Edit& edit) {
  // The inverse edit comes back through undoEdit, which calls this again and so records an inverse
  // in turn; that is what makes redo work.
  TextEditing::applyUndoably(*this, text_, selection_, undo_, edit, &TextView::undoEdit);
  updateContentSize();
  setNeedsDisplay();
}

void TextView::undoEdit(const TextEditing::Edit& edit) {
  applyEdit(edit);
  if (auto d = delegateRef()) d->textViewDidChange(*this);
}

bool TextView::replaceRange(Range range, const std::string& text) {
  if (!editable_) return false;
  // Clamped before the delegate is asked, so it judges the very range that will be replaced.
  range = TextEditing::clamp(text_, range);
  // A delegate's answer or notice may drop the last outside reference to this view, whose members
  // are still used below.
  auto keep = sharedAs<TextView>();
  auto d = delegateRef();
  if (d && !d->shouldChangeTextInRange(*this, range, text)) return false;
  applyEdit({range, text});
  if (d) {
    d->textViewDidChangeSelection(*this);
    d->textViewDidChange(*this);
  }
  return true;
}

bool TextView::insertText(const std::string& text) { return replaceRange(selection_.range(), text); }

bool TextView::deleteBackward() {
  const Range range = selection_.deletionRange(text_);
  // With nothing to remove, the delegate is not asked and no notice goes out.
  if (range.length == 0) return false;
  return replaceRange(range, "");
}

bool TextView::deleteForward() {
  const Range range = selection_.forwardDeletionRange(text_);
  if (range.length == 0) return false;
  return replaceRange(range, "");
}

bool TextView::deleteWord(bool forward) {
  const Range range = selection_.wordDeletionRange(text_, forward);
  if (range.length == 0) return false;
  return replaceRange(range, "");
}

void TextView::userSelectRange(Range range) {
  selection_.set(text_, range);
  if (auto d = delegateRef()) d->textViewDidChangeSelection(*this);
}

void TextView::userSelect(std::size_t anchor, std::size_t caret) {
  selection_.select(text_, anchor, caret);
  if (auto d = delegateRef()) d->textViewDidChangeSelection(*this);
}

void TextView::userMoveCaret(CaretMove move, bool extend) {
  // The selection knows the text but not its layout, so the two callbacks lend it reading
  // direction and drawn lines. The notice below follows even if the caret stayed where it was.
  selection_.move(
      text_, move, extend, [this](CaretMove m, std::size_t at) { return pointsOnward(m, at); },
      [this](CaretMove m, std::size_t from) { return lineStop(m, from); });
  if (auto d = delegateRef()) d->textViewDidChangeSelection(*this);
}

std::size_t TextView::lineStop(CaretMove move, std::size_t from) const {
  const std::size_t length = foundation::text::utf16Length(text_);
  switch (move) {
    case CaretMove::Up:
    case CaretMove::Down: {
      const Rect caret = caretRectForIndex(from);
      const double y = caret.midY() + (move == CaretMove::Up ? -1 : 1) * font_.lineHeight();
      if (y < textBox().minY()) return 0;
      if (move == CaretMove::Down && y >= caretRectForIndex(length).maxY()) return length;
      return characterIndexAtPoint({caret.minX(), y});
    }
    case CaretMove::LineStart:
    case CaretMove::LineEnd: {
      // The line's ends are where the caret stands farthest to either side of it.
      const Rect caret = caretRectForIndex(from);
      const Rect box = textBox();
      // Points just outside the box lie beyond the line's outermost letters. In a right-to-left
      // line from 10 to 20 the left side may give 20 and the right 10, so the smaller is taken as
      // the start.
      const std::size_t left = characterIndexAtPoint({box.minX() - 1, caret.midY()});
      const std::size_t right = characterIndexAtPoint({box.maxX() + 1, caret.midY()});
      const bool start = move == CaretMove::LineStart;
      return start ? std::min(left, right) : std::max(left, right);
    }
    default:
      return from;
  }
}

bool TextView::pointsOnward(CaretMove move, std::size_t at) const {
  // Arrows go the way they point: in a right-to-left paragraph left is onward.
  const std::size_t byte = foundation::text::utf8Offset(text_, at);
  // The search starts before the caret, so a break right after it ends its own paragraph: in
  // "ab\ncd" byte 2 belongs to "ab" and byte 3 to "cd". At byte 0, subtracting 1 would wrap around
  // and search the whole text.
  const std::size_t lineBreak = byte == 0 ? std::string::npos : text_.rfind('\n', byte - 1);
  const std::size_t start = lineBreak == std::string::npos ? 0 : lineBreak + 1;
  // A failed find gives npos, the largest value, which the minimum turns into the text's end.
  const std::size_t end = std::min(text_.find('\n', byte), text_.size());
  const std::string_view paragraph = std::string_view(text_).substr(start, end - start);
  const bool right = move == CaretMove::Right || move == CaretMove::WordRight;
  // Onward is right in left-to-right text and left in right-to-left text, so the two flags must
  // differ.
  return right != graphics::TextEngine::readsRightToLeft(paragraph, isolatedStretchesOf(paragraph));
}

Rect TextView::textBox() const {
  // The height is practically endless, so the box never cuts off lines; only its width shapes the
  // layout.
  return Rect(kInset, kInset, std::max(1.0, bounds().size.width - 2 * kInset), 1e7);
}

Rect TextView::caretRectForIndex(std::size_t index) const {
  const Rect box = textBox();
  graphics::StringLayout layout(text_, font_, box.width(), LineBreakMode::WordWrap, 0, false, isolatedStretches());
  // An index past the end is taken as the end, before it is converted to a byte offset.
  index = std::min(index, foundation::text::utf16Length(text_));
  return layout.caretRect(foundation::text::utf8Offset(text_, index), box.origin, alignment_, box.width());
}

std::vector<Rect> TextView::selectionRects(Range range) const {
  range = TextEditing::clamp(text_, range);
  if (range.length == 0) return {};
  const Rect box = textBox();
  graphics::StringLayout layout(text_, font_, box.width(), LineBreakMode::WordWrap, 0, false, isolatedStretches());
  return layout.selectionRects(foundation::text::utf8Offset(text_, range.location),
                               foundation::text::utf8Offset(text_, range.end()), box.origin, alignment_, box.width());
}

std::size_t TextView::characterIndexAtPoint(Point point) const {
  const Rect box = textBox();
  graphics::StringLayout layout(text_, font_, box.width(), LineBreakMode::WordWrap, 0, false, isolatedStretches());
  return foundation::text::utf16Offset(text_, layout.indexAtPoint(point, box.origin, alignment_, box.width()));
}

void TextView::drawRect(const Rect&) {
  auto context = graphics::GraphicsContext::currentContext();
  if (!context || text_.empty()) return;
  context->setFillColor(textColor_);
  // The whole text in content coordinates, where the caret and a scrolled view place it.
  StringDrawing::drawInRect(*context, text_, textBox(), font_, LineBreakMode::WordWrap, alignment_,
                            isolatedStretches());
}

graphics::IsolatedStretches TextView::isolatedStretches() const { return isolatedStretchesOf(text_); }

graphics::IsolatedStretches TextView::isolatedStretchesOf(std::string_view part) const {
  // Calling an empty std::function throws, so an unset finder is answered with no stretches.
  if (!isolateFinder_ || part.empty()) return {};
  return isolateFinder_(part);
}

}  // namespace platform::ui
