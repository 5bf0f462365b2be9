/*
 * Converts a subject to UTF-16 and keeps the copy beside the original text, stamping each change
 * with a number unique in the process.
 */
#include "Classes/store/RXSubjectBuffer.h"

#include <atomic>

#include "Classes/store/RegexText.h"

namespace veltrin::rx {

namespace {
std::uint64_t nextGeneration() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}
}  // namespace

bool RXSubjectBuffer::fill(std::string_view subject, std::size_t subjectHash) {
  // Emptying first means that a failed conversion leaves an unfilled buffer with a new generation,
  // which holds() refuses for any subject.
  empty(false);
  int32_t units = RegexText::toUtf16(subject, uniChar);
  if (units < 0) return false;
  string.assign(subject);
  hash = subjectHash;
  length = units;
  filled = true;
  return true;
}

void RXSubjectBuffer::empty(bool freeMemory) {
  generation = nextGeneration();
  filled = false;
  hash = 0;
  length = 0;
  string.clear();
  uniChar.clear();
  if (freeMemory) {
    // clear() may keep the capacity; swapping with a fresh string gives the memory back.
    std::string().swap(string);
    std::u16string().swap(uniChar);
  }
}

}  // namespace veltrin::rx
