#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/Text.h"

namespace platform::foundation::text {
namespace {

// One character iterator per thread, set to `s`: making one costs far more than a caret move. The
// iterator reads the text where it is kept, beside it.
icu::BreakIterator* charactersOf(std::string_view s, std::size_t* length) {
  struct Characters {
    std::unique_ptr<icu::BreakIterator> iterator;
    icu::UnicodeString text;
  };
  thread_local Characters characters = [] {
    UErrorCode status = U_ZERO_ERROR;
    Characters made{std::unique_ptr<icu::BreakIterator>(
                        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)),
                    {}};
    if (U_FAILURE(status)) made.iterator.reset();
    return made;
  }();
  const std::u16string units = toUtf16(s);
  *length = units.size();
  if (!characters.iterator) return nullptr;
  characters.text.setTo(units.data(), int32_t(units.size()));
  characters.iterator->setText(characters.text);
  return characters.iterator.get();
}

}  // namespace

std::size_t previousCharacterBoundary(std::string_view s, std::size_t utf16Index) {
  std::size_t length = 0;
  icu::BreakIterator* characters = charactersOf(s, &length);
  utf16Index = std::min(utf16Index, length);
  if (utf16Index == 0) return 0;
  if (!characters) return utf16Index - 1;
  const int32_t before = characters->preceding(int32_t(utf16Index));
  return before == icu::BreakIterator::DONE ? 0 : std::size_t(before);
}

std::size_t nextCharacterBoundary(std::string_view s, std::size_t utf16Index) {
  std::size_t length = 0;
  icu::BreakIterator* characters = charactersOf(s, &length);
  if (utf16Index >= length) return length;
  if (!characters) return utf16Index + 1;
  const int32_t after = characters->following(int32_t(utf16Index));
  return after == icu::BreakIterator::DONE ? length : std::size_t(after);
}

std::size_t characterBoundaryAtOrBefore(std::string_view s, std::size_t utf16Index) {
  std::size_t length = 0;
  icu::BreakIterator* characters = charactersOf(s, &length);
  utf16Index = std::min(utf16Index, length);
  if (!characters || utf16Index == 0 || utf16Index == length) return utf16Index;
  if (characters->isBoundary(int32_t(utf16Index))) return utf16Index;
  const int32_t before = characters->preceding(int32_t(utf16Index));
  return before == icu::BreakIterator::DONE ? 0 : std::size_t(before);
}

}  // namespace platform::foundation::text
