#pragma once
// A number whose exact text is kept (the JSON reader's decimal numbers): "12345678901234567890". A text of
// up to 30 bytes, which holds any 64-bit integer, is kept in place, so reading an id allocates nothing.
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/foundation/PackedText.h"

namespace platform::foundation {

class Decimal {
 public:
  Decimal() = default;
  Decimal(std::string_view text) : text_(text) {}
  Decimal(const std::string& text) : text_(text) {}
  Decimal(const char* text) : text_(text) {}

  std::string_view text() const { return text_.view(); }

  bool operator==(const Decimal& other) const { return text_ == other.text_; }
  friend std::ostream& operator<<(std::ostream& out, const Decimal& decimal);

 private:
  PackedText text_;
};

}  // namespace platform::foundation
