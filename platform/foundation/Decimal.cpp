#include "platform/foundation/Decimal.h"

#include <new>
#include <ostream>
#include <utility>

namespace platform::foundation {

Decimal::Decimal(std::string_view text) {
  if (text.size() < kTag) {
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

Decimal& Decimal::operator=(const Decimal& other) {
  if (this != &other) *this = Decimal(other);
  return *this;
}

Decimal& Decimal::operator=(Decimal&& other) noexcept {
  if (this != &other) {
    this->~Decimal();
    new (this) Decimal(std::move(other));
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Decimal& decimal) { return out << decimal.text(); }

}  // namespace platform::foundation
