#pragma once
// Stands between an editable view and its real delegate: every message goes on to the real delegate, but
// typed text is watched, and when the run of typed characters ends with a snippet's abbreviation the
// abbreviation is replaced by the snippet's expanded text.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SXNextDelegate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class TextField;
class TextView;
class WebView;
}  // namespace platform::ui

namespace veltrin {

class SXSnippet;

class SXDelegateController : public SXNextDelegate, public std::enable_shared_from_this<SXDelegateController> {
 public:
  using Range = platform::foundation::Range;
  using TextView = platform::ui::TextView;
  using TextField = platform::ui::TextField;
  using WebView = platform::ui::WebView;
  using ScrollView = platform::ui::ScrollView;

  // Nested includes stop this deep, and once an expansion has produced this much text.
  static constexpr std::size_t kMaximumIncludeDepth = 32;
  static constexpr std::size_t kMaximumExpansionBytes = 1 << 20;
  // Replacements this long are pastes, not typing.
  static constexpr std::size_t kPasteLength = 20;

  SXDelegateController();
  ~SXDelegateController() override;

  // --- Set-up and state
  void initController();
  void clearKeyLog();
  void resetKeyLog();
  const std::optional<std::u16string>& keyLog() const { return keyLog_; }
  void setKeyLog(std::optional<std::u16string> log) { keyLog_ = std::move(log); }
  Range lastRange() const { return lastRange_; }
  void setLastRange(Range range) { lastRange_ = range; }
  bool provideUndoSupport() const { return provideUndoSupport_; }
  void setProvideUndoSupport(bool provide) { provideUndoSupport_ = provide; }
  SXNextDelegate* nextDelegate() const { return nextDelegate_.lock().get(); }
  void setNextDelegate(std::weak_ptr<SXNextDelegate> next) { nextDelegate_ = std::move(next); }
  const std::vector<std::shared_ptr<SXSnippet>>& linkChain() const { return linkChain_; }
  std::uint32_t snippetCount() const { return snippetCount_; }
  std::uint32_t charactersSaved() const { return charactersSaved_; }
  // Statistics the host may supply; nothing is recorded without them.
  void setLastUsed(std::shared_ptr<platform::foundation::Dictionary> lastUsed) { lastUsed_ = std::move(lastUsed); }
  void setUseCount(std::shared_ptr<platform::foundation::Dictionary> useCount) { useCount_ = std::move(useCount); }
  platform::foundation::Dictionary& settings();
  const platform::foundation::Value* valueForSetting(std::string_view key);
  bool boolForSetting(std::string_view key);
  static bool snippetsAreShared();
  static bool isSnippetAppInstalled();

  // --- Expansion
  // The expansion of the snippet the typed text ends with; none when there is none.
  std::optional<std::string> handleAbbreviation(std::u16string_view typed, std::shared_ptr<SXSnippet>* snippet,
                                                std::size_t* cursorPosition);
  std::optional<std::string> pasteSnippet(const std::shared_ptr<SXSnippet>& snippet, const std::string& abbreviation,
                                          int abbreviationMode, int replacementMode, const void* event,
                                          std::size_t* cursorPosition);
  void updateStats(const SXSnippet& snippet);
  // Expands the macros of `text` in place; `cursor` (when given) gets the cursor mark's UTF-16 index.
  void formatPlainText(std::string& text, std::optional<platform::foundation::Data>* formattedText,
                       std::size_t* cursor, const std::shared_ptr<SXSnippet>& snippet, const std::string& abbreviation,
                       int abbreviationMode);
  void teReplace(std::u16string& text, platform::foundation::Date baseDate, int caseConversionMode);
  void setTextView(TextView& view, std::string fullText, Range oldRange, const std::string& oldText, Range newRange,
                   const std::string& newText);
  void setTextField(TextField& field, std::string fullText, Range oldRange, const std::string& oldText, Range newRange,
                    const std::string& newText);

