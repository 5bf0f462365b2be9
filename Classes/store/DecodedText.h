#pragma once
// A text member of a decoded reply as a model object keeps it: missing (the member was absent), the
// decoded JSON null, or a text. Callers that only show text read text(), which is "" for the first two.
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Value.h"

namespace veltrin {

class DecodedText {
 public:
  enum class Kind { Missing, Null, Text };

  DecodedText() = default;
  DecodedText(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  DecodedText(const char* text) : kind_(Kind::Text), text_(text) {}
  DecodedText(std::string_view text) : kind_(Kind::Text), text_(text) {}

  static DecodedText null() {
    DecodedText result;
    result.kind_ = Kind::Null;
    return result;
  }
  // A member as decoded: nullptr is missing, JSON null stays null, anything else is its text form.
  static DecodedText fromMember(const platform::foundation::Value* member);
  // The member `key` of a dictionary value.
  static DecodedText fromMember(const platform::foundation::Value& dictionary, std::string_view key);

  Kind kind() const { return kind_; }
  bool isMissing() const { return kind_ == Kind::Missing; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool hasText() const { return kind_ == Kind::Text; }
  const std::string& text() const { return text_; }

  bool operator==(const DecodedText&) const = default;

 private:
  Kind kind_ = Kind::Missing;
  std::string text_;
};

}  // namespace veltrin
