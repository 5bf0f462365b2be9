/*
 * Watches typing in text views and text fields and replaces a typed abbreviation with its
 * snippet's expansion. Short changes are added to keyLog_ while lastRange_ shows that they follow
 * on from the one before. expansionForTyping passes the log to handleAbbreviation, and
 * pasteSnippet builds the text and counts the use; setTextView or setTextField then puts it in as
 * one undoable step. The begin-editing handlers call initController, which empties the log and,
 * the first time, loads the snippets. Delegate calls are also passed to an optional next delegate,
 * whose refusal stops an expansion.
 */
#include "SXDelegateController.h"

#include <algorithm>
#include <climits>

#include "SXBubbleSound.h"
#include "SXEngine.h"
#include "SXLogging.h"
#include "SXSnippet.h"
#include "SXSnippetGroup.h"
#include "SXSnippetsController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::DateValue;
using platform::foundation::NotFound;
using platform::foundation::UndoManager;
using platform::foundation::Value;
using platform::ui::TextEditing;
using Msg = SXDelegateMessage;

namespace {

// Keeps undo registration off for a handler, with a way to let one step through.
class UndoSuspension {
 public:
  // With a null manager or `active` false, manager_ is null and every method does nothing, so
  // handlers need no test of their own.
  UndoSuspension(UndoManager* manager, bool active) : manager_(active ? manager : nullptr) { suspend(); }
  ~UndoSuspension() { resume(); }
  void suspend() {
    // The flag keeps disable and enable calls paired: a second suspend, or the destructor after an
    // explicit resume, does not upset the manager's count.
    if (manager_ && !suspended_) {
      manager_->disableUndoRegistration();
      suspended_ = true;
    }
  }
  void resume() {
    if (manager_ && suspended_) {
      manager_->enableUndoRegistration();
      suspended_ = false;
    }
  }

 private:
  UndoManager* manager_;
  bool suspended_ = false;
};

std::string rangeText(SXDelegateController::Range r) {
  // NotFound is printed as the largest signed 64-bit number, so an unset range stands out in the
  // log.
  long long location = r.location == NotFound ? LLONG_MAX : static_cast<long long>(r.location);
  return text::format("{%lld, %zu}", location, r.length);
}

}  // namespace

SXDelegateController::SXDelegateController() = default;

SXDelegateController::~SXDelegateController() = default;

// --- Set-up and state

void SXDelegateController::initController() {
  auto& store = SXSnippetsController::snippetsController();
  SXSnippet::setGlobalAbbreviationModeIgnoresCase(store.boolForSetting("IgnoreCase"));
  // An engaged but empty log also shows that set-up has run; expansionForTyping calls
  // initController when it is absent.
  keyLog_ = std::u16string();
  // The store is loaded and its groups logged once per controller; later calls only reread the
  // case setting and reset the typing state.
  if (!hasLinkChain_) {
    hasLinkChain_ = true;
    linkChain_.clear();
    store.load();
    std::string groups = "(";
    for (std::size_t i = 0; i < store.snippetGroups().size(); ++i)
      groups += (i ? ",\n    " : "\n    ") + store.snippetGroups()[i]->description();
    groups += store.snippetGroups().empty() ? ")" : "\n)";
    SXLog("groups: " + groups);
  }
  lastRange_ = {NotFound, 0};
}

void SXDelegateController::clearKeyLog() {
  // An absent log stays absent here, so that the first typed character still triggers the set-up.
  // resetKeyLog is the variant that creates one.
  if (keyLog_) keyLog_->clear();
  lastRange_ = {NotFound, 0};
}

void SXDelegateController::resetKeyLog() {
  if (!keyLog_) keyLog_ = std::u16string();
  clearKeyLog();
}

platform::foundation::Dictionary& SXDelegateController::settings() {
  return SXSnippetsController::snippetsController().settings();
}

