#pragma once
// A tag: its name as written after '<' (a closing tag's name keeps its '/') and how names compare.
#include <string>
#include <string_view>

#include "Chunk.h"

namespace veltrin {

class TagChunk : public Chunk {
 public:
  static constexpr unsigned kCaseInsensitive = 1;
  static constexpr unsigned kLiteral = 2;

  TagChunk(MarkupText source, MarkupRange range, std::u16string tagName)
      : Chunk(std::move(source), range), tagName_(std::move(tagName)) {}

  const std::u16string& tagName() const { return tagName_; }
  void setTagName(std::u16string name) { tagName_ = std::move(name); }
  std::string tagNameText() const;
  unsigned compareOptions() const { return compareOptions_; }
  void setCompareOptions(unsigned options) { compareOptions_ = options; }
  bool caseSensative() const { return compareOptions_ == kLiteral; }
  void setCaseSensative(bool caseSensitive) { compareOptions_ = caseSensitive ? kLiteral : kCaseInsensitive; }

  MarkupRange interiorRange() const override { return insetRange(1, 2); }
  const char* kind() const override { return ChunkKindTag; }
  const char* instanceHumanName() const override { return humanName(); }
  static const char* humanName() { return "tag"; }

  // '/' two units before the end of the range, as in "<br/>".
  virtual bool isEmptyTag() const;
  // '/' right after the '<'.
  virtual bool isCloseTag() const;
  bool tagNameEquals(std::u16string_view name) const;
  bool tagNameEquals(std::string_view asciiName) const;
  // Whether this closing tag's name less its first unit names the other tag.
  virtual bool closesTag(const TagChunk& other) const;
  bool emitsNewLineInContents() const;

  // Name comparison under the given options (names are ASCII: only ASCII letters fold).
  static bool namesEqual(std::u16string_view a, std::u16string_view b, unsigned options);

 private:
  char16_t sourceUnit(std::int64_t index) const;

  std::u16string tagName_;
  unsigned compareOptions_ = kCaseInsensitive;
};

}  // namespace veltrin
