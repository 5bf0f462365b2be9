/*
 * Keeps the recent searches as an array in the user defaults and matches typed text against them.
 * Nothing is cached between calls: add starts from load, and each change goes out through store,
 * which replaces the whole array. For matching, entries and typed text pass through the same
 * folding, so they can be compared byte by byte.
 */
#include "Classes/search/RecentSearchesStore.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::foundation::Value;

std::vector<std::string> RecentSearchesStore::load() {
  auto& defaults = UserDefaults::standardUserDefaults();
  const Value stored = defaults.objectForKey(kKey);
  std::vector<std::string> entries;
  // A value of another type under the key is treated like an absent one and overwritten with an
  // empty array.
  if (!stored.isArray()) {
    store(entries);
    return entries;
  }
  // Elements that are not strings are left out of the result; they stay in the defaults until the
  // next store.
  for (const auto& value : defaults.arrayForKey(kKey))
    if (const auto* text = value.asString()) entries.push_back(*text);
  return entries;
}

std::string RecentSearchesStore::searchWords(const std::string& term) {
  return platform::foundation::text::trimWhitespaceAndNewlines(term);
}

bool RecentSearchesStore::isBlank(const std::string& term) { return searchWords(term).empty(); }

// A blank term is not refused here and would be kept as an empty entry, so callers test isBlank
// first.
std::vector<std::string> RecentSearchesStore::add(const std::string& term) {
  std::vector<std::string> entries = load();
  const std::string words = searchWords(term);
  // With "coffee" stored, "  coffee " is found and nothing is written, while "Coffee" is appended
  // as a new entry.
  if (std::find(entries.begin(), entries.end(), words) == entries.end()) {
    entries.push_back(words);
    store(entries);
  }
  return entries;
}

bool RecentSearchesStore::clear() {
  // A list that is stored but empty still counts as present: it is written again and the answer is
  // true.
  if (UserDefaults::standardUserDefaults().objectForKey(kKey).isNull()) return false;
  store({});
  return true;
}

// Decomposition comes first because it splits an accented letter into base and mark: "Café"
// becomes "Cafe" plus a combining accent, the accent is dropped, and case folding gives "cafe".
std::string RecentSearchesStore::folded(const std::string& text) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(error);
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString decomposed = U_SUCCESS(error) ? nfd->normalize(source, error) : source;
  // When ICU fails, the text goes on undecomposed: case is still folded, but precomposed accents
  // stay.
  if (U_FAILURE(error)) decomposed = source;
  icu::UnicodeString kept;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    // Characters outside the basic plane take two UTF-16 units; stepping by one would read the
    // second half as a character of its own.
    i += U16_LENGTH(c);
  }
  std::string out;
  kept.foldCase().toUTF8String(out);
  return out;
}

std::vector<std::string> RecentSearchesStore::folded(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const std::string& entry : entries) out.push_back(folded(entry));
  return out;
}

std::vector<std::string> RecentSearchesStore::filter(const std::vector<std::string>& entries,
                                                     const std::vector<std::string>& foldedEntries,
                                                     const std::string& text) {
  std::vector<std::string> matches;
  // The two lists are paired by index, so lists of different lengths give no matches rather than
  // wrong ones.
  if (text.empty() || foldedEntries.size() != entries.size()) return matches;
  const std::string needle = folded(text);
  // The folded form is tested but the original is returned: "sao" finds and yields "São Paulo".
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (foldedEntries[i].find(needle) != std::string::npos) matches.push_back(entries[i]);
  return matches;
}

std::vector<std::string> RecentSearchesStore::filter(const std::vector<std::string>& entries, const std::string& text) {
  return filter(entries, folded(entries), text);
}

void RecentSearchesStore::store(const std::vector<std::string>& entries) {
  platform::foundation::Array values;
  values.reserve(entries.size());
  for (const std::string& entry : entries) values.emplace_back(entry);
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Value(std::move(values)), kKey);
  defaults.synchronize();
}

}  // namespace veltrin
