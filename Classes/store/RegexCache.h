#pragma once
// The process-wide cache of compiled expressions (52 entries in 13 sets of 4) and of UTF-16 copies
// of recent subjects (4 short, 4 long), under one lock. Any thread may use it.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/store/RXCachedRegex.h"
#include "Classes/store/RXSubjectBuffer.h"
#include "Classes/store/RegexErrors.h"

namespace veltrin::rx {

class RegexCache {
 public:
  static constexpr std::size_t kSets = 13;
  static constexpr std::size_t kWays = 4;
  static constexpr std::size_t kEntries = kSets * kWays;  // 52
  static constexpr std::size_t kBuffersPerGroup = 4;
  static constexpr std::size_t kShortSubjectBytes = 2048;

  static RegexCache& shared();

  // Holds the cache lock; a flush asked for while it was held runs before it is released. Every operation
  // takes the lock only through this scoped object, so the lock is released on every way out of the
  // operation, an exception passing through included: a lock recorded as taken but never released cannot
  // arise, and the layer keeps no check or warning for one.
  class Lock {
   public:
    explicit Lock(RegexCache& cache);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    RegexCache& cache_;
  };

  // --- with the lock held ---
  // The entry holding the compiled pattern, compiling it on a miss. A pattern ICU rejects stores the
  // compile error in `error` (when given) and returns nullptr; a pattern too long records an exception.
  RXCachedRegex* lookup(std::string_view pattern, RXRegexOptions options, platform::foundation::Error* error,
                        Recorded& recorded);
  // The entry with its ICU text set to `range` of `subject`. `subjectLength` gets the subject's UTF-16
  // length and a range length of NotFound becomes it. A range past the end returns the entry without
  // setting any text. nullptr when the pattern did not compile or the text could not be set.
  RXCachedRegex* lookupSetToString(std::string_view pattern, RXRegexOptions options, std::string_view subject,
                                   std::size_t& subjectLength, Range& range, platform::foundation::Error* error,
                                   Recorded& recorded, UErrorCode& status);
  // Before the subject of `entry` changes in place: no buffer or entry may keep its old text.
  void forgetSubject(RXCachedRegex& entry);
  void flushAll();
  // Reusable range storage for one operation.
  std::vector<Range>& scratchRanges() { return scratchRanges_; }

  // --- these take the lock themselves ---
  // The pattern's number of capture groups, or -1 when it does not compile.
  int32_t captureCount(const RegexCaller& caller, std::string_view pattern, RXRegexOptions options,
                       platform::foundation::Error* error);
  void flushSubject(std::string_view subject);
  void clear();
  // Never waits: when another thread holds the lock the flush runs as that thread releases it.
  void lowMemoryWarning();

  // Observations for tests: how many compiles have run, and how many entries hold an expression.
  std::uint64_t compileCount();
  std::size_t compiledEntryCount();

 private:
  RegexCache() = default;
  RXCachedRegex* compileInto(std::size_t index, std::string_view pattern, std::size_t hash, RXRegexOptions options,
                             platform::foundation::Error* error, Recorded& recorded);
  void noteHit(std::size_t index, std::string_view pattern);
  RXSubjectBuffer* bufferFor(std::string_view subject, std::size_t hash);
  static std::size_t lookasideSlot(std::string_view pattern, RXRegexOptions options);
  static void touch(std::uint16_t& recency, std::size_t member);
  static std::size_t victim(std::uint16_t recency);

  std::mutex mutex_;
  std::atomic<bool> flushPending_{false};
  std::array<RXCachedRegex, kEntries> entries_;
  std::array<std::uint16_t, kSets> setRecency_ = initialRecency<kSets>();
  std::array<std::uint8_t, 64> lookaside_{};
  int lastUsed_ = -1;
  std::array<RXSubjectBuffer, kBuffersPerGroup> shortBuffers_;
  std::array<RXSubjectBuffer, kBuffersPerGroup> longBuffers_;
  std::uint16_t shortRecency_ = 0x0137;
  std::uint16_t longRecency_ = 0x0137;
  std::u16string patternUnits_;
  std::vector<Range> scratchRanges_;
  std::uint64_t compiles_ = 0;

  template <std::size_t N>
  static std::array<std::uint16_t, N> initialRecency() {
    std::array<std::uint16_t, N> words;
    words.fill(0x0137);
    return words;
  }
};

}  // namespace veltrin::rx