  // Whether the controller or its next delegate implements `message`.
  bool respondsTo(SXDelegateMessage message) const override;

  // --- Text view
  bool shouldChangeTextInRange(TextView& view, Range range, const std::string& replacement) override;
  void textViewDidChangeSelection(TextView& view) override;
  bool textViewShouldBeginEditing(TextView& view) override;
  bool textViewShouldEndEditing(TextView& view) override;
  void textViewDidBeginEditing(TextView& view) override;
  void textViewDidEndEditing(TextView& view) override;
  void textViewDidChange(TextView& view) override;

  // --- Text field
  bool shouldChangeCharactersInRange(TextField& field, Range range, const std::string& replacement) override;
  bool textFieldShouldBeginEditing(TextField& field) override;
  bool textFieldShouldEndEditing(TextField& field) override;
  void textFieldDidBeginEditing(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  bool textFieldShouldReturn(TextField& field) override;
  bool textFieldShouldClear(TextField& field) override;

  // --- Scroll view
  void scrollViewDidScroll(ScrollView& view) override;
  void scrollViewWillBeginDragging(ScrollView& view) override;
  void scrollViewDidEndDragging(ScrollView& view, bool decelerate) override;
  void scrollViewWillBeginDecelerating(ScrollView& view) override;
  void scrollViewDidEndDecelerating(ScrollView& view) override;
  void scrollViewDidEndScrollingAnimation(ScrollView& view) override;
  std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(ScrollView& view) override;
  void scrollViewDidZoom(ScrollView& view) override;
  void scrollViewDidEndZooming(ScrollView& view, platform::ui::View* zoomed, double scale) override;
  bool scrollViewShouldScrollToTop(ScrollView& view) override;
  void scrollViewDidScrollToTop(ScrollView& view) override;

  // --- Web view (the page bridge)
  static const std::string& injectedScript();
  void webViewDidFinishLoad(WebView& view) override;
  bool webViewShouldStartLoadWithRequest(WebView& view, const platform::net::URLRequest& request,
                                         int navigationType, bool byPerson) override;
  void webViewDidStartLoad(WebView& view) override;
  void webViewDidFailLoadWithError(WebView& view, const platform::foundation::Error& error) override;

 private:
  struct TypedExpansion {
    std::shared_ptr<SXSnippet> snippet;
    std::string text;
    std::size_t replacedLength;  // the abbreviation, and the blank that completed it
    std::size_t cursorFromEnd;
  };
  std::shared_ptr<SXNextDelegate> next(SXDelegateMessage message) const;
  // Logs typed text ending at `typedEnd`; answers the expansion when the run now ends with an abbreviation.
  std::optional<TypedExpansion> expansionForTyping(const std::u16string& typed, std::size_t typedEnd);
  // The end of every change that was looked at: a deletion of the last typed character keeps the run.
  void endTypedChange(Range range);
  bool expandImmediately();
  bool playsSound();
  void playSound();
  bool handleBridgeRequest(WebView& view, const std::string& path);
  static bool isOwnPage(const WebView& view);

  bool loaded_ = false;
  std::optional<std::u16string> keyLog_;
  Range lastRange_{platform::foundation::NotFound, 0};
  std::vector<std::shared_ptr<SXSnippet>> linkChain_;
  bool hasLinkChain_ = false;  // made by the first initController, which also loads the store
  std::uint32_t snippetCount_ = 0;
  std::uint32_t charactersSaved_ = 0;
  std::shared_ptr<platform::foundation::Dictionary> lastUsed_;
  std::shared_ptr<platform::foundation::Dictionary> useCount_;
  std::weak_ptr<SXNextDelegate> nextDelegate_;
  bool provideUndoSupport_ = true;
  // Where an accepted edit leaves the caret: the view's own selection notice for it is not a move.
  std::optional<std::size_t> caretAfterEdit_;
  std::size_t expansionBytes_ = 0;
};

}  // namespace veltrin
