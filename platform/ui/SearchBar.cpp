/*
 * Keeps an editable text with its selection and passes on what a person does to two weakly held
 * listeners, the delegate first and then the display controller. Typing and deleting both work out
 * a range and meet in replace, where the delegate may refuse; applyEdit then changes the text and
 * tells both. An undo comes back through applyEdit as well, so it is told without being asked
 * about. setText goes around this path altogether.
 */
#include "platform/ui/SearchBar.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/TextEngine.h"
#include "platform/ui/TextEditing.h"

namespace platform::ui {

SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, 44)) {}

SearchBar::SearchBar(const Rect& frame) : View(frame) {}

void SearchBar::setText(std::string text) {
  text_ = std::move(text);
  caretToEnd();
  // The recorded edits hold ranges into the old text, so they mean nothing once the whole text is
  // swapped.
  undo_.removeAllActions(this);
}

void SearchBar::setShowsCancelButton(bool shows, bool) { showsCancel_ = shows; }

bool SearchBar::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto d = delegateRef();
  // The delegate is asked before the focus moves, and the begin notices wait until the base class
  // has accepted. A bar already editing returned above, so it sends none twice.
  if (d && !d->searchBarShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  if (d) d->searchBarTextDidBeginEditing(*this);
  if (auto c = displayController_.lock()) c->searchBarTextDidBeginEditing(*this);
  return true;
}

bool SearchBar::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto d = delegateRef();
  if (d && !d->searchBarShouldEndEditing(*this)) return false;
  if (!View::resignFirstResponder()) return false;
  // Any selection is dropped before the listeners are told, so they find the caret already at the
  // end.
  caretToEnd();
  if (d) d->searchBarTextDidEndEditing(*this);
  if (auto c = displayController_.lock()) c->searchBarTextDidEndEditing(*this);
  return true;
}

bool SearchBar::replace(foundation::Range range, const std::string& text) {
  auto keep = sharedAs<SearchBar>();
  // Clamping comes before the question, so the delegate judges the same range that applyEdit will
  // use.
  range = TextEditing::clamp(text_, range);
  auto d = delegateRef();
  if (d && !d->shouldChangeTextInRange(*this, range, text)) return false;
  applyEdit({range, text});
  return true;
}

void SearchBar::applyEdit(const TextEditing::Edit& edit) {
  auto keep = sharedAs<SearchBar>();
  // Handing over applyEdit itself sends an undo through here again, which records its redo and
  // tells both listeners.
  TextEditing::applyUndoably(*this, text_, selection_, undo_, edit, &SearchBar::applyEdit);
  if (auto d = delegateRef()) d->textDidChange(*this, text_);
  if (auto c = displayController_.lock()) c->textDidChange(*this, text_);
}

bool SearchBar::insertText(const std::string& text) { return replace(selection_.range(), text); }

bool SearchBar::deleteBackward() {
  auto range = selection_.deletionRange(text_);
  // An empty range means there is nothing to delete, and the delegate isn't asked.
  return range.length > 0 && replace(range, "");
}

bool SearchBar::deleteForward() {
  auto range = selection_.forwardDeletionRange(text_);
  return range.length > 0 && replace(range, "");
}

bool SearchBar::deleteWord(bool forward) {
  auto range = selection_.wordDeletionRange(text_, forward);
  return range.length > 0 && replace(range, "");
}

bool SearchBar::selectAll() {
  if (!isFirstResponder() || text_.empty()) return false;
  // Ranges are a start and a length in UTF-16 units, not bytes: a precomposed "é" counts 1 here
  // though it takes two bytes in UTF-8.
  selection_.set(text_, {0, foundation::text::utf16Length(text_)});
  return true;
}

bool SearchBar::isAllSelected() const {
  return selection_.coversAll(text_);
}

void SearchBar::userSelect(std::size_t anchor, std::size_t caret) {
  if (isFirstResponder()) selection_.select(text_, anchor, caret);
}

void SearchBar::userMoveCaret(CaretMove move, bool extend) {
  if (!isFirstResponder()) return;
  // Worked out afresh for each key, since an edit may have changed which way the text reads.
  const bool rightToLeft = graphics::TextEngine::readsRightToLeft(text_, isolatedStretches());
  selection_.moveInLine(text_, move, extend, rightToLeft);
}

void SearchBar::caretToEnd() {
  selection_.set(text_, {foundation::text::utf16Length(text_), 0});
}

bool SearchBar::clearText() {
  if (text_.empty()) return false;
  // Unlike setText(""), this can be refused by the delegate and undone.
  return replace({0, foundation::text::utf16Length(text_)}, "");
}

void SearchBar::tapSearchButton() {
  auto keep = sharedAs<SearchBar>();
  if (auto d = delegateRef()) d->searchButtonClicked(*this);
  if (auto c = displayController_.lock()) c->searchButtonClicked(*this);
}

bool SearchBar::tapCancelButton() {
  if (!showsCancel_) return false;
  auto keep = sharedAs<SearchBar>();
  if (auto d = delegateRef()) d->cancelButtonClicked(*this);
  if (auto c = displayController_.lock()) c->cancelButtonClicked(*this);
  return true;
}

bool SearchBar::tapBookmarkButton() {
  if (!showsBookmark_) return false;
  auto keep = sharedAs<SearchBar>();
  if (auto d = delegateRef()) d->bookmarkButtonClicked(*this);
  return true;
}

bool SearchBar::tapScopeButton(int index) {
  // With three titles, indices 0 to 2 are accepted and 3 is turned down.
  if (!showsScopeBar_ || index < 0 || index >= int(scopeTitles_.size())) return false;
  auto keep = sharedAs<SearchBar>();
  // Tapping the scope already chosen still returns true but sends no notice.
  bool changed = index != scope_;
  scope_ = index;
  if (changed) {
    if (auto d = delegateRef()) d->selectedScopeButtonIndexDidChange(*this, index);
    if (auto c = displayController_.lock()) c->selectedScopeButtonIndexDidChange(*this, index);
  }
  return true;
}

graphics::IsolatedStretches SearchBar::isolatedStretches() const {
  if (!isolateFinder_ || text_.empty()) return {};
  return isolateFinder_(text_);
}

}  // namespace platform::ui