const Value* SXDelegateController::valueForSetting(std::string_view key) { return settings().get(key); }

bool SXDelegateController::boolForSetting(std::string_view key) {
  const Value* v = valueForSetting(key);
  // A missing or non-numeric setting counts as false here, whereas expandImmediately and
  // playsSound count it as true.
  return v && v->isNumber() && v->boolValue();
}

bool SXDelegateController::expandImmediately() {
  const Value* v = valueForSetting("ExpandImmediately");
  return !v || !v->isNumber() || v->boolValue();
}

bool SXDelegateController::playsSound() {
  const Value* v = valueForSetting("PlaySound");
  return !v || !v->isNumber() || v->boolValue();
}

void SXDelegateController::playSound() {
  if (playsSound()) SXBubbleSound::bubbleSound()->bloop();
}

bool SXDelegateController::snippetsAreShared() {
  // A missing board, a board without a string and an empty string all count as not shared.
  auto* board = platform::ui::Pasteboard::pasteboardWithName(sx::kSettingsPasteboardName, true);
  return board && !board->string().value_or("").empty();
}

bool SXDelegateController::isSnippetAppInstalled() {
  auto url = platform::foundation::URL::parse(std::string(sx::kCompanionScheme) + "://");
  return url && platform::ui::Application::shared().canOpenURL(*url);
}

// --- Expansion

std::optional<std::string> SXDelegateController::handleAbbreviation(std::u16string_view typed,
                                                                    std::shared_ptr<SXSnippet>* snippet,
                                                                    std::size_t* cursorPosition) {
  auto found = SXSnippetsController::snippetsController().snippetsForAbbreviation(typed);
  if (found.empty()) {
    // Clears the caller's pointer, so that an earlier snippet is not mistaken for a match.
    if (snippet) snippet->reset();
    return std::nullopt;
  }
  // When several snippets match, the first one in the store's order wins.
  auto s = found.front();
  if (snippet) *snippet = s;
  // Takes the abbreviation as the user typed it from the end of the text, so its letter case is
  // kept: with the abbreviation "sig" and the text "my SIG", n is 3 and "SIG" is passed on. The
  // min keeps the subtraction from wrapping when the text is shorter.
  std::size_t n = std::min(text::utf16Length(s->abbreviation()), typed.size());
  std::string abbreviation = text::fromUtf16(typed.substr(typed.size() - n));
  return pasteSnippet(s, abbreviation, s->abbreviationMode(), 2, nullptr, cursorPosition);
}

std::optional<std::string> SXDelegateController::pasteSnippet(const std::shared_ptr<SXSnippet>& snippet,
                                                              const std::string& abbreviation, int abbreviationMode,
                                                              int /*replacementMode*/, const void* /*event*/,
                                                              std::size_t* cursorPosition) {
  linkChain_.clear();
  // Set before the early returns, so a caller never reads a stale position.
  if (cursorPosition) *cursorPosition = NotFound;
  if (!snippet) return std::nullopt;
  std::string expansion = snippet->plainSnippetReplacementWithSimplifications(false);
  if (expansion.empty()) return std::nullopt;
  // Measured before formatPlainText changes the text, so the saved-characters figure is based on
  // the unformatted replacement.
  long long before = static_cast<long long>(text::utf16Length(expansion));
  std::size_t cursor = NotFound;
  formatPlainText(expansion, nullptr, &cursor, snippet, abbreviation, abbreviationMode);
  // Turns an offset from the start into a distance from the end of the formatted text: offset 12
  // in 20 units becomes 8. NotFound is left alone and means that the snippet sets no cursor.
  if (cursor != NotFound) cursor = text::utf16Length(expansion) - cursor;
  if (cursorPosition) *cursorPosition = cursor;
  ++snippetCount_;
  // Signed arithmetic lets a replacement shorter than its abbreviation lower the total. 30 units
  // for a 3-unit abbreviation add 27; the clamp stops the total from wrapping below 0 or above
  // UINT32_MAX.
  long long saved = static_cast<long long>(charactersSaved_) + before -
                    static_cast<long long>(text::utf16Length(abbreviation));
  charactersSaved_ = static_cast<std::uint32_t>(std::clamp<long long>(saved, 0, UINT32_MAX));
  updateStats(*snippet);
  return expansion;
}

