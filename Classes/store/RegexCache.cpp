/*
 * Finds or compiles expressions and pairs them with UTF-16 copies of subjects, all under one
 * mutex. A lookup tries the last entry used, then a slot hinted by the pattern's address, then the
 * four entries of the pattern's set, and on a miss compiles into the least recently used of them.
 * lookupSetToString also picks a subject buffer and sets the wanted range. Entry and buffer
 * pointers are good only while the Lock lives, because its release may flush everything and later
 * operations may evict them.
 */
#include "Classes/store/RegexCache.h"

#include <unicode/parseerr.h>

#include <climits>
#include <functional>

#include "Classes/store/RXLowMemoryWarningObserver.h"
#include "Classes/store/RegexText.h"

namespace veltrin::rx {

using platform::foundation::Error;

namespace {
// In place from the moment the layer is loaded, before the program's main routine runs.
[[maybe_unused]] const bool kLowMemoryObserverRegistered =
    (RXLowMemoryWarningObserver::registerLowMemoryObserver(), true);
}  // namespace

RegexCache& RegexCache::shared() {
  static RegexCache* cache = new RegexCache();  // lives for the whole process
  return *cache;
}

RegexCache::Lock::Lock(RegexCache& cache) : cache_(cache) { cache_.mutex_.lock(); }

RegexCache::Lock::~Lock() {
  // The flush runs before the unlock, so no other thread can get in between and find the old
  // contents.
  if (cache_.flushPending_.exchange(false)) cache_.flushAll();
  cache_.mutex_.unlock();
}

// Recency of the four members of a set: nibble w is member w's row. Touching w fills its row and
// clears column 3 - w, so exactly one row is zero: the least recently used member.
void RegexCache::touch(std::uint16_t& recency, std::size_t member) {
  // From the starting word 0x0137, touching member 3 gives 0xF137 and then 0xE026. Row 2 is now
  // zero, so member 2 is the next victim, then 1, then 0.
  recency = static_cast<std::uint16_t>(recency | (0xFu << (4 * member)));
  // The clear must come second: it also removes the member's own bit, which no other member's
  // touch clears. With that bit left set, the row could never return to zero.
  recency = static_cast<std::uint16_t>(recency & ~(0x1111u << (3 - member)));
}

std::size_t RegexCache::victim(std::uint16_t recency) {
  for (std::size_t member = 4; member-- > 0;) {
    if (((recency >> (4 * member)) & 0xF) == 0) return member;
  }
  return 3;
}

std::size_t RegexCache::lookasideSlot(std::string_view pattern, RXRegexOptions options) {
  // The address is only a hint. Equal text at another address misses here, and a reused address
  // may now carry another pattern, so lookup compares the pattern before it uses the slot.
  auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pattern.data()) >> 4);
  return (address + options + (options >> 4)) % 64;
}

void RegexCache::noteHit(std::size_t index, std::string_view pattern) {
  RXCachedRegex& entry = entries_[index];
  lastUsed_ = static_cast<int>(index);
  lookaside_[lookasideSlot(pattern, entry.options)] = static_cast<std::uint8_t>(index);
  // The set is worked out from the entry's stored hash and options, by the same formula as in
  // lookup, so both must be filled in before this runs.
  touch(setRecency_[(entry.regexHash ^ entry.options) % kSets], index % kWays);
}

RXCachedRegex* RegexCache::lookup(std::string_view pattern, RXRegexOptions options, Error* error,
                                  Recorded& recorded) {
  // No recency update is needed: noteHit sets lastUsed_ and touches the set in the same call, so
  // this entry is already the newest of its set.
  if (lastUsed_ >= 0 && entries_[static_cast<std::size_t>(lastUsed_)].samePattern(pattern, options)) {
    return &entries_[static_cast<std::size_t>(lastUsed_)];
  }
  lastUsed_ = -1;
  std::size_t slotEntry = lookaside_[lookasideSlot(pattern, options)];
  if (entries_[slotEntry].samePattern(pattern, options)) {
    noteHit(slotEntry, pattern);
    return &entries_[slotEntry];
  }
  const std::size_t hash = std::hash<std::string_view>{}(pattern);
  const std::size_t set = (hash ^ options) % kSets;
  for (std::size_t way = 0; way < kWays; ++way) {
    std::size_t index = set * kWays + way;
    if (entries_[index].regexHash == hash && entries_[index].samePattern(pattern, options)) {
      noteHit(index, pattern);
      return &entries_[index];
    }
  }
  std::size_t index = set * kWays + victim(setRecency_[set]);
  // The old entry goes before the compile, so a rejected pattern also costs one cached expression.
  // Recency moves only on success, so the emptied place stays next in line.
  entries_[index].empty();
  return compileInto(index, pattern, hash, options, error, recorded);
}

