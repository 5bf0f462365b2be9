#pragma once
// One simple selector: a tag, an identifier, class names and one attribute test, each optional.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScanBuffer.h"

namespace veltrin {

class Element;

class CSSSelectorPart {
 public:
  CSSSelectorPart() = default;
  // Reads one part from *index of the buffer's window and stores back the position after it.
  CSSSelectorPart(std::int32_t* index, ScanBuffer& buffer);
  CSSSelectorPart(std::int32_t* index, const std::u16string& text);

  bool matchesElement(Element& element) const;
  std::string description() const;
  // False when the text was outside the selector grammar; such a part matches nothing.
  bool isValid() const { return valid_; }

  const std::optional<std::string>& identifier() const { return identifier_; }
  void setIdentifier(std::optional<std::string> value) { identifier_ = std::move(value); }
  const std::optional<std::string>& tag() const { return tag_; }
  void setTag(std::optional<std::string> value);
  const std::vector<std::string>& classNames() const { return classNames_; }
  void setClassNames(std::vector<std::string> value) { classNames_ = std::move(value); }
  const std::optional<std::string>& attrName() const { return attrName_; }
  void setAttrName(std::optional<std::string> value) { attrName_ = std::move(value); }
  const std::optional<std::string>& attrValue() const { return attrValue_; }
  void setAttrValue(std::optional<std::string> value) { attrValue_ = std::move(value); }

 private:
  void parse(std::int32_t& position, ScanBuffer& buffer);

  std::optional<std::string> identifier_;
  std::optional<std::string> tag_;
  std::u16string tagUnits_;
  std::vector<std::string> classNames_;
  std::optional<std::string> attrName_;
  std::optional<std::string> attrValue_;
  bool valid_ = true;
};

}  // namespace veltrin