void SXDelegateController::updateStats(const SXSnippet& snippet) {
  if (lastUsed_) lastUsed_->set(snippet.uuidString(), Value(DateValue{platform::foundation::Clock::now()}));
  if (useCount_) {
    const Value* count = useCount_->get(snippet.uuidString());
    // A snippet with no entry yet starts at 1. Either table may be absent, and then its half of
    // the statistics is skipped.
    useCount_->set(snippet.uuidString(), Value(count ? count->longLongValue() + 1 : 1LL));
  }
}

// Replaces oldRange of fullText with newText and sets the result on the view. newRange is where
// newText will stand afterwards and oldText is what it displaced; both are needed only to build
// the reverse step.
void SXDelegateController::setTextView(TextView& view, std::string fullText, Range oldRange, const std::string& oldText,
                                       Range newRange, const std::string& newText) {
  fullText = TextEditing::replace(fullText, oldRange, newText);
  UndoManager* undo = provideUndoSupport_ ? view.undoManager() : nullptr;
  // The undo step may outlive both objects, so it holds weak pointers and does nothing once either
  // is gone.
  if (undo) {
    std::weak_ptr<SXDelegateController> self = weak_from_this();
    std::weak_ptr<TextView> weakView = view.sharedAs<TextView>();
    undo->registerUndo(this, [self, weakView, oldRange, oldText, newRange, newText] {
      auto controller = self.lock();
      auto v = weakView.lock();
      // The same method is called with the two sides swapped. If {4,3} "sig" became {4,10}, undo
      // replaces {4,10} with "sig" and registers the opposite step, which serves as redo.
      if (controller && v) controller->setTextView(*v, v->text(), newRange, newText, oldRange, oldText);
    });
    undo->setActionName("SnippetExpansion");
    // Registration is off while the text is set, so that setting it cannot add a second undo step
    // beside the one just registered.
    undo->disableUndoRegistration();
  }
  view.setText(std::move(fullText));
  if (undo) undo->enableUndoRegistration();
}

// Works like setTextView, with the same swapped undo step, but on a field. The ranges must fit the
// text passed in, not the text the field shows at that moment.
void SXDelegateController::setTextField(TextField& field, std::string fullText, Range oldRange,
                                        const std::string& oldText, Range newRange, const std::string& newText) {
  fullText = TextEditing::replace(fullText, oldRange, newText);
  UndoManager* undo = provideUndoSupport_ ? field.undoManager() : nullptr;
  if (undo) {
    std::weak_ptr<SXDelegateController> self = weak_from_this();
    std::weak_ptr<TextField> weakField = field.sharedAs<TextField>();
    undo->registerUndo(this, [self, weakField, oldRange, oldText, newRange, newText] {
      auto controller = self.lock();
      auto f = weakField.lock();
      if (controller && f) controller->setTextField(*f, f->text(), newRange, newText, oldRange, oldText);
    });
    undo->setActionName("SnippetExpansion");
    undo->disableUndoRegistration();
  }
  field.setText(std::move(fullText));
  if (undo) undo->enableUndoRegistration();
}

// --- Forwarding

std::shared_ptr<SXNextDelegate> SXDelegateController::next(SXDelegateMessage message) const {
  // Null covers both a next delegate that is gone and one that does not handle this message, so
  // callers need a single test. The returned pointer keeps the delegate alive during the call.
  auto n = nextDelegate_.lock();
  return n && n->respondsTo(message) ? n : nullptr;
}