RXCachedRegex* RegexCache::compileInto(std::size_t index, std::string_view pattern, std::size_t hash,
                                       RXRegexOptions options, Error* error, Recorded& recorded) {
  RXCachedRegex& entry = entries_[index];
  if (pattern.size() >= static_cast<std::size_t>(INT_MAX)) {
    recorded = RegexErrors::exception(RXRangeException, "Regex string length exceeds INT_MAX");
    return nullptr;
  }
  int32_t units = RegexText::toUtf16(pattern, patternUnits_);
  UParseError parseError{};
  parseError.line = -1;
  parseError.offset = -1;
  UErrorCode status = U_ZERO_ERROR;
  URegularExpression* compiled = uregex_open(reinterpret_cast<const UChar*>(patternUnits_.data()), units, options,
                                             &parseError, &status);
  ++compiles_;
  // ICU warnings are negative and errors positive, so a compile that ends with a warning is
  // accepted.
  if (compiled && status <= U_ZERO_ERROR) {
    int32_t groups = uregex_groupCount(compiled, &status);
    if (status <= U_ZERO_ERROR) {
      entry.regexString.assign(pattern);
      entry.regexHash = hash;
      entry.options = options;
      entry.icu_regex = compiled;
      entry.captureCount = groups;
      noteHit(index, pattern);
      return &entry;
    }
  }
  // A handle gets here when reading the group count failed; no entry holds it yet, so it is closed
  // here.
  if (compiled) uregex_close(compiled);
  entry.empty();
  lastUsed_ = -1;
  if (error) {
    RegexErrorDetails details;
    details.pattern = pattern;
    details.options = options;
    details.parseError = &parseError;
    details.status = status;
    *error = RegexErrors::buildError(details, "There was an error compiling the regular expression.");
  }
  return nullptr;
}

RXSubjectBuffer* RegexCache::bufferFor(std::string_view subject, std::size_t hash) {
  // A subject of 2047 bytes is short and one of 2048 is long. With separate groups, large texts
  // cannot push out small ones.
  const bool isShort = subject.size() < kShortSubjectBytes;
  auto& group = isShort ? shortBuffers_ : longBuffers_;
  auto& recency = isShort ? shortRecency_ : longRecency_;
  for (std::size_t member = 0; member < kBuffersPerGroup; ++member) {
    if (group[member].holds(subject, hash)) {
      touch(recency, member);
      return &group[member];
    }
  }
  std::size_t member = victim(recency);
  if (!group[member].fill(subject, hash)) return nullptr;
  touch(recency, member);
  return &group[member];
}

RXCachedRegex* RegexCache::lookupSetToString(std::string_view pattern, RXRegexOptions options,
                                             std::string_view subject, std::size_t& subjectLength, Range& range,
                                             Error* error, Recorded& recorded, UErrorCode& status) {
  RXCachedRegex* entry = lookup(pattern, options, error, recorded);
  if (!entry) return nullptr;
  const std::size_t hash = std::hash<std::string_view>{}(subject);
  if (!(entry->hasSubject() && entry->buffer->holds(subject, hash))) {
    RXSubjectBuffer* source = bufferFor(subject, hash);
    if (!source) {
      // Too long for ICU: the caller reports the length.
      subjectLength = RegexText::utf16Length(subject);
      if (range.length == platform::foundation::NotFound) range.length = subjectLength;
      return entry;
    }
    if (!entry->hasSubject() || entry->buffer != source) entry->setSubject(source);
  }
  subjectLength = static_cast<std::size_t>(entry->setToLength);
  if (range.length == platform::foundation::NotFound) range.length = subjectLength;
  // The first test keeps the subtraction from wrapping, and subtracting avoids an overflowing
  // location + length: location 3, length 4 in 5 units gives 2 < 4, out of range. No text is set
  // then, so the caller must check the range before it searches.
  if (range.location > subjectLength || subjectLength - range.location < range.length) return entry;
  if (!entry->setSubjectText(range, status)) {
    if (!recorded) {
      recorded = RegexErrors::assertionRecord(
          "RXCachedRegex *rkl_getCachedRegexSetToString(NSString *, RXRegexOptions, NSString *, NSUInteger *, "
          "NSRange *, NSError **, id *, int32_t *)",
          __FILE__, __LINE__, "Failed to set up UTF16 buffer.");
    }
    return nullptr;
  }
  return entry;
}

