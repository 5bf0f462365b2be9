/*
 * Splits a selector text into parts and the verbs between them, which the matchers then read by
 * index. The constructor alternates between reading a part and reading the verb after it, and a
 * single invalid part makes the whole selector invalid.
 */
#include "CSSSelector.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace veltrin {

// The matchers compare verbs by address, so verbs_ must hold these very pointers and not equal
// text.
const char* const CSSVerbNone = "";
const char* const CSSVerbDescendant = " ";
const char* const CSSVerbChild = " > ";
const char* const CSSVerbAdjacent = " + ";

CSSSelector::CSSSelector(std::string_view selectorText) {
  std::u16string source = platform::foundation::text::toUtf16(selectorText);
  ScanBuffer buffer(&source, 0, static_cast<std::int32_t>(source.size()));
  std::int32_t p = 0;
  for (;;) {
    if (skipWhitespace(buffer, p) == 0) break;
    parts_.push_back(std::make_unique<CSSSelectorPart>(&p, buffer));
    if (!parts_.back()->isValid()) valid_ = false;
    char16_t u = skipWhitespace(buffer, p);
    if (u == 0) break;
    if (u == '+') {
      verbs_.push_back(CSSVerbAdjacent);
      ++p;
    } else if (u == '>') {
      verbs_.push_back(CSSVerbChild);
      ++p;
    } else {
      // Any other unit already begins the next part, so the position stays where it is.
      verbs_.push_back(CSSVerbDescendant);
    }
  }
  if (parts_.empty()) valid_ = false;
  if (!valid_) {
    platform::foundation::log("CSS selector outside the grammar, it matches nothing: '" + std::string(selectorText) + "'");
  }
}

const char* CSSSelector::verbAtIndex(int i) const {
  // Verbs are stored one place lower than the part they lead to: in "a > b", index 1 reads
  // verbs_[0], which is " > ".
  if (i < 1 || static_cast<std::size_t>(i - 1) >= verbs_.size()) return CSSVerbNone;
  return verbs_[static_cast<std::size_t>(i - 1)];
}

const char* CSSSelector::verbAfterIndex(int i) const { return i < countOfParts() - 1 ? verbAtIndex(i + 1) : CSSVerbNone; }

std::string CSSSelector::description() const {
  std::string text;
  for (std::size_t k = 0; k < parts_.size(); ++k) {
    text += parts_[k]->description();
    if (k < verbs_.size()) text += verbs_[k];
  }
  return text;
}

}  // namespace veltrin
