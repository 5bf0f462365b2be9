#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/Text.h"

namespace platform::foundation::text {
namespace {

// A break iterator of each kind per thread, set to the text it is asked about: making one costs far more
// than a caret move. The iterator reads the text where it is kept, beside it.
struct Breaks {
  std::unique_ptr<icu::BreakIterator> iterator;
  icu::UnicodeString text;
};

icu::BreakIterator* breaksOf(Breaks& breaks, std::string_view s, std::size_t* length) {
  const std::u16string units = toUtf16(s);
  *length = units.size();
  if (!breaks.iterator) return nullptr;
  breaks.text.setTo(units.data(), int32_t(units.size()));
  breaks.iterator->setText(breaks.text);
  return breaks.iterator.get();
}

Breaks made(icu::BreakIterator* (*make)(const icu::Locale&, UErrorCode&)) {
  UErrorCode status = U_ZERO_ERROR;
  Breaks breaks{std::unique_ptr<icu::BreakIterator>(make(icu::Locale::getRoot(), status)), {}};
  if (U_FAILURE(status)) breaks.iterator.reset();
  return breaks;
}

icu::BreakIterator* charactersOf(std::string_view s, std::size_t* length) {
  thread_local Breaks characters = made(&icu::BreakIterator::createCharacterInstance);
  return breaksOf(characters, s, length);
}

// The word iterator, set to `s` (its text beside it); null iterator when ICU has none.
Breaks& wordsOf(std::string_view s, std::size_t* length) {
  thread_local Breaks words = made(&icu::BreakIterator::createWordInstance);
  breaksOf(words, s, length);
  return words;
}

// Whether the piece [from, to) of the text holds anything but spaces and punctuation.
bool isWord(const icu::UnicodeString& text, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (!u_isUWhiteSpace(c) && !u_ispunct(c)) return true;
  }
  return false;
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

std::vector<std::size_t> characterStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  std::size_t length = 0;
  icu::BreakIterator* characters = charactersOf(s, &length);
  // The boundaries come in UTF-16 units; the bytes are counted along with them.
  std::size_t byte = 0, unit = 0;
  const auto reach = [&](std::size_t to) {
    while (unit < to && byte < s.size()) {
      const auto lead = static_cast<unsigned char>(s[byte]);
      const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      byte = std::min(s.size(), byte + bytes);
      unit += bytes == 4 ? 2 : 1;
    }
  };
  for (int32_t at = characters ? characters->first() : 0; std::size_t(at) < length;) {
    reach(std::size_t(at));
    starts.push_back(byte);
    const int32_t next = characters ? characters->next() : at + 1;
    if (next == icu::BreakIterator::DONE) break;
    at = next;
  }
  return starts;
}

std::size_t previousWordStart(std::string_view s, std::size_t utf16Index) {
  std::size_t length = 0;
  Breaks& breaks = wordsOf(s, &length);
  icu::BreakIterator* words = breaks.iterator.get();
  utf16Index = std::min(utf16Index, length);
  if (!words || utf16Index == 0) return 0;
  // From the end of the piece the place falls in, back piece by piece to a word's start before the place.
  int32_t end = int32_t(utf16Index);
  if (!words->isBoundary(end)) end = words->following(end);
  for (int32_t start = words->preceding(end); start != icu::BreakIterator::DONE; end = start, start = words->preceding(end))
    if (std::size_t(start) < utf16Index && isWord(breaks.text, start, end)) return std::size_t(start);
  return 0;
}

std::size_t nextWordEnd(std::string_view s, std::size_t utf16Index) {
  std::size_t length = 0;
  Breaks& breaks = wordsOf(s, &length);
  icu::BreakIterator* words = breaks.iterator.get();
  if (utf16Index >= length) return length;
  if (!words) return length;
  int32_t start = int32_t(utf16Index);
  if (!words->isBoundary(start)) start = words->preceding(start);
  for (int32_t end = words->following(start); end != icu::BreakIterator::DONE; start = end, end = words->following(start))
    if (std::size_t(end) > utf16Index && isWord(breaks.text, start, end)) return std::size_t(end);
  return length;
}

}  // namespace platform::foundation::text
