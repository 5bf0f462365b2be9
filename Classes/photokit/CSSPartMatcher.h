#pragma once
// A remembered starting point of a selector match: the element that matched part `matchedPartIndex`, and
// the starting points found after it for the next part.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltrin {

class CSSSelectorMatcher;
class CSSSelectorPart;
class Element;

class CSSPartMatcher {
 public:
  // `parentMatcher` and `position` say where this matcher stands among its parent's next-part matchers.
  CSSPartMatcher(std::shared_ptr<Element> element, CSSSelectorMatcher* selectorMatcher,
                 CSSPartMatcher* parentMatcher = nullptr, std::size_t position = 0);

  // Whether `element` completes a match through this starting point, asked for part `partIndex`.
  bool matchNextElement(const std::shared_ptr<Element>& element, int partIndex);
  void addNextMatch(const std::shared_ptr<Element>& element, int partIndex);
  const CSSSelectorPart& matchedPart() const;
  std::string description() const;

  const std::shared_ptr<Element>& matchedElement() const { return matchedElement_; }
  void setMatchedElement(std::shared_ptr<Element> element) { matchedElement_ = std::move(element); }
  int matchedPartIndex() const { return matchedPartIndex_; }
  void setMatchedPartIndex(int index) { matchedPartIndex_ = index; }
  std::size_t countOfMatchersForNextPart() const { return matchersForNextPart_.size(); }

 private:
  bool verbHolds(const char* verb, const Element& element) const;
  bool askMatchersForNextPart(const std::shared_ptr<Element>& element, int partIndex);
  void noteHasNextMatchers(std::size_t position);

  CSSSelectorMatcher* selectorMatcher_;
  std::shared_ptr<Element> matchedElement_;
  int matchedPartIndex_ = 0;
  std::vector<std::unique_ptr<CSSPartMatcher>> matchersForNextPart_;

  CSSPartMatcher* parentMatcher_;
  std::size_t positionInParent_;
  std::unordered_map<const Element*, std::size_t> positionOfElement_;
  std::vector<std::size_t> enclosingStack_;       // next-part matchers whose element may enclose what comes next
  std::vector<std::size_t> withNextMatchers_;     // sorted positions of next-part matchers that have their own
};

}  // namespace veltrin