bool SXDelegateController::respondsTo(SXDelegateMessage message) const {
  // Everything but zooming is the controller's own; zooming is the next delegate's alone.
  if (message != Msg::ScrollViewDidZoom) return true;
  return next(message) != nullptr;
}

// --- Typing runs

std::optional<SXDelegateController::TypedExpansion> SXDelegateController::expansionForTyping(const std::u16string& typed,
                                                                                           std::size_t typedEnd) {
  // Adds the typed text to the log and looks for an abbreviation. `typedEnd` is the position just
  // after the typed text, and a result says how many units before it are to be replaced.
  if (!keyLog_) initController();
  keyLog_->append(typed);
  const bool immediately = expandImmediately();
  if (!immediately) {
    // Without immediate expansion only a single space triggers the lookup; other input is just
    // collected in the log.
    if (typed != u" ") return std::nullopt;
    // The triggering space is taken off for the lookup, so that "sig " is tried as "sig".
    if (keyLog_->size() > 1) keyLog_->pop_back();
  }
  std::shared_ptr<SXSnippet> snippet;
  std::size_t cursor = NotFound;
  auto expansion = handleAbbreviation(*keyLog_, &snippet, &cursor);
  // Counts the space as well when it was the trigger: "sig" replaces 3 units in immediate mode and
  // 4 otherwise.
  std::size_t replaced = snippet ? text::utf16Length(snippet->abbreviation()) + (immediately ? 0 : 1) : 0;
  // A run that no longer matches the view (its text was set from code) cannot be replaced in it.
  if (expansion && typedEnd < replaced) expansion.reset();
  if (!expansion) {
    if (!immediately) keyLog_->push_back(u' ');
    return std::nullopt;
  }
  // A snippet without a cursor gives 0, which puts the caret at the end of the expansion.
  return TypedExpansion{snippet, std::move(*expansion), replaced, cursor == NotFound ? 0 : cursor};
}

void SXDelegateController::endTypedChange(Range range) {
  std::size_t location = range.location;
  // A one-unit range at the last location is read as a backspace. After typing at {5,0}, deleting
  // {5,1} drops the log's last unit and stores {4,1}, so that a character typed at 5 next still
  // counts as following on. At location 0 the position stays 0.
  if (range.location == lastRange_.location && range.length == 1) {
    if (keyLog_ && !keyLog_->empty()) keyLog_->pop_back();
    location = range.location > 0 ? range.location - 1 : 0;
  }
  lastRange_ = {location, range.length};
}

// --- Text view

