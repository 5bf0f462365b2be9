/*
 * Stores a text in the object's own bytes or in a heap block, and builds both assignments on the
 * constructors. A text of 30 bytes still fits in place; one of 31 gets a block.
 */
#include "platform/foundation/PackedText.h"

#include <new>
#include <ostream>
#include <utility>

namespace platform::foundation {

PackedText::PackedText(std::string_view text) {
  if (text.size() <= kTag) {
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[kTag] = static_cast<char>(text.size());
    return;
  }
  char* data = new char[text.size()];
  std::memcpy(data, text.data(), text.size());
  std::size_t size = text.size();
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &size, sizeof size);
  bytes_[kTag] = kOutside;
}

PackedText& PackedText::operator=(const PackedText& other) {
  // The copy is made first, so a failed allocation leaves this text unchanged.
  if (this != &other) *this = PackedText(other);
  return *this;
}

PackedText& PackedText::operator=(PackedText&& other) noexcept {
  if (this != &other) {
    this->~PackedText();
    new (this) PackedText(std::move(other));
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const PackedText& text) { return out << text.view(); }

}  // namespace platform::foundation
