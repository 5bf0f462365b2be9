/*
 * Parses one simple selector and tests elements against it. parse() reads tests up to the next
 * whitespace or the end of the text, and matchesElement() requires all of them to hold. Text
 * outside the grammar clears valid_, after which the part matches nothing.
 */
#include "CSSSelectorPart.h"

#include "Element.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {
// A selector name: the units of a tag name, without the leading '/' a closing tag may carry.
std::int32_t selectorNameLength(ScanBuffer& buffer, std::int32_t first) {
  // A length of 0 is how parse() learns that no name stands here, and it then marks the part
  // invalid.
  if (buffer.unitAt(first) == '/') return 0;
  return tagNameLength(buffer, first);
}
}  // namespace

CSSSelectorPart::CSSSelectorPart(std::int32_t* index, ScanBuffer& buffer) { parse(*index, buffer); }

CSSSelectorPart::CSSSelectorPart(std::int32_t* index, const std::u16string& source) {
  ScanBuffer buffer(&source, 0, static_cast<std::int32_t>(source.size()));
  parse(*index, buffer);
}

// tagUnits_ is the UTF-16 copy that matchesElement compares with, so the tag must be changed
// through here to keep both forms in step.
void CSSSelectorPart::setTag(std::optional<std::string> value) {
  tag_ = std::move(value);
  tagUnits_ = tag_ ? text::toUtf16(*tag_) : std::u16string();
}

void CSSSelectorPart::parse(std::int32_t& p, ScanBuffer& buffer) {
  auto name = [&](std::int32_t first, std::int32_t length) { return text::fromUtf16(createSubstring(buffer, first, length)); };
  skipWhitespace(buffer, p);
  for (char16_t u = buffer.unitAt(p); u > 32 && valid_; u = buffer.unitAt(p)) {
    if (u == '#' || u == '.') {
      std::int32_t n = selectorNameLength(buffer, p + 1);
      if (n == 0) {
        valid_ = false;
        break;
      }
      // Class names accumulate, while a later identifier replaces an earlier one.
      if (u == '#') identifier_ = name(p + 1, n);
      else classNames_.push_back(name(p + 1, n));
      p += 1 + n;
    } else if (u == '[') {
      ++p;
      skipWhitespace(buffer, p);
      std::int32_t n = selectorNameLength(buffer, p);
      if (n == 0) {
        valid_ = false;
        break;
      }
      attrName_ = name(p, n);
      // Only one attribute test is kept, so a value left from an earlier bracket must not attach
      // to the new name.
      attrValue_.reset();
      p += n;
      if (skipWhitespace(buffer, p) == '=') {
        ++p;
        char16_t quote = skipWhitespace(buffer, p);
        if (quote == '\'' || quote == '"') {
          const char literal[2] = {static_cast<char>(quote), '\0'};
          // The length counts the closing quote, and 0 means there is none. For [rel='me'] it is
          // 3: the value takes 2 units, and the position moves 4, past both quotes.
          std::int32_t through = lengthThroughLiteral(buffer, p + 1, literal);
          if (through == 0) {
            valid_ = false;
            break;
          }
          attrValue_ = name(p + 1, through - 1);
          p += 1 + through;
        } else {
          std::int32_t m = selectorNameLength(buffer, p);
          if (m == 0) {
            valid_ = false;
            break;
          }
          attrValue_ = name(p, m);
          p += m;
        }
      }
      if (skipWhitespace(buffer, p) != ']') {
        valid_ = false;
        break;
      }
      ++p;
    } else if (u == '*') {
      // Adds no test, so "*" alone accepts every element whose range isn't empty.
      ++p;
    } else {
      std::int32_t n = selectorNameLength(buffer, p);
      if (n == 0) {
        valid_ = false;
        break;
      }
      setTag(name(p, n));
      p += n;
    }
  }
  // Text outside the grammar: step past it so the selector reader always advances.
  if (!valid_) skipToWhitespace(buffer, p);
}

bool CSSSelectorPart::matchesElement(Element& element) const {
  if (!valid_ || element.range().length == 0) return false;
  if (tag_ && !element.tagNameEquals(std::u16string_view(tagUnits_))) return false;
  if (identifier_) {
    const auto* id = element.attribute("id");
    // Fails alike for a missing id, an id without a value and a different id.
    if (!id || !*id || **id != *identifier_) return false;
  }
  for (const auto& className : classNames_) {
    if (!element.hasClassName(className)) return false;
  }
  if (attrName_) {
    // With a value the attribute must equal it exactly; without one, its presence is enough.
    if (attrValue_) {
      const auto* value = element.attribute(*attrName_);
      if (!value || !*value || **value != *attrValue_) return false;
    } else if (!element.hasAttribute(*attrName_)) {
      return false;
    }
  }
  return true;
}

std::string CSSSelectorPart::description() const {
  std::string text = tag_ ? *tag_ : "";
  if (identifier_) text += "#" + *identifier_;
  for (const auto& className : classNames_) text += "." + className;
  // Values are written in single quotes however the source quoted them.
  if (attrName_) text += "[" + *attrName_ + (attrValue_ ? "='" + *attrValue_ + "']" : "]");
  return text;
}

}  // namespace veltrin