bool SXDelegateController::shouldChangeTextInRange(TextView& view, Range range, const std::string& r) {
  // Undo registration stays off until the handler returns, by whichever path, except while the
  // expansion itself is put in.
  UndoSuspension undo(view.undoManager(), provideUndoSupport_);
  caretAfterEdit_.reset();
  SXLog("textView:shouldChangeTextInRange: " + rangeText(range) + " " + rangeText(lastRange_));
  const std::size_t loc = range.location, len = range.length;
  const std::u16string r16 = text::toUtf16(r);
  auto forwardedAnswer = [&](bool fallback) {
    auto n = next(Msg::TextViewShouldChangeText);
    return n ? n->shouldChangeTextInRange(view, range, r) : fallback;
  };
  auto accepted = [&](bool answer) {
    // Notes where the caret will stand once the view applies the change: one unit typed at 5 gives
    // 6. textViewDidChangeSelection uses it to recognise the edit.
    if (answer) caretAfterEdit_ = loc + r16.size();
    return answer;
  };
  // Text of kPasteLength or more UTF-16 units skips both the key log and the lookup, and only the
  // next delegate decides on it.
  if (r16.size() >= kPasteLength) return accepted(forwardedAnswer(true));

  const bool lastNotFound = lastRange_.location == NotFound;
  // Typing over a selection of any length can start a run, provided that nothing has been logged
  // since the last reset.
  const bool freshSelection = lastNotFound && len != 0 && keyLog_ && keyLog_->empty();
  // A run continues when the change lies beyond the last location and replaces at most one unit,
  // or when it inserts at the very place where the last one-unit change was recorded. The second
  // case covers typing at 0 after deleting {0,1}, where the location cannot step back.
  const bool continues = ((lastNotFound || lastRange_.location < loc) && len <= 1) ||
                         (lastRange_.location == loc && len == 0 && lastRange_.length == 1) || freshSelection;
  std::optional<TypedExpansion> expansion;
  if (continues) expansion = expansionForTyping(r16, loc + r16.size());
  if (expansion) {
    const std::size_t a = expansion->replacedLength, k = expansion->cursorFromEnd;
    const std::string& e = expansion->text;
    std::string full = freshSelection ? TextEditing::replace(view.text(), range, r)
                                      : TextEditing::replace(view.text(), Range{loc, 0}, r);
    // With "Hi, si" and "g" typed at 6, full is "Hi, sig" and start is 6 + 1 - 3 = 4.
    // expansionForTyping has already dropped matches longer than the text up to the caret, so this
    // cannot wrap.
    const std::size_t start = loc + r16.size() - a;
    const std::size_t expansionLength = text::utf16Length(e);
    bool declined = false;
    // The next delegate is asked about the replacement while the view already shows the typed
    // text, because Range{start, a} refers to `full`. If it declines, the view keeps `full` and
    // only the expansion is dropped.
    if (auto n = next(Msg::TextViewShouldChangeText)) {
      view.setScrollEnabled(false);
      view.setText(full);
      view.setScrollEnabled(true);
      declined = !n->shouldChangeTextInRange(view, Range{start, a}, e);
    }
    if (!declined) {
      view.setScrollEnabled(false);
      // Opens registration just for setTextView, whose undo step would otherwise be lost.
      undo.resume();
      setTextView(view, full, Range{start, a}, text::substring(full, Range{start, a}), Range{start, expansionLength}, e);
      undo.suspend();
      view.setScrollEnabled(true);
      // Counts back from the expansion's end: start 4, length 10 and k 3 give 11. Signed, so that
      // the clamp to 0 below can work.
      const long long caret = static_cast<long long>(start + expansionLength) - static_cast<long long>(k);
      view.setSelectedRange(Range{static_cast<std::size_t>(std::max(0LL, caret)), 0});
      // Aims at the unit just before the caret, so a caret at 11 scrolls to {10,1}. A caret at 0
      // gives -1 and no scrolling.
      long long visible = std::min(caret - 1, static_cast<long long>(text::utf16Length(view.text())));
      if (visible >= 0) view.scrollRangeToVisible(Range{static_cast<std::size_t>(visible), 1});
      // Emptied so that the abbreviation just replaced cannot match again on the next keystroke.
      clearKeyLog();
      playSound();
    }
  }
  // Has to come after clearKeyLog, which sets lastRange_ to NotFound; the next change is then
  // compared with this one.
  endTypedChange(range);
  // After an expansion the view must not apply the typed change: the new text already holds it.
  if (expansion) return false;
  return accepted(forwardedAnswer(true));
}

void SXDelegateController::textViewDidChangeSelection(TextView& view) {
  // The view reports the caret an accepted edit moved; only other moves end the typing run.
  bool ownEdit = caretAfterEdit_ && view.selectedRange() == Range{*caretAfterEdit_, 0};
  // The expected caret serves for one report only, so a later move to the same place by the user
  // does end the run.
  caretAfterEdit_.reset();
  if (!ownEdit) clearKeyLog();
  if (auto n = next(Msg::TextViewDidChangeSelection)) n->textViewDidChangeSelection(view);
}

bool SXDelegateController::textViewShouldBeginEditing(TextView& view) {
  // A new editing session starts with an empty log, so typing from another view cannot complete an
  // abbreviation here.
  initController();
  auto n = next(Msg::TextViewShouldBeginEditing);
  return n ? n->textViewShouldBeginEditing(view) : true;
}

