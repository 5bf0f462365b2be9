// Search, replacement and comparison with the platform's options. Without the literal option, text is
// compared by canonical decomposition; case and diacritic insensitivity fold both sides before the
// search, and every folded unit remembers which original UTF-16 units it came from so that results
// come back as ranges of the original text.
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Text.h"

namespace platform::foundation::text {
namespace {

// `units` and `origin` have the same length, and `origin` never decreases. One original character
// may give several entries with the same index, or none when it folds away: a precomposed "é"
// becomes "e" and U+0301, both with origin 0.
struct FoldedText {
  std::u16string units;
  std::vector<std::size_t> origin;  // per folded unit: UTF-16 index of the original character
  std::size_t originalLength = 0;
};

// Both tests are needed: some nonspacing marks have combining class 0, and some spacing marks have
// a nonzero class.
bool isMark(char32_t cp) {
  return u_charType(static_cast<UChar32>(cp)) == U_NON_SPACING_MARK || u_getCombiningClass(static_cast<UChar32>(cp)) != 0;
}

// Overwrites `piece` with the folded form of one character. The result may be empty (a lone accent
// under DiacriticInsensitive) or longer than the input (sharp s becomes "ss" under
// CaseInsensitive).
void appendFolded(char32_t cp, unsigned options, icu::UnicodeString& piece) {
  piece.remove();
  // ASCII has no decomposition and no marks, so case is all that can change and ICU is not needed.
  if (cp < 0x80) {
    if ((options & CaseInsensitive) && cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    piece.append(static_cast<UChar32>(cp));
    return;
  }
  piece.append(static_cast<UChar32>(cp));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  // DiacriticInsensitive decomposes even under Literal, because the accent of a precomposed letter
  // can only be dropped once it stands apart from its base.
  bool decompose = U_SUCCESS(status) && (!(options & Literal) || (options & DiacriticInsensitive));
  if (decompose) {
    icu::UnicodeString out;
    nfd->normalize(piece, out, status);
    if (U_SUCCESS(status)) piece = out;
  }
  if (options & CaseInsensitive) {
    piece.foldCase(U_FOLD_CASE_DEFAULT);
    // Case folding does not promise decomposed output, so it is normalized again; otherwise equal
    // texts could end in different forms.
    if (decompose) {
      icu::UnicodeString out;
      status = U_ZERO_ERROR;
      nfd->normalize(piece, out, status);
      if (U_SUCCESS(status)) piece = out;
    }
  }
  // Only nonspacing marks go. A letter without a canonical decomposition, such as "ø", stays
  // distinct from "o".
  if (options & DiacriticInsensitive) {
    icu::UnicodeString kept;
    for (int32_t i = 0; i < piece.length();) {
      UChar32 c = piece.char32At(i);
      if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
      i += U16_LENGTH(c);
    }
    piece = kept;
  }
}

// Folds character by character, which is what ties each output unit to one source index. An accent
// written as its own character gets its own origin, while one split off a precomposed letter
// shares that of the letter.
FoldedText fold(std::u16string_view text, unsigned options) {
  FoldedText folded;
  folded.originalLength = text.size();
  folded.units.reserve(text.size());
  folded.origin.reserve(text.size());
  icu::UnicodeString piece;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    char32_t cp = text[i];
    // A valid surrogate pair is folded as one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. An unpaired surrogate passes through as a single unit.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      length = 2;
    }
    appendFolded(cp, options, piece);
    for (int32_t k = 0; k < piece.length(); ++k) {
      folded.units += static_cast<char16_t>(piece.charAt(k));
      folded.origin.push_back(i);
    }
    i += length;
  }
  return folded;
}

// Prepares text whose origins do not matter: needles and both sides of compare(). With Literal
// alone, folding would change nothing, so it is skipped.
std::u16string foldedUnits(std::string_view s, unsigned options) {
  std::u16string units = toUtf16(s);
  if ((options & Literal) && !(options & (CaseInsensitive | DiacriticInsensitive))) return units;
  return fold(units, options).units;
}

char32_t codePointAt(const std::u16string& s, std::size_t i) {
  char32_t c = s[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  return c;
}

// A match must not cut a character's folded form apart (no "s" inside the "ss" of a folded sharp s)
// and, unless literal, must not leave a combining mark of the text dangling on either side.
bool acceptableMatch(const FoldedText& hay, const std::u16string& needle, std::size_t at, unsigned options) {
  // `end` is exclusive. The needle must not be empty, or `end - 1` below would not lie inside the
  // match; find() and replaceAll() return early for one that folds to nothing.
  std::size_t end = at + needle.size();
  // Equal origins on both sides of the start mean that the match begins inside one character's
  // folded form.
  if (at > 0 && hay.origin[at - 1] == hay.origin[at]) {
    // Searching for U+0301 in a precomposed "é" hits index 1, which shares origin 0 with the "e".
    // It is accepted, and originalRange() then reports the whole letter.
    if (!(options & Literal) && isMark(codePointAt(hay.units, at)) && isMark(codePointAt(needle, 0))) {
      // a search for a mark itself may start on one
    } else {
      return false;
    }
  }
  if (end < hay.units.size() && hay.origin[end - 1] == hay.origin[end]) return false;
  if (!(options & Literal)) {
    if (at > 0 && isMark(codePointAt(hay.units, at)) && !isMark(codePointAt(needle, 0))) return false;
    // Keeps "e" from matching the start of "e" followed by U+0301. Under DiacriticInsensitive the
    // nonspacing marks are already gone from the folded text, so there "e" does match.
    if (end < hay.units.size() && isMark(codePointAt(hay.units, end))) return false;
  }
  return true;
}

// The range ends where the next folded unit's character begins, so characters that folded away
// after the match belong to it. For "e", U+0301, "x" under DiacriticInsensitive the origins are 0
// and 2, and a match of "e" yields location 0, length 2.
Range originalRange(const FoldedText& hay, std::size_t at, std::size_t length) {
  std::size_t begin = hay.origin[at];
  std::size_t end = at + length < hay.units.size() ? hay.origin[at + length] : hay.originalLength;
  return Range{begin, end - begin};
}

// First acceptable match at or after folded index `from`; NotFound when none.
std::size_t findForward(const FoldedText& hay, const std::u16string& needle, std::size_t from, unsigned options) {
  while (from <= hay.units.size()) {
    std::size_t at = hay.units.find(needle, from);
    if (at == std::u16string::npos) return NotFound;
    if (acceptableMatch(hay, needle, at, options)) return at;
    // Only a hit at index 0 can count for an anchored search, so a rejected first hit ends it. An
    // accepted hit further on is still returned, and the callers discard it.
    if (options & Anchored) return NotFound;
    // Steps by one unit, not by the needle's length, since an acceptable match may overlap the
    // rejected one.
    from = at + 1;
  }
  return NotFound;
}

// Mirror of findForward(), starting at the last index where the needle still fits. The size check
// comes first because the unsigned subtraction would wrap for a longer needle.
std::size_t findBackward(const FoldedText& hay, const std::u16string& needle, unsigned options) {
  if (needle.size() > hay.units.size()) return NotFound;
  std::size_t from = hay.units.size() - needle.size();
  while (true) {
    std::size_t at = hay.units.rfind(needle, from);
    if (at == std::u16string::npos) return NotFound;
    if (acceptableMatch(hay, needle, at, options)) return at;
    // Stopping at 0 also keeps `at - 1` from wrapping around to a search of the whole text.
    if ((options & Anchored) || at == 0) return NotFound;
    from = at - 1;
  }
}

// The matcher refers to `subject` without copying it, so the caller must keep that string alive
// and unchanged while matching. A pattern that does not compile gives nullptr, which callers treat
// as no match.
std::unique_ptr<icu::RegexMatcher> makeMatcher(std::string_view pattern, const icu::UnicodeString& subject,
                                               unsigned options) {
  UErrorCode status = U_ZERO_ERROR;
  std::u16string units = toUtf16(pattern);
  icu::UnicodeString p(units.data(), static_cast<int32_t>(units.size()));
  uint32_t flags = (options & CaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
  auto matcher = std::make_unique<icu::RegexMatcher>(p, subject, flags, status);
  if (U_FAILURE(status)) return nullptr;
  return matcher;
}

// Runs on the unfolded UTF-16 text, so ICU's match positions are already original indices. Of the
// folding options only CaseInsensitive has an effect, as a regex flag.
Range findRegex(std::string_view haystack, std::string_view pattern, unsigned options) {
  std::u16string units = toUtf16(haystack);
  icu::UnicodeString subject(units.data(), static_cast<int32_t>(units.size()));
  auto matcher = makeMatcher(pattern, subject, options);
  if (!matcher) return Range{};
  UErrorCode status = U_ZERO_ERROR;
  Range result;
  auto current = [&]() {
    int32_t start = matcher->start(status), end = matcher->end(status);
    return U_SUCCESS(status) ? Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)} : Range{};
  };
  // lookingAt() demands a match at the start of the text but lets it end anywhere.
  if ((options & Anchored) && !(options & Backwards)) {
    if (matcher->lookingAt(status) && U_SUCCESS(status)) result = current();
    return result;
  }
  // ICU searches only forwards, so a backwards search walks through the matches and keeps the last
  // one. For "[0-9]" in "a1b2" it passes index 1 and returns index 3; with Anchored, only a match
  // ending at the end of the text is kept.
  while (matcher->find(status) && U_SUCCESS(status)) {
    Range r = current();
    if (!r.found()) break;
    if (!(options & Backwards)) return r;
    if (!(options & Anchored) || r.end() == units.size()) result = r;
  }
  return result;
}

// The replacement is an ICU template, so "$1" inserts a capture group. A bad pattern or a failing
// template returns the input unchanged.
std::string replaceRegex(std::string_view s, std::string_view pattern, std::string_view replacement, unsigned options) {
  std::u16string units = toUtf16(s);
  icu::UnicodeString subject(units.data(), static_cast<int32_t>(units.size()));
  auto matcher = makeMatcher(pattern, subject, options);
  if (!matcher) return std::string(s);
  std::u16string replacementUnits = toUtf16(replacement);
  icu::UnicodeString templ(replacementUnits.data(), static_cast<int32_t>(replacementUnits.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString result = matcher->replaceAll(templ, status);
  if (U_FAILURE(status)) return std::string(s);
  return fromUtf16(std::u16string_view(result.getBuffer(), static_cast<std::size_t>(result.length())));
}

}  // namespace

Range find(std::string_view haystack, std::string_view needle, unsigned options) {
  if (needle.empty() || haystack.empty()) return Range{};
  if (options & RegularExpression) return findRegex(haystack, needle, options);
  std::u16string needleUnits = foldedUnits(needle, options);
  // A needle made only of accents folds to nothing under DiacriticInsensitive and counts as not
  // found.
  if (needleUnits.empty()) return Range{};
  FoldedText hay = fold(toUtf16(haystack), options);
  std::size_t at = (options & Backwards) ? findBackward(hay, needleUnits, options)
                                         : findForward(hay, needleUnits, 0, options);
  if (at == NotFound) return Range{};
  // The anchor is checked in folded units: "ab" in "abxab" is found backwards at 3, and 3 + 2
  // equals the length 5. In "abx" it is found at 0, and 2 differs from 3.
  if ((options & Anchored) && (options & Backwards) && at + needleUnits.size() != hay.units.size()) return Range{};
  if ((options & Anchored) && !(options & Backwards) && at != 0) return Range{};
  return originalRange(hay, at, needleUnits.size());
}

bool contains(std::string_view haystack, std::string_view needle, unsigned options) {
  return find(haystack, needle, options).found();
}

std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement, unsigned options) {
  if (target.empty() || s.empty()) return std::string(s);
  if (options & RegularExpression) return replaceRegex(s, target, replacement, options);
  std::u16string needleUnits = foldedUnits(target, options);
  if (needleUnits.empty()) return std::string(s);
  std::u16string original = toUtf16(s);
  FoldedText hay = fold(original, options);
  std::u16string replacementUnits = toUtf16(replacement);
  std::u16string out;
  // Two cursors advance together: `copied` counts original units and `from` folded ones. Replacing
  // "ss" by "x" in "aßb" without case searches "assb" with origins 0, 1, 1, 2; the hit at 1 maps
  // to location 1, length 1, leaving `copied` at 2, `from` at 3 and the result "axb".
  std::size_t copied = 0;  // original units already handled
  std::size_t from = 0;
  while (true) {
    std::size_t at = findForward(hay, needleUnits, from, options);
    if (at == NotFound || ((options & Anchored) && at != 0)) break;
    Range r = originalRange(hay, at, needleUnits.size());
    out.append(original, copied, r.location - copied);
    out += replacementUnits;
    copied = r.end();
    // Resuming behind the match keeps replacements from overlapping: "aa" is replaced once in
    // "aaa". Inserted text is never searched.
    from = at + needleUnits.size();
    if (options & Anchored) break;
  }
  // Without a match the input is returned as it came, with no trip through UTF-16.
  if (copied == 0 && out.empty()) return std::string(s);
  out.append(original, copied, std::u16string::npos);
  return fromUtf16(out);
}

// Orders by the UTF-16 units of the folded forms, not by a language's collation, so characters
// beyond U+FFFF sort before U+FF61. Without Literal, precomposed and decomposed "é" compare equal.
int compare(std::string_view a, std::string_view b, unsigned options) {
  std::u16string x = foldedUnits(a, options), y = foldedUnits(b, options);
  int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace platform::foundation::text
