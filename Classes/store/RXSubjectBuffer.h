#pragma once
// One UTF-16 copy of a subject text, shared by every cached expression that searches that text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrin::rx {

class RXSubjectBuffer {
 public:
  // The text as the caller gave it; a buffer holds a subject when their contents are equal.
  std::string string;
  std::size_t hash = 0;
  int32_t length = 0;  // UTF-16 units
  std::u16string uniChar;
  bool filled = false;
  // Changes whenever the copy changes, so an expression set to the old copy notices.
  std::uint64_t generation = 0;

  bool holds(std::string_view subject, std::size_t subjectHash) const {
    return filled && hash == subjectHash && string.size() == subject.size() && string == subject;
  }
  // Copies `subject` and its UTF-16 units; false when the text is too long for ICU.
  bool fill(std::string_view subject, std::size_t subjectHash);
  void empty(bool freeMemory);
};

}  // namespace veltrin::rx