bool SXDelegateController::textViewShouldEndEditing(TextView& view) {
  auto n = next(Msg::TextViewShouldEndEditing);
  return n ? n->textViewShouldEndEditing(view) : true;
}

void SXDelegateController::textViewDidBeginEditing(TextView& view) {
  if (auto n = next(Msg::TextViewDidBeginEditing)) n->textViewDidBeginEditing(view);
}

void SXDelegateController::textViewDidEndEditing(TextView& view) {
  if (auto n = next(Msg::TextViewDidEndEditing)) n->textViewDidEndEditing(view);
}

void SXDelegateController::textViewDidChange(TextView& view) {
  if (auto n = next(Msg::TextViewDidChange)) n->textViewDidChange(view);
}

// --- Text field

bool SXDelegateController::shouldChangeCharactersInRange(TextField& field, Range range, const std::string& r) {
  // Follows the same path as the text view handler, but without the typed-over selection case and
  // without noting a caret for a later selection report.
  UndoSuspension undo(field.undoManager(), provideUndoSupport_);
  const std::size_t loc = range.location, len = range.length;
  const std::u16string r16 = text::toUtf16(r);
  auto forwardedAnswer = [&](bool fallback) {
    auto n = next(Msg::TextFieldShouldChangeCharacters);
    return n ? n->shouldChangeCharactersInRange(field, range, r) : fallback;
  };
  if (r16.size() >= kPasteLength) return forwardedAnswer(true);
  const bool lastNotFound = lastRange_.location == NotFound;
  const bool continues = ((lastNotFound || lastRange_.location < loc) && len <= 1) ||
                         (lastRange_.location == loc && len == 0 && lastRange_.length == 1);
  // A change elsewhere in the field only becomes the new reference point: with the last location
  // at 8, an insertion at 3 stores {3,0}, and one at 4 then counts as following on. A backspace at
  // the last location goes on instead, so that endTypedChange can shorten the log.
  if (!continues && loc != lastRange_.location) {
    lastRange_ = range;
    return forwardedAnswer(true);
  }
  std::optional<TypedExpansion> expansion;
  if (continues) expansion = expansionForTyping(r16, loc + r16.size());
  if (expansion) {
    const std::size_t a = expansion->replacedLength;
    const std::string& e = expansion->text;
    std::string full = TextEditing::replace(field.text(), Range{loc, 0}, r);
    const std::size_t start = loc + r16.size() - a;
    bool declined = false;
    if (auto n = next(Msg::TextFieldShouldChangeCharacters)) {
      // As in the text view, the replacement range refers to the text with the typed characters in
      // it, so the field must show that before the next delegate is asked.
      field.setText(full);
      declined = !n->shouldChangeCharactersInRange(field, Range{start, a}, e);
    }
    if (!declined) {
      undo.resume();
      // The expansion's cursor position is not used for fields; only the text is set.
      setTextField(field, full, Range{start, a}, text::substring(full, Range{start, a}),
                   Range{start, text::utf16Length(e)}, e);
      undo.suspend();
      clearKeyLog();
      playSound();
    }
  }
  endTypedChange(range);
  // False even when the expansion was declined, because the field already holds the typed
  // characters and would otherwise get them twice.
  if (expansion) return false;
  return forwardedAnswer(true);
}

bool SXDelegateController::textFieldShouldBeginEditing(TextField& field) {
  initController();
  auto n = next(Msg::TextFieldShouldBeginEditing);
  return n ? n->textFieldShouldBeginEditing(field) : true;
}

bool SXDelegateController::textFieldShouldEndEditing(TextField& field) {
  auto n = next(Msg::TextFieldShouldEndEditing);
  return n ? n->textFieldShouldEndEditing(field) : true;
}

