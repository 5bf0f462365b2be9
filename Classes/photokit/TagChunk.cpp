/*
 * Answers questions about a tag from two places: its kept name, compared under the tag's own
 * options, and the shared source text, read at positions worked out from the tag's range. Name
 * tests go through namesEqual. The slash tests go through sourceUnit, which gives 0 for an absent
 * text or an index outside it, so such a test is simply false.
 */
#include "TagChunk.h"

#include "platform/foundation/Text.h"

namespace veltrin {

namespace {
char16_t foldAscii(char16_t u) { return u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + 32) : u; }
}  // namespace

bool TagChunk::namesEqual(std::u16string_view a, std::u16string_view b, unsigned options) {
  if (a.size() != b.size()) return false;
  if (options & kCaseInsensitive) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
  }
  return a == b;
}

std::string TagChunk::tagNameText() const { return platform::foundation::text::fromUtf16(tagName_); }

char16_t TagChunk::sourceUnit(std::int64_t index) const {
  const auto& text = source();
  if (!text || index < 0 || index >= static_cast<std::int64_t>(text->size())) return 0;
  return (*text)[static_cast<std::size_t>(index)];
}

// For "<br/>" at location 0 the end is 5 and the unit read is 3, the '/'. The widening to 64 bits
// keeps the subtraction from overflowing.
bool TagChunk::isEmptyTag() const { return sourceUnit(static_cast<std::int64_t>(range().end()) - 2) == '/'; }

bool TagChunk::isCloseTag() const { return sourceUnit(static_cast<std::int64_t>(range().location) + 1) == '/'; }

bool TagChunk::tagNameEquals(std::u16string_view name) const { return namesEqual(tagName_, name, compareOptions_); }

bool TagChunk::tagNameEquals(std::string_view asciiName) const {
  if (asciiName.size() != tagName_.size()) return false;
  std::u16string name(asciiName.begin(), asciiName.end());
  return namesEqual(tagName_, name, compareOptions_);
}

// For "/p" the part compared is "p", under this tag's options and not the other's. The empty check
// must come first, because substr(1) on an empty view throws.
bool TagChunk::closesTag(const TagChunk& other) const {
  if (tagName_.empty()) return false;
  return namesEqual(std::u16string_view(tagName_).substr(1), other.tagName(), compareOptions_);
}

bool TagChunk::emitsNewLineInContents() const { return tagNameEquals(std::string_view("p")) || tagNameEquals(std::string_view("br")); }

}  // namespace veltrin
