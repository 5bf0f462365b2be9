#include "CSSPartMatcher.h"

#include <algorithm>

#include "CSSSelectorMatcher.h"
#include "Element.h"
#include "MarkupWorkMeter.h"
#include "platform/foundation/Text.h"

namespace veltrin {

CSSPartMatcher::CSSPartMatcher(std::shared_ptr<Element> element, CSSSelectorMatcher* selectorMatcher,
                               CSSPartMatcher* parentMatcher, std::size_t position)
    : selectorMatcher_(selectorMatcher),
      matchedElement_(std::move(element)),
      parentMatcher_(parentMatcher),
      positionInParent_(position) {}

bool CSSPartMatcher::verbHolds(const char* verb, const Element& element) const {
  if (verb == CSSVerbNone) return true;
  if (!matchedElement_) return false;
  if (verb == CSSVerbDescendant) return element.hasAncestorFast(*matchedElement_);
  if (verb == CSSVerbChild) return element.parent().get() == matchedElement_.get();
  if (verb == CSSVerbAdjacent) return matchedElement_->nextSybling().get() == &element;
  return false;
}

bool CSSPartMatcher::matchNextElement(const std::shared_ptr<Element>& element, int partIndex) {
  MarkupWorkMeter::step();
  const CSSSelector& selector = *selectorMatcher_->selector();
  if (partIndex >= selector.countOfParts()) return false;
  bool partMatched = selectorMatcher_->partMatchesOfferedElement(*element, partIndex) &&
                     verbHolds(selector.verbAtIndex(partIndex), *element);
  bool complete = partMatched && partIndex == selector.countOfParts() - 1;
  if (!complete && !matchersForNextPart_.empty()) complete = askMatchersForNextPart(element, partIndex + 1);
  if (!complete && partMatched) addNextMatch(element, partIndex);
  return complete;
}

bool CSSPartMatcher::askMatchersForNextPart(const std::shared_ptr<Element>& element, int partIndex) {
  if (!selectorMatcher_->offeredInDocumentOrder()) {
    for (auto& matcher : matchersForNextPart_) {
      if (matcher->matchNextElement(element, partIndex)) return true;
    }
    return false;
  }
  for (std::size_t position : positionsToAsk(*element, partIndex)) {
    if (matchersForNextPart_[position]->matchNextElement(element, partIndex)) return true;
  }
  return false;
}

std::vector<std::size_t> CSSPartMatcher::positionsToAsk(const Element& element, int partIndex) {
  std::vector<std::size_t> candidates;
  const CSSSelector& selector = *selectorMatcher_->selector();
  if (partIndex < selector.countOfParts() &&
      selectorMatcher_->partMatchesOfferedElement(const_cast<Element&>(element), partIndex)) {
    const char* verb = selector.verbAtIndex(partIndex);
    auto lookUp = [&](const Element* related) {
      if (!related) return;
      auto found = positionOfElement_.find(related);
      if (found != positionOfElement_.end()) candidates.push_back(found->second);
    };
    if (verb == CSSVerbDescendant) {
      // Elements come in document order: starting points that ended before this element end before every
      // later one too, and those left enclose one another.
      while (!enclosingStack_.empty() &&
             !element.hasAncestorFast(*matchersForNextPart_[enclosingStack_.back()]->matchedElement_)) {
        enclosingStack_.pop_back();
      }
      candidates = enclosingStack_;
    } else if (verb == CSSVerbChild) {
      lookUp(element.parent().get());
    } else if (verb == CSSVerbAdjacent) {
      lookUp(element.previousSybling().get());
    } else {
      for (std::size_t i = 0; i < matchersForNextPart_.size(); ++i) candidates.push_back(i);
    }
  }
  if (withNextMatchers_.empty()) return candidates;
  std::vector<std::size_t> merged;
  merged.reserve(candidates.size() + withNextMatchers_.size());
  std::merge(candidates.begin(), candidates.end(), withNextMatchers_.begin(), withNextMatchers_.end(),
             std::back_inserter(merged));
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  return merged;
}

void CSSPartMatcher::addNextMatch(const std::shared_ptr<Element>& element, int partIndex) {
  std::size_t position = matchersForNextPart_.size();
  if (matchersForNextPart_.empty()) {
    matchersForNextPart_.reserve(4);
    if (parentMatcher_) parentMatcher_->noteHasNextMatchers(positionInParent_);
  }
  auto matcher = std::make_unique<CSSPartMatcher>(element, selectorMatcher_, this, position);
  matcher->setMatchedPartIndex(partIndex);
  matchersForNextPart_.push_back(std::move(matcher));
  positionOfElement_.emplace(element.get(), position);
  while (!enclosingStack_.empty() &&
         !element->hasAncestorFast(*matchersForNextPart_[enclosingStack_.back()]->matchedElement_)) {
    enclosingStack_.pop_back();
  }
  enclosingStack_.push_back(position);
}

void CSSPartMatcher::noteHasNextMatchers(std::size_t position) {
  withNextMatchers_.insert(std::lower_bound(withNextMatchers_.begin(), withNextMatchers_.end(), position), position);
}

const CSSSelectorPart& CSSPartMatcher::matchedPart() const {
  return selectorMatcher_->selector()->partAtIndex(matchedPartIndex_);
}

std::string CSSPartMatcher::description() const {
  return platform::foundation::text::format("%s matched %s -- %i matchersForNextPart", matchedPart().description().c_str(),
                                            matchedElement_ ? matchedElement_->description().c_str() : "",
                                            static_cast<int>(matchersForNextPart_.size()));
}

}  // namespace veltrin
