/*
 * Turns a member of a decoded reply into a text with its kind; the overload with a key looks the
 * member up first.
 */
#include "Classes/store/DecodedText.h"

namespace veltrin {

using platform::foundation::Value;

DecodedText DecodedText::fromMember(const Value* member) {
  if (member == nullptr) return {};
  if (member->isNull()) return null();
  if (const auto* text = member->asString()) return DecodedText(text->str());
  return DecodedText(member->stringValue());
}

DecodedText DecodedText::fromMember(const Value& dictionary, std::string_view key) {
  const auto* members = dictionary.asDictionary();
  // A value that is no dictionary gives a missing text.
  return fromMember(members ? members->get(key) : nullptr);
}

}  // namespace veltrin
