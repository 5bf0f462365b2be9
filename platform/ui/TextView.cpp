#include "platform/ui/TextView.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/Keyboard.h"

namespace platform::ui {

using foundation::Range;
using graphics::StringDrawing;

namespace {
constexpr double kInset = 8;
}

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
  delegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(std::string text) {
  text_ = std::move(text);
  selected_ = {foundation::text::utf16Length(text_), 0};
  undo_.removeAllActions(this);
  updateContentSize();
  setNeedsDisplay();
}

void TextView::setSelectedRange(Range range) { selected_ = TextEditing::clamp(text_, range); }

void TextView::setEditable(bool editable) {
  editable_ = editable;
  if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::updateContentSize() {
  double width = std::max(1.0, bounds().size.width - 2 * kInset);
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
  if (d && !d->textViewShouldEndEditing(*this)) return false;
  if (!ScrollView::resignFirstResponder()) return false;
  Keyboard::willHide();
  if (d) d->textViewDidEndEditing(*this);
  return true;
}

void TextView::applyEdit(Range range, const std::string& replacement, bool registerUndo) {
  range = TextEditing::clamp(text_, range);
  std::string removed = foundation::text::substring(text_, range);
  text_ = TextEditing::replace(text_, range, replacement);
  Range inserted{range.location, foundation::text::utf16Length(replacement)};
  selected_ = {inserted.end(), 0};
  if (registerUndo) {
    std::weak_ptr<TextView> weak = sharedAs<TextView>();
    undo_.registerUndo(this, [weak, inserted, removed] {
      auto self = weak.lock();
      if (!self) return;
      self->applyEdit(inserted, removed, true);
      if (auto d = self->delegateRef()) d->textViewDidChange(*self);
    });
  }
  updateContentSize();
  setNeedsDisplay();
}

bool TextView::replaceRange(Range range, const std::string& text) {
  if (!editable_) return false;
  range = TextEditing::clamp(text_, range);
  auto keep = sharedAs<TextView>();
  auto d = delegateRef();
  if (d && !d->shouldChangeTextInRange(*this, range, text)) return false;
  applyEdit(range, text, true);
  if (d) {
    d->textViewDidChangeSelection(*this);
    d->textViewDidChange(*this);
  }
  return true;
}

bool TextView::insertText(const std::string& text) { return replaceRange(selected_, text); }

bool TextView::deleteBackward() {
  Range range = selected_.length > 0 ? selected_ : TextEditing::backspaceRange(text_, selected_.location);
  if (range.length == 0) return false;
  return replaceRange(range, "");
}

void TextView::userSelectRange(Range range) {
  selected_ = TextEditing::clamp(text_, range);
  if (auto d = delegateRef()) d->textViewDidChangeSelection(*this);
}

void TextView::drawRect(const Rect& rect) {
  auto context = graphics::GraphicsContext::currentContext();
  if (!context || text_.empty()) return;
  context->setFillColor(textColor_);
  StringDrawing::drawInRect(*context, text_, rect.insetBy(kInset, kInset), font_, LineBreakMode::WordWrap, alignment_,
                            isolatedStretches());
}

graphics::IsolatedStretches TextView::isolatedStretches() const { return isolatedStretchesOf(text_); }

graphics::IsolatedStretches TextView::isolatedStretchesOf(std::string_view part) const {
  if (!isolateFinder_ || part.empty()) return {};
  return isolateFinder_(part);
}

}  // namespace platform::ui
