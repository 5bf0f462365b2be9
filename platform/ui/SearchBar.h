#pragma once
// A search bar: a text, a placeholder, an optional cancel button and scope bar, and the delegate's events.
// Text set from code sends no notice and leaves nothing to undo; a person's typing asks the delegate and
// then tells it the new text, and can be undone (and the undo redone), which tells it again.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/UndoManager.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextSelection.h"
#include "platform/ui/View.h"

namespace platform::ui {

class SearchBar : public View {
 public:
  SearchBar();
  explicit SearchBar(const Rect& frame);

  SearchBarDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  // The search display controller over this bar hears the bar's events after the delegate, whoever the
  // delegate is (screens make themselves the bar's delegate after their layout set up the display).
  void setDisplayController(std::weak_ptr<SearchBarDelegate> controller) { displayController_ = std::move(controller); }

  const std::string& text() const { return text_; }
  // The caret goes to the end.
  void setText(std::string text);
  // What of the text reads as isolated runs (a status's tags, names and links, found by the owner's
  // finder each time the text is laid out); none without a finder.
  void setIsolateFinder(graphics::IsolateFinder finder) { isolateFinder_ = std::move(finder); }
  graphics::IsolatedStretches isolatedStretches() const;
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false);
  bool showsBookmarkButton() const { return showsBookmark_; }
  void setShowsBookmarkButton(bool shows) { showsBookmark_ = shows; }
  const std::vector<std::string>& scopeButtonTitles() const { return scopeTitles_; }
  void setScopeButtonTitles(std::vector<std::string> titles) { scopeTitles_ = std::move(titles); }
  int selectedScopeButtonIndex() const { return scope_; }
  void setSelectedScopeButtonIndex(int index) { scope_ = index; }
  bool showsScopeBar() const { return showsScopeBar_; }
  void setShowsScopeBar(bool shows) { showsScopeBar_ = shows; }
  int barStyle() const { return barStyle_; }
  void setBarStyle(int style) { barStyle_ = style; }
  bool hasTintColor() const { return hasTint_; }
  const Color& tintColor() const { return tint_; }
  void setTintColor(const Color& color) { tint_ = color; hasTint_ = true; }
  // Back to the platform's own tint.
  void clearTintColor() { hasTint_ = false; }
  TextInputTraits& traits() { return traits_; }

  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  foundation::UndoManager* undoManager() override { return &undo_; }

  // --- A person's input. Each returns whether it took effect.
  bool insertText(const std::string& text);
  bool deleteBackward();
  // Delete: the selection, else the whole character after the caret, goes as a backspace's would.
  bool deleteForward();
  // Ctrl+Backspace and Ctrl+Delete: the selection, else the word before or after the caret, goes.
  bool deleteWordBackward() { return deleteWord(false); }
  bool deleteWordForward() { return deleteWord(true); }
  bool clearText();  // the clear button in the field
  // Typing replaces the selection and a backspace removes it, else each acts at the caret. The caret
  // stands after an edit, at the end of a text set from code or after editing ends.
  bool selectAll();
  bool isAllSelected() const;
  const TextSelection& selection() const { return selection_; }
  // A person selecting from `anchor` to `caret` (a click, a drag) or moving the caret with a key (with
  // Shift, `extend`), while editing.
  void userSelect(std::size_t anchor, std::size_t caret);
  void userMoveCaret(CaretMove move, bool extend);
  void tapSearchButton();
  bool tapCancelButton();
  bool tapBookmarkButton();
  bool tapScopeButton(int index);

 private:
  bool replace(foundation::Range range, const std::string& text);
  // An edit agreed to (or an undo of one): made, told, and its inverse kept for undo.
  void applyEdit(const TextEditing::Edit& edit);
  bool deleteWord(bool forward);
  void caretToEnd();
  std::shared_ptr<SearchBarDelegate> delegateRef() const { return delegate_.lock(); }

  std::weak_ptr<SearchBarDelegate> delegate_;
  std::weak_ptr<SearchBarDelegate> displayController_;
  std::string text_, placeholder_, prompt_;
  bool showsCancel_ = false;
  bool showsBookmark_ = false;
  std::vector<std::string> scopeTitles_;
  int scope_ = 0;
  bool showsScopeBar_ = false;
  int barStyle_ = 0;
  Color tint_;
  bool hasTint_ = false;
  TextInputTraits traits_;
  TextSelection selection_;
  graphics::IsolateFinder isolateFinder_;
  foundation::UndoManager undo_;
};

}  // namespace platform::ui
