#pragma once
// Turns the chunk stream of an HTML or XML text into a tree of elements under a document root: closes
// elements left open, takes its text in pieces as it arrives, and calls back for every element that
// matches a registered selector, as that element closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Chunk.h"
#include "DocumentRoot.h"
#include "ScanBuffer.h"

namespace veltrin {

class CSSSelectorMatcher;

// A callback of the delegate: called with an element that matched; what it returns becomes the element's
// domain object (nothing changes when it returns nullptr).
using ElementCallback = std::function<std::shared_ptr<void>(const std::shared_ptr<Element>& element)>;

class MarkupParser {
 public:
  static constexpr std::int32_t kModeHTML = 0;
  static constexpr std::int32_t kModeXML = 1;

  MarkupParser();
  virtual ~MarkupParser();
  MarkupParser(const MarkupParser&) = delete;
  MarkupParser& operator=(const MarkupParser&) = delete;

  std::shared_ptr<DocumentRoot> parseHTML(const MarkupText& text);
  std::shared_ptr<DocumentRoot> parseXML(const MarkupText& text);
  std::shared_ptr<DocumentRoot> beginParsing();
  void continueParsingString(std::u16string_view more);
  void finishParsing();
  const MarkupText& source() const;

  // Registers a callback for the elements matching the selector text. Callbacks run only while the delegate
  // (the object they belong to) is alive.
  void performSelector(ElementCallback callback, std::string_view selectorText);

  void prepareParseWithString(MarkupText text);
  void parseMoreWithPartial(bool partial);
  bool buildElementTreeWithChunk(Chunk& chunk, void* context);
  // The top of the tag stack; nullptr before a parse is prepared.
  std::shared_ptr<Element> parentElement() const { return tagStack_.empty() ? nullptr : tagStack_.back(); }
  void openElement(const std::shared_ptr<Element>& element);
  // Closes what `tag` closes: a closing tag chunk, an element (itself), or, for nullptr, the top element.
  void closeElementWithTag(const TagChunk* tag);
  void closeAllTags();
  bool shouldBeEmptyElement(Element& element) const;
  void matchElement(const std::shared_ptr<Element>& element);

  virtual void info(const std::string& text, int index);
  virtual void warning(std::int32_t code, const std::string& text, const Chunk& chunk);
  std::string description() const;

  const std::shared_ptr<DocumentRoot>& root() const { return root_; }
  void setRoot(std::shared_ptr<DocumentRoot> root) { root_ = std::move(root); }
  Element* lastOpened() const { return lastOpened_; }
  void setLastOpened(Element* element) { lastOpened_ = element; }
  Element* lastClosedBeforeOpen() const { return lastClosedBeforeOpen_; }
  void setLastClosedBeforeOpen(Element* element) { lastClosedBeforeOpen_ = element; }
  // The range of the last chunk received; only its range is kept once the scan that delivered it ends.
  const std::optional<MarkupRange>& lastChunk() const { return lastChunk_; }
  void setLastChunk(std::optional<MarkupRange> range) { lastChunk_ = range; }
  const std::weak_ptr<void>& delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
  std::int32_t mode() const { return mode_; }
  void setMode(std::int32_t mode) { mode_ = mode; }
  const std::vector<std::shared_ptr<Element>>& tagStack() const { return tagStack_; }

 private:
  std::shared_ptr<DocumentRoot> parseWhole(const MarkupText& text, std::int32_t mode);
  void pushOpen(const std::shared_ptr<Element>& element);
  void popOpen();

  std::vector<std::shared_ptr<Element>> tagStack_;
  std::shared_ptr<DocumentRoot> root_;
  Element* lastOpened_ = nullptr;
  Element* lastClosedBeforeOpen_ = nullptr;
  std::optional<MarkupRange> lastChunk_;
  std::vector<ElementCallback> callbackMethods_;
  std::vector<std::unique_ptr<CSSSelectorMatcher>> callbackMatchers_;
  std::weak_ptr<void> delegate_;
  std::int32_t mode_ = kModeHTML;

  // Open elements per lower-cased name: a closing tag that closes nothing is known without a stack walk.
  std::unordered_map<std::u16string, std::int32_t> openNameCounts_;
  std::vector<std::u16string> openFoldedNames_;
  std::uint64_t treeIdentifier_ = 0;
  std::uint64_t lastOrder_ = 0;
};

}  // namespace veltrin