void SXDelegateController::textFieldDidBeginEditing(TextField& field) {
  if (auto n = next(Msg::TextFieldDidBeginEditing)) n->textFieldDidBeginEditing(field);
}

void SXDelegateController::textFieldDidEndEditing(TextField& field) {
  if (auto n = next(Msg::TextFieldDidEndEditing)) n->textFieldDidEndEditing(field);
}

bool SXDelegateController::textFieldShouldReturn(TextField& field) {
  // The next delegate is asked first, and its refusal leaves the typing run intact; an accepted
  // Return ends the run.
  if (auto n = next(Msg::TextFieldShouldReturn); n && !n->textFieldShouldReturn(field)) return false;
  clearKeyLog();
  return true;
}

bool SXDelegateController::textFieldShouldClear(TextField& field) {
  // Clearing removes the text the log describes, so the log goes too, unless the next delegate
  // refuses.
  if (auto n = next(Msg::TextFieldShouldClear); n && !n->textFieldShouldClear(field)) return false;
  clearKeyLog();
  return true;
}

// --- Scroll view

void SXDelegateController::scrollViewDidScroll(ScrollView& v) {
  // Scrolling does not touch the typing state, so these handlers only pass the call on.
  if (auto n = next(Msg::ScrollViewDidScroll)) n->scrollViewDidScroll(v);
}

void SXDelegateController::scrollViewWillBeginDragging(ScrollView& v) {
  if (auto n = next(Msg::ScrollViewWillBeginDragging)) n->scrollViewWillBeginDragging(v);
}

void SXDelegateController::scrollViewDidEndDragging(ScrollView& v, bool decelerate) {
  if (auto n = next(Msg::ScrollViewDidEndDragging)) n->scrollViewDidEndDragging(v, decelerate);
}

void SXDelegateController::scrollViewWillBeginDecelerating(ScrollView& v) {
  if (auto n = next(Msg::ScrollViewWillBeginDecelerating)) n->scrollViewWillBeginDecelerating(v);
}

void SXDelegateController::scrollViewDidEndDecelerating(ScrollView& v) {
  if (auto n = next(Msg::ScrollViewDidEndDecelerating)) n->scrollViewDidEndDecelerating(v);
}

void SXDelegateController::scrollViewDidEndScrollingAnimation(ScrollView& v) {
  if (auto n = next(Msg::ScrollViewDidEndScrollingAnimation)) n->scrollViewDidEndScrollingAnimation(v);
}

std::shared_ptr<platform::ui::View> SXDelegateController::viewForZoomingInScrollView(ScrollView& v) {
  auto n = next(Msg::ViewForZoomingInScrollView);
  // Null, meaning no view to zoom, is the answer when the next delegate does not supply one.
  return n ? n->viewForZoomingInScrollView(v) : nullptr;
}

void SXDelegateController::scrollViewDidZoom(ScrollView& v) {
  // respondsTo reports this message only while the next delegate handles it, unlike the others,
  // which it always claims.
  if (auto n = next(Msg::ScrollViewDidZoom)) n->scrollViewDidZoom(v);
}

void SXDelegateController::scrollViewDidEndZooming(ScrollView& v, platform::ui::View* zoomed, double scale) {
  if (auto n = next(Msg::ScrollViewDidEndZooming)) n->scrollViewDidEndZooming(v, zoomed, scale);
}

bool SXDelegateController::scrollViewShouldScrollToTop(ScrollView& v) {
  auto n = next(Msg::ScrollViewShouldScrollToTop);
  // Scrolling to the top is allowed unless the next delegate objects.
  return n ? n->scrollViewShouldScrollToTop(v) : true;
}

void SXDelegateController::scrollViewDidScrollToTop(ScrollView& v) {
  if (auto n = next(Msg::ScrollViewDidScrollToTop)) n->scrollViewDidScrollToTop(v);
}

}  // namespace veltrin
