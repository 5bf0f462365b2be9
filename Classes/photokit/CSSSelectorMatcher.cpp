/*
 * Offers each element to a tree of partial matches and collects those that complete the selector.
 * matchElement resets the per-element records, then hands the element to the root matcher, which
 * calls back into the other two methods as it descends.
 */
#include "CSSSelectorMatcher.h"

#include "Element.h"

namespace veltrin {

CSSSelectorMatcher::CSSSelectorMatcher(std::shared_ptr<CSSSelector> selector)
    : selector_(std::move(selector)), rootMatch_(std::make_unique<CSSPartMatcher>(nullptr, this)) {
  matches_.reserve(1);
}

CSSSelectorMatcher::~CSSSelectorMatcher() = default;

bool CSSSelectorMatcher::matchElement(const std::shared_ptr<Element>& element) {
  // Rejected elements return before the order tracking, so they don't disturb it.
  if (!element || element->isCloseTag() || !selector_ || !selector_->isValid()) return false;
  if (inDocumentOrder_) {
    bool ordered = element->documentOrder() != 0 &&
                   (treeIdentifier_ == 0 ? true : element->treeIdentifier() == treeIdentifier_) &&
                   element->documentOrder() > lastOrder_;
    if (ordered) {
      treeIdentifier_ = element->treeIdentifier();
      lastOrder_ = element->documentOrder();
    } else {
      // This is permanent: after one element out of order, the part matchers no longer rely on
      // enclosing or neighbouring starting points.
      inDocumentOrder_ = false;
    }
  }
  // Both records describe the current element only; -1 means the part has not been tested yet.
  partMatches_.assign(static_cast<std::size_t>(selector_->countOfParts()), -1);
  matchedParts_.assign(static_cast<std::size_t>(selector_->countOfParts()), 0);
  bool complete = rootMatch_->matchNextElement(element, 0);
  if (complete) matches_.push_back(element);
  return complete;
}

bool CSSSelectorMatcher::partMatchesOfferedElement(Element& element, int partIndex) {
  auto& known = partMatches_[static_cast<std::size_t>(partIndex)];
  if (known < 0) known = selector_->partAtIndex(partIndex).matchesElement(element) ? 1 : 0;
  return known == 1;
}

bool CSSSelectorMatcher::noteOfferedElementMatchedPart(int partIndex) {
  char& matched = matchedParts_[static_cast<std::size_t>(partIndex)];
  if (matched) return false;
  matched = 1;
  return true;
}

}  // namespace veltrin