void RegexCache::forgetSubject(RXCachedRegex& entry) {
  if (entry.hasSubject()) {
    RXSubjectBuffer* buffer = entry.buffer;
    // The copy is needed because this buffer may be one of the candidates: emptying it clears the
    // string that the remaining comparisons would use.
    const std::string text = buffer->string;
    const std::size_t hash = buffer->hash;
    for (auto* group : {&shortBuffers_, &longBuffers_}) {
      for (auto& candidate : *group) {
        if (candidate.holds(text, hash)) candidate.empty(false);
      }
    }
  }
  entry.dropSubject();
}

void RegexCache::flushAll() {
  lastUsed_ = -1;
  for (auto& entry : entries_) entry.empty();
  for (auto& buffer : shortBuffers_) buffer.empty(false);
  // Long buffers give their memory back, while short ones may keep theirs for reuse. lookaside_
  // can stay as it is, since its slots are compared with the pattern before use.
  for (auto& buffer : longBuffers_) buffer.empty(true);
  std::vector<Range>().swap(scratchRanges_);
  std::u16string().swap(patternUnits_);
}

int32_t RegexCache::captureCount(const RegexCaller& caller, std::string_view pattern, RXRegexOptions options,
                                 Error* error) {
  RegexErrors::clear(error);
  if (pattern.data() == nullptr) {
    RegexErrors::raise(caller, RXInvalidArgumentException, "The regular expression argument is NULL.");
  }
  Recorded recorded;
  int32_t count = -1;
  {
    // The inner scope ends the lock before raiseDeferred can throw. The count is copied out
    // because the entry may be evicted once the lock is gone.
    Lock lock(*this);
    if (RXCachedRegex* entry = lookup(pattern, options, error, recorded)) count = entry->captureCount;
  }
  RegexErrors::raiseDeferred(caller, recorded);
  return count;
}

void RegexCache::flushSubject(std::string_view subject) {
  const std::size_t hash = std::hash<std::string_view>{}(subject);
  Lock lock(*this);
  // Entries come first: their test reads the text in the buffer, which the loop below clears.
  for (auto& entry : entries_) {
    if (entry.hasSubject() && entry.buffer->holds(subject, hash)) entry.dropSubject();
  }
  for (auto* group : {&shortBuffers_, &longBuffers_}) {
    for (auto& buffer : *group) {
      if (buffer.holds(subject, hash)) buffer.empty(false);
    }
  }
}

void RegexCache::clear() {
  Lock lock(*this);
  flushAll();
}

void RegexCache::lowMemoryWarning() {
  if (mutex_.try_lock()) {
    // This flush also answers any earlier request, so the next release need not repeat it.
    flushPending_ = false;
    flushAll();
    mutex_.unlock();
  } else {
    flushPending_ = true;
  }
}

std::uint64_t RegexCache::compileCount() {
  Lock lock(*this);
  // Failed compiles count too, but a pattern refused for its length does not, as ICU was not
  // called for it.
  return compiles_;
}

std::size_t RegexCache::compiledEntryCount() {
  Lock lock(*this);
  std::size_t count = 0;
  for (const auto& entry : entries_) count += entry.icu_regex ? 1 : 0;
  return count;
}

}  // namespace veltrin::rx
