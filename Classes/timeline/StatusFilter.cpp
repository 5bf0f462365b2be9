/*
 * Searches a timeline by substring over folded text. The filter folds the needle once, then asks
 * the cache for a status's folded fields, folding them on a miss. The cache is keyed by raw
 * address and holds weak references, so it keeps no status alive.
 */
#include "Classes/timeline/StatusFilter.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Classes/store/MyStatus.h"

namespace veltrin {

std::string StatusFilter::fold(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // "É" becomes E plus a combining accent, then e plus the accent, and dropping the non-spacing
  // mark leaves "e".
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString piece = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (U_SUCCESS(status)) piece = nfd->normalize(piece, status);
  piece.foldCase(U_FOLD_CASE_DEFAULT);
  // ICU calls do nothing when handed a failed status, so it is reset before text changed by case
  // folding is decomposed again.
  status = U_ZERO_ERROR;
  if (nfd) piece = nfd->normalize(piece, status);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < piece.length();) {
    const UChar32 c = piece.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    i += U16_LENGTH(c);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

const std::string& StatusFilter::foldedOf(const std::shared_ptr<MyStatus>& status) {
  auto found = cache_.find(status.get());
  // A freed status's address can be reused by a new one, so the weak reference must still lead to
  // this very object.
  if (found != cache_.end() && found->second.status.lock() == status) return found->second.folded;
  std::string folded = fold(status->tweetText().text());
  folded += '\0';
  folded += fold(status->name().text());
  folded += '\0';
  folded += fold(status->screenname().text());
  folded += '\0';
  Entry& entry = cache_[status.get()];
  entry = Entry{status, std::move(folded)};
  return entry.folded;
}

TimelineList StatusFilter::filter(const TimelineList& list, std::string_view needleText) {
  TimelineList matches;
  std::string needle = fold(needleText);
  // NUL closes each cached field; without it in the needle, a match cannot run from the text into
  // the name.
  std::erase(needle, '\0');
  if (needle.empty()) return matches;
  // Entries of statuses that left the list go once the cache outgrows it.
  if (cache_.size() > 2 * list.size() + 64) cache_.clear();
  for (const auto& status : list) {
    if (status->isFave() == -1) continue;
    if (foldedOf(status).find(needle) != std::string::npos) matches.push_back(status);
  }
  return matches;
}

}  // namespace veltrin
