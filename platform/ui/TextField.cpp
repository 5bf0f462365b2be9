/*
 * Keeps one line of text with its selection and undo history, and takes a person's edits along one
 * path. Insertions and deletions work out a range, replace() asks the delegate, and applyEdit()
 * changes the text, records the inverse and announces the change. The clear button asks its own
 * question and joins at applyEdit(), as do undo and redo, which ask nothing. Focus changes ask the
 * delegate, then the base class, and report only once both have agreed.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/TextEngine.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/Keyboard.h"

namespace platform::ui {

namespace {
constexpr double kClearButtonSize = 19;

bool showsForMode(TextField::ViewMode mode, bool editing) {
  using Mode = TextField::ViewMode;
  return mode == Mode::Always || (mode == Mode::WhileEditing && editing) || (mode == Mode::UnlessEditing && !editing);
}
}  // namespace

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(const Rect& frame) : Control(frame) {
  setOpaque(false);
  setContentVerticalAlignment(VerticalAlignment::Top);
}

void TextField::setText(std::string text) {
  text_ = std::move(text);
  caretToEnd();
  // Recorded edits hold ranges into the old text and would cut the new one at unrelated places, so
  // they go whenever the text is replaced from code.
  undo_.removeAllActions(this);
  setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
}

std::string TextField::displayedText() const {
  if (text_.empty()) return placeholder_;
  if (!traits_.secureTextEntry) return text_;
  // One mark per UTF-16 unit, so that selection offsets fit the shown string as they stand; an
  // emoji beyond the basic plane shows as two.
  return std::string(foundation::text::utf16Length(text_), '*');
}

bool TextField::becomeFirstResponder() {
  // A field that already has focus answers yes without asking the delegate or sending the begin
  // event again.
  if (isFirstResponder()) return true;
  if (!isEnabled()) return false;
  // Delegate calls and actions may drop the field's last owner; this reference keeps it alive
  // until the method returns.
  auto keep = sharedAs<TextField>();
  // Locked once, so the delegate that was asked is also the one told, even if it is replaced in
  // between.
  auto d = delegateRef();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  Keyboard::willShow();
  // Done before the delegate and the actions hear that editing began, so they already see the
  // empty text.
  if (clearsOnBeginEditing_) {
    text_.clear();
    caretToEnd();
  }
  if (d) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(EditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = sharedAs<TextField>();
  auto d = delegateRef();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  if (!Control::resignFirstResponder()) return false;
  // Drops any selection, so the next editing session starts with a plain caret at the end.
  caretToEnd();
  Keyboard::willHide();
  if (d) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(EditingDidEnd);
  return true;
}

bool TextField::replace(foundation::Range range, const std::string& text) {
  if (!isEnabled()) return false;
  auto keep = sharedAs<TextField>();
  // Clamped first, so the delegate is asked about a range that lies within the text. apply()
  // clamps once more, which covers a delegate that changes the text while answering.
  range = TextEditing::clamp(text_, range);
  if (auto d = delegateRef(); d && !d->shouldChangeCharactersInRange(*this, range, text)) return false;
  applyEdit({range, text});
  return true;
}

void TextField::applyEdit(const TextEditing::Edit& edit) {
  auto keep = sharedAs<TextField>();
  // Passing this same method as the step makes an undo run through here too, so it redraws, sends
  // the event and records its own inverse.
  TextEditing::applyUndoably(*this, text_, selection_, undo_, edit, &TextField::applyEdit);
  setNeedsDisplay();
  sendActionsForControlEvents(EditingChanged);
  foundation::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

bool TextField::insertText(const std::string& text) { return replace(selection_.range(), text); }

bool TextField::deleteBackward() {
  auto range = selection_.deletionRange(text_);
  // With nothing to remove, as with the caret at the start, the delegate is not asked and the
  // result is false.
  return range.length > 0 && replace(range, "");
}

bool TextField::deleteForward() {
  auto range = selection_.forwardDeletionRange(text_);
  return range.length > 0 && replace(range, "");
}

bool TextField::deleteWord(bool forward) {
  auto range = selection_.wordDeletionRange(text_, forward, isSecureTextEntry());
  return range.length > 0 && replace(range, "");
}

bool TextField::selectAll() {
  if (!isEditing() || text_.empty()) return false;
  selection_.set(text_, {0, foundation::text::utf16Length(text_)});
  setNeedsDisplay();
  return true;
}

bool TextField::isAllSelected() const {
  return selection_.coversAll(text_);
}

void TextField::userSelect(std::size_t anchor, std::size_t caret) {
  if (!isEditing()) return;
  selection_.select(text_, anchor, caret);
  setNeedsDisplay();
}

void TextField::userMoveCaret(CaretMove move, bool extend) {
  if (!isEditing()) return;
  // The dots of secure text read left to right whatever they stand for.
  const bool rightToLeft = !isSecureTextEntry() && graphics::TextEngine::readsRightToLeft(text_, isolatedStretches());
  selection_.moveInLine(text_, move, extend, rightToLeft, isSecureTextEntry());
  setNeedsDisplay();
}

void TextField::caretToEnd() {
  selection_.set(text_, {foundation::text::utf16Length(text_), 0});
}

Rect TextField::editingRect() const {
  double inset = 0;
  // The background's inset counts only without a border, since each of the other styles sets its
  // own below.
  if (!background_.isNull() && borderStyle_ != BorderStyle::RoundedRect) inset = 4;
  switch (borderStyle_) {
    case BorderStyle::None: break;
    case BorderStyle::Line: inset = 3; break;
    case BorderStyle::Bezel: inset = 4; break;
    case BorderStyle::RoundedRect: inset = 8; break;
  }
  const Rect b = bounds();
  // The right edge never falls left of the left one: a width of 10 with an inset of 8 gives 8 for
  // both, hence an empty width and not a negative one. The side views are held to the same limit:
  // in a width of 200 with that inset, views 30 and 20 wide leave 38 to 172.
  double left = inset, right = std::max(left, b.width() - inset);
  if (leftView_ && showsForMode(leftViewMode_, isEditing())) left = std::min(right, left + leftView_->frame().width());
  if (rightView_ && showsForMode(rightViewMode_, isEditing())) right = std::max(left, right - rightView_->frame().width());
  return Rect(left, 0, right - left, b.height());
}

Rect TextField::clearButtonRect() const {
  if (text_.empty() || !showsForMode(clearButtonMode_, isEditing())) return Rect();
  const Rect text = editingRect();
  // Flush with the end of the editing rect and centred on its height: an end at 192 and a middle
  // at 15 put the corner at (173, 5.5).
  return Rect(text.maxX() - kClearButtonSize, text.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize);
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  // Asked before the tap starts editing, which may hide the button.
  const Point at = touches.empty() ? Point{-1, -1} : touches.front().locationInView(this);
  // The shown button takes touches 6 points beyond each side, which makes its 19 points a target
  // of 31.
  const bool onClearButton = pointInside(at, nullptr) && clearButtonRect().insetBy(-6, -6).contains(at);
  // Read before the base class handles the end of the touch, which may reset the tracking state.
  const bool tapped = isTracking() && isEnabled();
  auto keep = sharedAs<TextField>();
  Control::touchesEnded(touches, event);
  if (tapped && onClearButton) tapClearButton();
}

bool TextField::tapClearButton() {
  if (!isEnabled()) return false;
  auto keep = sharedAs<TextField>();
  if (auto d = delegateRef(); d && !d->textFieldShouldClear(*this)) return false;
  // Goes past replace(), so shouldChangeCharactersInRange is not asked, yet the clearing can be
  // undone like any other edit.
  applyEdit({{0, foundation::text::utf16Length(text_)}, ""});
  return true;
}

bool TextField::pressReturn() {
  auto keep = sharedAs<TextField>();
  bool agreed = true;
  // Without a delegate the answer is yes. Return does not give up focus here; that is left to the
  // delegate or to an action for the event.
  if (auto d = delegateRef()) agreed = d->textFieldShouldReturn(*this);
  if (agreed) sendActionsForControlEvents(EditingDidEndOnExit);
  return agreed;
}

void TextField::drawRect(const Rect& rect) {
  auto context = graphics::GraphicsContext::currentContext();
  if (!context) return;
  std::string shown = displayedText();
  if (shown.empty()) return;
  // Tests the text itself and not the shown string, which is the placeholder when the text is
  // empty.
  context->setFillColor(text_.empty() ? Color::fromWhite(0.7) : textColor_);
  graphics::StringDrawing::drawInRect(*context, shown, rect, font_, LineBreakMode::TailTruncation, alignment_,
                                      isolatedStretches());
}

graphics::IsolatedStretches TextField::isolatedStretches() const {
  // The finder works on the real text, so its stretches would not fit the marks or the
  // placeholder.
  if (!isolateFinder_ || text_.empty() || isSecureTextEntry()) return {};
  return isolateFinder_(text_);
}

}  // namespace platform::ui
