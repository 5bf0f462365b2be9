#pragma once
// A selector text parsed into simple selectors joined by combinators ("verbs"): descendant " ", child
// " > ", adjacent sibling " + ". Text outside the grammar gives a selector that matches nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CSSSelectorPart.h"

namespace veltrin {

extern const char* const CSSVerbNone;
extern const char* const CSSVerbDescendant;
extern const char* const CSSVerbChild;
extern const char* const CSSVerbAdjacent;

class CSSSelector {
 public:
  explicit CSSSelector(std::string_view text);

  int countOfParts() const { return static_cast<int>(parts_.size()); }
  const CSSSelectorPart& partAtIndex(int i) const { return *parts_[static_cast<std::size_t>(i)]; }
  // The verb between parts i - 1 and i ("" for part 0).
  const char* verbAtIndex(int i) const;
  const char* verbAfterIndex(int i) const;
  std::string description() const;
  // False for text outside the grammar (and for a selector without any part): it matches nothing.
  bool isValid() const { return valid_; }

 private:
  std::vector<std::unique_ptr<CSSSelectorPart>> parts_;
  std::vector<const char*> verbs_;  // verbs_[k] stands between parts k and k + 1
  bool valid_ = true;
};

}  // namespace veltrin
