#pragma once
// A range of UTF-16 code units, as the platform counts text.
#include <cstddef>
#include <limits>

namespace platform::foundation {

inline constexpr std::size_t NotFound = std::numeric_limits<std::size_t>::max();

struct Range {
  std::size_t location = NotFound;
  std::size_t length = 0;

  std::size_t end() const { return location + length; }
  bool found() const { return location != NotFound; }
  bool contains(std::size_t index) const { return index >= location && index < end(); }
  bool operator==(const Range&) const = default;
};

}  // namespace platform::foundation
