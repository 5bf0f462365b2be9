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
  const bool lastPart = partIndex == selector.countOfParts() - 1;
  bool complete = partMatched && lastPart;
  if (!complete && !matchersForNextPart_.empty()) complete = askMatchersForNextPart(element, partIndex + 1);
  // A starting point whether or not it also completed a match: a later element may need it (in "* + b",
  // the second of two adjacent b elements follows the first, which matched both parts).
  if (partMatched && selectorMatcher_->noteOfferedElementMatchedPart(partIndex) && !lastPart) {
    addNextMatch(element, partIndex);
  }
  return complete;
}

// Matchers with starting points of their own are always asked: their chains may go on through the element.
// Of the others, asking one whose verb holds is enough: asking more would find the same part matched again
// and record nothing new.
bool CSSPartMatcher::askMatchersForNextPart(const std::shared_ptr<Element>& element, int partIndex) {
  bool complete = false;
  auto ask = [&](std::size_t position) {
    complete = matchersForNextPart_[position]->matchNextElement(element, partIndex) || complete;
  };
  auto answered = [&](std::size_t position) {
    return matchersForNextPart_[position]->matchersForNextPart_.empty() &&
           selectorMatcher_->offeredElementMatchedPart(partIndex);
  };
  if (!selectorMatcher_->offeredInDocumentOrder()) {
    for (std::size_t position = 0; position < matchersForNextPart_.size(); ++position) {
      if (!answered(position)) ask(position);
    }
    return complete;
  }
  // Asking may give these matchers their first starting points, which changes the list: walk a copy.
  const std::vector<std::size_t> withNext = withNextMatchers_;
  for (std::size_t position : withNext) ask(position);
  const CSSSelector& selector = *selectorMatcher_->selector();
  if (partIndex >= selector.countOfParts() || selectorMatcher_->offeredElementMatchedPart(partIndex) ||
      !selectorMatcher_->partMatchesOfferedElement(*element, partIndex)) {
    return complete;
  }
  const char* verb = selector.verbAtIndex(partIndex);
  auto askRelated = [&](const Element* related) {
    if (!related) return;
    auto found = positionOfElement_.find(related);
    if (found != positionOfElement_.end() && !answered(found->second)) ask(found->second);
  };
  if (verb == CSSVerbDescendant) {
    // Elements come in document order: starting points that ended before this element end before every
    // later one too, and those left enclose one another and this element.
    while (!enclosingStack_.empty() &&
           !element->hasAncestorFast(*matchersForNextPart_[enclosingStack_.back()]->matchedElement_)) {
      enclosingStack_.pop_back();
    }
    if (!enclosingStack_.empty() && !answered(enclosingStack_.front())) ask(enclosingStack_.front());
  } else if (verb == CSSVerbChild) {
    askRelated(element->parent().get());
  } else if (verb == CSSVerbAdjacent) {
    askRelated(element->previousSybling().get());
  } else {
    for (std::size_t position = 0; position < matchersForNextPart_.size(); ++position) {
      if (!answered(position)) ask(position);
    }
  }
  return complete;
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
