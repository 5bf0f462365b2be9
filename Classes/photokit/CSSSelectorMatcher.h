#pragma once
// Matches a stream of elements against a selector, one element at a time, keeping every partial match found
// so far. Which elements can match depends on the order they are offered in.
#include <cstdint>
#include <memory>
#include <vector>

#include "CSSPartMatcher.h"
#include "CSSSelector.h"

namespace veltrin {

class Element;

class CSSSelectorMatcher {
 public:
  explicit CSSSelectorMatcher(std::shared_ptr<CSSSelector> selector);
  ~CSSSelectorMatcher();

  // Whether the element completes a match; a completing element is added to `matches`.
  bool matchElement(const std::shared_ptr<Element>& element);
  std::shared_ptr<Element> firstMatch() const { return matches_.empty() ? nullptr : matches_.front(); }

  const std::shared_ptr<CSSSelector>& selector() const { return selector_; }
  void setSelector(std::shared_ptr<CSSSelector> selector) { selector_ = std::move(selector); }
  const std::vector<std::shared_ptr<Element>>& matches() const { return matches_; }
  void setMatches(std::vector<std::shared_ptr<Element>> matches) { matches_ = std::move(matches); }

  // For the part matchers: whether part i matches the element being offered (computed once per element),
  // and whether elements have so far come in document order of one tree, which lets the matchers find the
  // starting points that enclose an element without asking every one.
  bool partMatchesOfferedElement(Element& element, int partIndex);
  bool offeredInDocumentOrder() const { return inDocumentOrder_; }
  // Records that the element being offered matched part i through some starting point; true the first time
  // for this element. One starting point per element and part is enough, since what a later element asks
  // of it depends on the element alone.
  bool noteOfferedElementMatchedPart(int partIndex);
  bool offeredElementMatchedPart(int partIndex) const { return matchedParts_[static_cast<std::size_t>(partIndex)] != 0; }

 private:
  std::shared_ptr<CSSSelector> selector_;
  std::unique_ptr<CSSPartMatcher> rootMatch_;
  std::vector<std::shared_ptr<Element>> matches_;
  std::vector<signed char> partMatches_;
  std::vector<char> matchedParts_;
  bool inDocumentOrder_ = true;
  std::uint64_t treeIdentifier_ = 0;
  std::uint64_t lastOrder_ = 0;
};

}  // namespace veltrin
