/*
 * Implements the dynamic Value type with its Dictionary and DateValue, including number
 * conversion, equality and printed descriptions. A Dictionary points to one reference-counted
 * block of members; copies share it until a writer calls writable(), which gives that writer a
 * block of its own. Value keeps simple kinds inline and runs constructors and destructors by hand
 * for the others, so type_ must match what the storage holds. Conversions switch on the type and
 * pass text to the helpers at the top, while equality and description recurse through nested
 * containers.
 */
#include "platform/foundation/Value.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/foundation/Text.h"
#include "platform/foundation/Utf8.h"

namespace platform::foundation {

namespace {

// ---------- Number views of text ----------

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leading digits as an unsigned magnitude; saturates at the maximum and reports it.
unsigned long long parseMagnitude(std::string_view s, std::size_t& i, bool& overflow) {
  unsigned long long value = 0;
  overflow = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    unsigned digit = static_cast<unsigned>(s[i] - '0');
    if (overflow) continue;
    // Tests before multiplying: value * 10 + digit fits exactly when value is at most (ULLONG_MAX
    // - digit) / 10. After an overflow the loop still consumes digits, so `i` ends past the whole
    // run and the caller can go on parsing from there.
    if (value > (ULLONG_MAX - digit) / 10) {
      overflow = true;
      value = ULLONG_MAX;
    } else {
      value = value * 10 + digit;
    }
  }
  return value;
}

// Decimal digits after white space and a sign, as strtoull reads them: saturates, and a leading '-'
// negates modulo 2^64.
unsigned long long textUnsignedLongLong(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // White space is recognised per Unicode character, so a multi-byte space is skipped whole by
    // the length decode() returns.
    char32_t cp = 0;
    std::size_t n = text::utf8::decode(s, i, cp);
    if (!u_isUWhiteSpace(static_cast<UChar32>(cp))) break;
    i += n;
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool overflow = false;
  unsigned long long magnitude = parseMagnitude(s, i, overflow);
  if (overflow) return ULLONG_MAX;
  // "-1" gives ULLONG_MAX and "-0" gives 0. An overflowing magnitude has already returned
  // ULLONG_MAX, whatever its sign.
  return negative ? 0 - magnitude : magnitude;
}

// ---------- Exact comparison of decimal numbers ----------

// A number as sign, significant digits and a power of ten: value = digits × 10^exponent.
struct Canonical {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  long long exponent = 0;
  bool valid = true;
  bool operator==(const Canonical&) const = default;
};

// Collects the digits on both sides of the point into one string and counts the fraction digits as
// a negative shift, then strips zeros. "1.50" gives digits "150" and shift -2; dropping the last
// zero adds 1, leaving "15" × 10^-1. "15e-1" ends the same, so equal numbers compare equal field
// by field.
Canonical canonicalOf(std::string_view text) {
  Canonical c;
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) c.negative = text[i++] == '-';
  std::string digits;
  long long pointShift = 0;
  bool any = false;
  for (; i < text.size() && isDigit(text[i]); ++i, any = true) digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i, any = true) {
      digits += text[i];
      --pointShift;
    }
  }
  if (!any) c.valid = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool overflow = false;
    std::size_t start = i;
    unsigned long long e = parseMagnitude(text, i, overflow);
    // An exponent with no digits, or one beyond 2^40, makes the number invalid, which keeps valid
    // exponents far from the limits of long long when the shifts are added.
    if (i == start || overflow || e > (1ULL << 40)) c.valid = false;
    pointShift += negative ? -static_cast<long long>(e) : static_cast<long long>(e);
  }
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i != text.size()) c.valid = false;
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    // Zero has a single form, without sign or exponent, so "-0.00" equals "0". `valid` keeps what
    // the parse found, and text without digits also leaves here, marked invalid.
    c.negative = false;
    return c;
  }
  std::size_t last = digits.find_last_not_of('0');
  // Each trailing zero dropped from the digits raises the power of ten by one: "1500" becomes "15"
  // with exponent 2.
  c.exponent = pointShift + static_cast<long long>(digits.size() - 1 - last);
  c.digits = digits.substr(first, last - first + 1);
  return c;
}

// Decimal text with no fraction or exponent: parses exactly as an integer.
bool isIntegerText(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

long long saturatingLongLong(double d) {
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so those cases
  // are settled before the cast. The upper bound is 2^63, the first double too large; -2^63 itself
  // still fits.
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775808.0) return LLONG_MAX;
  if (d < -9223372036854775808.0) return LLONG_MIN;
  return static_cast<long long>(d);
}

unsigned long long saturatingUnsigned(double d) {
  if (std::isnan(d)) return 0;
  // Negative values go through the signed conversion and wrap modulo 2^64: -1.0 gives ULLONG_MAX,
  // while -0.5 truncates to 0.
  if (d < 0) return static_cast<unsigned long long>(saturatingLongLong(d));
  if (d >= 18446744073709551616.0) return ULLONG_MAX;
  return static_cast<unsigned long long>(d);
}

// ---------- Calendar arithmetic (days since 1970-01-01, proleptic Gregorian) ----------

long long daysFromCivil(long long y, long long m, long long d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end of a year.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. Subtracting 399 first turns the truncating division into
  // a floor for negative years, so `yoe` stays within 0 to 399.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  // The months from March onwards follow (153 * mp + 2) / 5 days, with March as 0. For 1970-01-01
  // the year is 1969 and the month 10, giving day 306 of the year.
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count at 1970-01-01 from the start of era 0: there doe is 135080 and four
  // eras are 584388 days, so the result is 0.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil(): it splits off the era, then the year, then the March-based
// month. For z = 0, doe is 135080, yoe 369 and doy 306, which lead to month 10, day 1; that is
// January, so the year 1969 moves up to 1970.
void civilFromDays(long long z, long long& y, int& m, int& d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  // Takes out the leap days seen so far in the era, so that dividing by 365 gives the year even on
  // the last day of a leap year.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

// ---------- Description in the platform's style ----------

bool needsQuotes(std::string_view s) {
  // An empty string needs quotes, or it would leave no trace in the output.
  if (s.empty()) return true;
  for (unsigned char c : s) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-' || c >= 0x80;
    if (!plain) return true;
  }
  return false;
}

void appendQuoted(std::string& out, std::string_view s) {
  if (!needsQuotes(s)) {
    out += s;
    return;
  }
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // Control characters without a short escape are written as \U and four hex digits, so byte
        // 1 becomes \U0001. With the terminator that takes 7 of the 8 bytes.
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\U%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string dateDescription(const DateValue& date) {
  UTCFields f = date.utcFields();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02d:%02d:%02d +0000", f.year, f.month, f.day, f.hour,
                f.minute, static_cast<int>(f.second));
  return buffer;
}

std::string dataDescription(const Data& data) {
  static const char* hex = "0123456789abcdef";
  std::string out = "<";
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Groups of four bytes are separated by a space: five bytes 1 to 5 print as <01020304 05>.
    if (i > 0 && i % 4 == 0) out += ' ';
    out += hex[data[i] >> 4];
    out += hex[data[i] & 15];
  }
  out += '>';
  return out;
}

// Dictionaries up to this size are searched linearly; larger ones keep a hash index.
constexpr std::size_t kIndexThreshold = 12;
// How many members or elements ahead of the one being released a release asks for: enough for the
// memory to answer several at once, few enough that what it brings is still there when used.
constexpr std::size_t kReleaseAhead = 6;

}  // namespace

// ---------- DateValue ----------

UTCFields DateValue::utcFields() const {
  UTCFields f;
  // Beyond about three billion years either way the fields are clamped rather than overflowing.
  constexpr double kLimit = 1e17;
  // Infinity and NaN read as 1970-01-01 00:00:00, since neither has calendar fields and std::clamp
  // gives no useful result for NaN.
  double s = std::isfinite(seconds) ? std::clamp(seconds, -kLimit, kLimit) : 0;
  // floor, not truncation, keeps the time of day non-negative before 1970: -1 second is day -1
  // with 86399 seconds left, that is 1969-12-31 23:59:59.
  double days = std::floor(s / 86400.0);
  double rest = s - days * 86400.0;
  if (rest < 0) rest = 0;
  // A tiny negative time such as -1e-20 falls on day -1, but adding 86400 to it rounds to a full
  // day. Stepping just below keeps the hour at 23 instead of 24.
  if (rest >= 86400.0) rest = std::nextafter(86400.0, 0.0);
  civilFromDays(static_cast<long long>(days), f.year, f.month, f.day);
  int whole = static_cast<int>(rest);
  f.hour = whole / 3600;
  f.minute = whole / 60 % 60;
  f.second = rest - (f.hour * 3600 + f.minute * 60);
  return f;
}

DateValue DateValue::fromUTCFields(const UTCFields& f) {
  // Fields outside their usual range carry over. Year 2025, month 14 gives index 24313, which is
  // year 2026, month 2; month 0 of 2026 gives December 2025.
  long long monthIndex = f.year * 12 + (f.month - 1);
  long long year = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  long long month = monthIndex - year * 12 + 1;
  // Days count on from the first of the month, so 30 February of a common year becomes 2 March,
  // and day 0 is the last day of the month before.
  long long days = daysFromCivil(year, month, 1) + (f.day - 1);
  return DateValue{static_cast<double>(days) * 86400.0 + f.hour * 3600.0 + f.minute * 60.0 + f.second};
}

// ---------- Dictionary ----------

// The members and their hash index in one block, with the number of dictionaries sharing them: the
// header, then `capacity` entries, then (for capacities above the threshold) the index's slots, each an
// entry position + 1 (0 marks an empty slot). The index is kept up to date while there are more members
// than the threshold; smaller dictionaries are searched linearly.
struct alignas(Dictionary::Entry) Dictionary::Storage {
  // A new block starts with one holder, the dictionary that created it. Copies of a dictionary
  // raise the count and release() lowers it; the one that lowers it from 1 destroys the block.
  std::atomic<std::uint32_t> sharers{1};
  // A member was handed out for writing: copies get storage of their own.
  bool handedOut = false;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  std::uint32_t slotCount = 0;  // a power of two, or 0 for a block without an index

  // The entries begin right after the header. Aligning the struct like Entry rounds its size up to
  // a multiple of that alignment, so the first entry is correctly aligned.
  Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
  const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
  // The position depends on `capacity`, not `count`, so create() has to set the capacity before
  // the slots are used, and a block cannot change its capacity in place.
  std::uint32_t* slots() { return reinterpret_cast<std::uint32_t*>(entries() + capacity); }
  const std::uint32_t* slots() const { return reinterpret_cast<const std::uint32_t*>(entries() + capacity); }
  // More than 12 members implies a capacity above 12, so a block that answers true here does have
  // slots.
  bool indexed() const { return count > kIndexThreshold; }

  static std::uint32_t slotsFor(std::size_t capacity) {
    if (capacity <= kIndexThreshold) return 0;
    // At most three slots in four taken: probes stay short and the block small.
    std::size_t slots = 32;
    while (slots * 3 < capacity * 4) slots *= 2;
    return static_cast<std::uint32_t>(slots);
  }

  static Storage* create(std::size_t capacity) {
    // The limit keeps the slot count, which can reach 2^31, within 32 bits.
    if (capacity > std::numeric_limits<std::uint32_t>::max() / 4) throw std::length_error("dictionary too large");
    std::uint32_t slotCount = slotsFor(capacity);
    void* block = ::operator new(sizeof(Storage) + capacity * sizeof(Entry) + slotCount * sizeof(std::uint32_t));
    // Only the header is constructed. Entries stay raw memory until placed one by one, and the
    // slots hold no meaningful values until rebuildIndex() fills them.
    auto* storage = new (block) Storage;
    storage->capacity = static_cast<std::uint32_t>(capacity);
    storage->slotCount = slotCount;
    return storage;
  }

  static void destroy(Storage* storage) noexcept {
    Entry* members = storage->entries();
    // `count` must equal the number of constructed entries, because exactly that many are
    // destroyed. copy() and fromMembers() raise it after each construction for this reason.
    std::size_t count = storage->count;
    // The members are walked in order, but releasing each one's own blocks in between hides the walk
    // from the processor's own look-ahead, so the lines are asked for here.
    const char* memberBytes = reinterpret_cast<const char*>(members);
    for (std::size_t offset = 0; offset < count * sizeof(Entry); offset += 64) __builtin_prefetch(memberBytes + offset);
    for (std::size_t i = 0; i < std::min(kReleaseAhead, count); ++i) members[i].second.prefetchHeld();
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kReleaseAhead < count) members[i + kReleaseAhead].second.prefetchHeld();
      std::destroy_at(members + i);
    }
    storage->~Storage();
    ::operator delete(storage);
  }

  // A block of its own holding copies of the members.
  Storage* copy() const {
    Storage* own = create(count);
    try {
      for (const Entry& entry : std::span(entries(), count)) {
        new (own->entries() + own->count) Entry(entry);
        // Raised only once the entry exists, so if copying a later entry throws, destroy()
        // releases just the finished ones.
        ++own->count;
      }
    } catch (...) {
      destroy(own);
      throw;
    }
    own->rebuildIndex();
    return own;
  }

  // This block's members moved into a larger block; this one is freed.
  Storage* grow(std::size_t newCapacity) {
    Storage* larger = create(newCapacity);
    larger->handedOut = handedOut;
    // Moves the entries out of this block, so no other dictionary may share it; the callers get it
    // from writable(), which sees to that. destroy() then ends the moved-from entries and frees
    // the block.
    std::uninitialized_move_n(entries(), count, larger->entries());
    larger->count = count;
    larger->rebuildIndex();
    destroy(this);
    return larger;
  }

  // The only dictionary holding it. The acquire pairs with the release of whoever let go last, so what
  // they read is done before this one writes.
  bool unshared() const { return sharers.load(std::memory_order_acquire) == 1; }

  std::size_t find(std::string_view key) const {
    if (!indexed()) return findAmong(key);
    return findIndexed(key, DictionaryKey::hashOf(key));
  }
  std::size_t find(const DictionaryKey& key) const {
    if (!indexed()) return findAmong(key);
    return findIndexed(key, key.hash());
  }
  template <typename Key>
  std::size_t findAmong(const Key& key) const {
    const Entry* members = entries();
    for (std::size_t i = 0; i < count; ++i) {
      if (members[i].first == key) return i;
    }
    return npos;
  }
  std::size_t findIndexed(std::string_view key, std::uint64_t hash) const {
    const Entry* members = entries();
    const std::uint32_t* table = slots();
    std::size_t mask = slotCount - 1;
    // Linear probing: starts at the hash's low bits and steps on, wrapping by the mask, until it
    // meets the key or an empty slot. Masking works because slotCount is a power of two.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      std::uint32_t position = table[slot];
      if (position == 0) return npos;
      if (members[position - 1].first == key) return position - 1;
    }
  }

  // Indexes the last member, just added. A member whose key is already present gets no slot, so the
  // earlier one stays the one found.
  void indexLast() {
    if (!indexed()) return;
    // Crossing from 12 to 13 members is when the index first becomes valid. Its slots may be
    // unset, or stale from before a removal, so all members are entered afresh.
    if (count == kIndexThreshold + 1) {
      rebuildIndex();
      return;
    }
    std::size_t position = count - 1;
    std::uint32_t* table = slots();
    std::size_t mask = slotCount - 1;
    std::size_t slot = entries()[position].first.hash() & mask;
    while (table[slot] != 0) {
      if (entries()[table[slot] - 1].first == entries()[position].first) return;
      slot = (slot + 1) & mask;
    }
    table[slot] = static_cast<std::uint32_t>(position + 1);
  }

  // false when two members have the same key (the first stays the one found).
  bool rebuildIndex() {
    if (!indexed()) return true;
    std::uint32_t* table = slots();
    // Everything is cleared first because positions may have shifted and old slots would point to
    // the wrong members.
    std::fill(table, table + slotCount, 0u);
    std::size_t mask = slotCount - 1;
    const Entry* members = entries();
    bool unique = true;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t slot = members[i].first.hash() & mask;
      while (table[slot] != 0) {
        if (members[table[slot] - 1].first == members[i].first) {
          unique = false;
          break;
        }
        slot = (slot + 1) & mask;
      }
      // After a break on a repeated key the slot is occupied, so the later member gets none.
      if (table[slot] == 0) table[slot] = static_cast<std::uint32_t>(i + 1);
    }
    return unique;
  }

  // false when two members have the same key.
  bool keysAreUnique() {
    // For larger blocks the check doubles as the building of the index, which a newly filled block
    // needs anyway. Small ones compare pairs, at most 66 for 12 members.
    if (indexed()) return rebuildIndex();
    const Entry* members = entries();
    for (std::size_t i = 1; i < count; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (members[i].first == members[j].first) return false;
      }
    }
    return true;
  }
};

Dictionary::Dictionary() = default;

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  // Room is made once up front; set() then lets a later entry replace the value of an earlier one
  // with the same key.
  reserve(entries.size());
  for (const Entry& e : entries) set(e.first, e.second);
}

Dictionary::Dictionary(const Dictionary& other) {
  if (!other.storage_) return;
  // A caller may still hold a pointer from the non-const get() and write through it. Sharing the
  // block would let that write show in the copy, so the members are copied instead.
  if (other.storage_->handedOut) {
    storage_ = other.storage_->copy();
  } else {
    // Relaxed order is enough here: `other` already keeps the block alive, and raising the count
    // publishes nothing.
    other.storage_->sharers.fetch_add(1, std::memory_order_relaxed);
    storage_ = other.storage_;
  }
}

Dictionary::Dictionary(Dictionary&& other) noexcept : storage_(std::exchange(other.storage_, nullptr)) {}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  if (storage_ == other.storage_) return *this;
  // The copy is made before this dictionary lets go: `other` may live inside one of its members.
  Dictionary copy(other);
  std::swap(storage_, copy.storage_);
  return *this;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this != &other) {
    release();
    storage_ = std::exchange(other.storage_, nullptr);
  }
  return *this;
}

Dictionary::~Dictionary() { release(); }

void Dictionary::release() noexcept {
  // The holder that takes the count from 1 to 0 destroys the block. Acquire-release order makes
  // the other holders' earlier use of it happen before the destruction.
  if (storage_ && storage_->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1) Storage::destroy(storage_);
  storage_ = nullptr;
}

// The gate for changes to members: it makes a first block, or leaves a shared one to its other
// holders and continues on a copy. Entry pointers fetched before the call may belong to the old
// block, so callers take them afterwards.
Dictionary::Storage& Dictionary::writable() {
  if (!storage_) {
    storage_ = Storage::create(4);
  } else if (!storage_->unshared()) {
    Storage* own = storage_->copy();
    release();
    storage_ = own;
  }
  return *storage_;
}

std::size_t Dictionary::find(std::string_view key) const { return storage_ ? storage_->find(key) : npos; }

Dictionary Dictionary::fromEntries(std::vector<Entry> entries) {
  if (entries.empty()) return Dictionary();
  std::vector<DictionaryKey> keys;
  std::vector<Value> values;
  keys.reserve(entries.size());
  values.reserve(entries.size());
  for (Entry& entry : entries) {
    keys.push_back(std::move(entry.first));
    values.push_back(std::move(entry.second));
  }
  return fromMembers(keys, values);
}

Dictionary Dictionary::fromMembers(std::span<DictionaryKey> keys, std::span<Value> values) {
  Dictionary dictionary;
  // Keys and values pair up by position; whatever the longer span has beyond the shorter one is
  // ignored.
  std::size_t count = std::min(keys.size(), values.size());
  if (count == 0) return dictionary;
  Storage* storage = Storage::create(count);
  dictionary.storage_ = storage;
  Entry* members = storage->entries();
  for (std::size_t i = 0; i < count; ++i) {
    // Moving a string and a value does not throw, so the count stays exact.
    new (members + i) Entry(std::move(keys[i]), std::move(values[i]));
    ++storage->count;
  }
  if (storage->keysAreUnique()) return dictionary;
  // Rare: repeated keys take the slow road through set().
  Dictionary merged;
  merged.reserve(count);
  // Members a=1, b=2, a=3 become a=3, b=2: the key keeps its first place and takes its last value.
  // The emptied entries are destroyed together with `dictionary`.
  for (Entry& entry : std::span(members, count)) merged.set(std::move(entry.first), std::move(entry.second));
  return merged;
}

void Dictionary::set(DictionaryKey key, Value value) {
  Storage& storage = writable();
  std::size_t position = storage.find(key);
  if (position != npos) {
    // Replacing a value leaves keys and positions unchanged, so the index needs no update.
    storage.entries()[position].second = std::move(value);
    return;
  }
  append(std::move(key), std::move(value));
}

// Adds without looking for the key; set() has already established that it is absent.
void Dictionary::append(DictionaryKey key, Value value) {
  Storage* storage = &writable();
  if (storage->count == storage->capacity) storage = storage_ = storage->grow(std::size_t{storage->capacity} * 2);
  new (storage->entries() + storage->count) Entry(std::move(key), std::move(value));
  ++storage->count;
  storage->indexLast();
}

void Dictionary::reserve(std::size_t count) {
  // A request no larger than the present size returns early and does not split a shared block.
  if (count <= size()) return;
  Storage& storage = writable();
  if (count > storage.capacity) storage_ = storage.grow(count);
}

const Value* Dictionary::get(std::string_view key) const {
  std::size_t position = find(key);
  return position == npos ? nullptr : &storage_->entries()[position].second;
}

Value* Dictionary::get(std::string_view key) {
  // A miss returns before writable(), so looking for an absent key neither copies a shared block
  // nor marks it as handed out.
  if (find(key) == npos) return nullptr;
  Storage& storage = writable();
  // Set on a block this dictionary alone holds. From now on the copy constructor duplicates it,
  // until clear() takes the mark away.
  storage.handedOut = true;
  return &storage.entries()[storage.find(key)].second;
}

bool Dictionary::contains(std::string_view key) const { return find(key) != npos; }

bool Dictionary::remove(std::string_view key) {
  if (find(key) == npos) return false;
  Storage& storage = writable();
  Entry* members = storage.entries();
  std::size_t position = storage.find(key);
  // Closes the gap by moving later members down one place, which preserves insertion order and
  // leaves a moved-from entry at the end to destroy.
  std::move(members + position + 1, members + storage.count, members + position);
  std::destroy_at(members + storage.count - 1);
  --storage.count;
  // Every position after the removed member has changed, so the index is rebuilt; removal costs
  // time proportional to the size.
  storage.rebuildIndex();
  return true;
}

void Dictionary::clear() {
  // A block held alone is emptied and kept for reuse. A shared one is merely let go, so the other
  // dictionaries keep their members.
  if (storage_ && storage_->unshared()) {
    std::destroy_n(storage_->entries(), storage_->count);
    storage_->count = 0;
    storage_->handedOut = false;
  } else {
    release();
  }
}

std::size_t Dictionary::size() const { return storage_ ? storage_->count : 0; }
bool Dictionary::empty() const { return size() == 0; }

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (const Entry& e : *this) out.push_back(e.first);
  return out;
}

const Dictionary::Entry* Dictionary::begin() const { return storage_ ? storage_->entries() : nullptr; }
const Dictionary::Entry* Dictionary::end() const { return storage_ ? storage_->entries() + storage_->count : nullptr; }

// Order does not matter: with equal sizes, each member is looked up by key in the other dictionary
// and the values are compared, recursively for containers.
bool Dictionary::operator==(const Dictionary& other) const {
  if (size() != other.size()) return false;
  for (const Entry& e : *this) {
    const Value* theirs = other.get(e.first);
    if (!theirs || !(*theirs == e.second)) return false;
  }
  return true;
}

// ---------- Value ----------

Value::Value(const Value& other) {
  // Kinds with a constructor of their own are copy-constructed in place. The rest, among them
  // null, booleans, plain numbers and dates, are copied as 8 raw bytes together with the type.
  switch (other.type_) {
    case Type::Decimal: make<foundation::Decimal>(Type::Decimal, *other.payload<foundation::Decimal>()); break;
    case Type::String: make<PackedText>(Type::String, *other.payload<PackedText>()); break;
    case Type::Data: make<foundation::Data>(Type::Data, *other.payload<foundation::Data>()); break;
    case Type::Array: make<foundation::Array>(Type::Array, *other.payload<foundation::Array>()); break;
    case Type::Dictionary: make<foundation::Dictionary>(Type::Dictionary, *other.payload<foundation::Dictionary>()); break;
    default:
      std::memcpy(storage_, other.storage_, 8);
      type_ = other.type_;
      break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copied before this value lets go: `other` may live inside it.
    Value copy(other);
    if (holdsBlock()) release();
    takeFrom(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Moving into a local first keeps the content alive when release() destroys the container that
    // `other` sits in.
    Value moved(std::move(other));  // `other` may live inside this value
    if (holdsBlock()) release();
    takeFrom(moved);
  }
  return *this;
}

void Value::prefetchHeld() const noexcept {
  // Releasing writes to the block (the allocator links it into its free list), hence the write hint.
  switch (type_) {
    case Type::Dictionary:
      if (const auto* storage = payload<foundation::Dictionary>()->storage_) __builtin_prefetch(storage, 1);
      break;
    case Type::String:
      if (const char* bytes = payload<PackedText>()->outsideBytes()) __builtin_prefetch(bytes, 1);
      break;
    case Type::Array: __builtin_prefetch(payload<foundation::Array>()->data(), 1); break;
    default: break;
  }
}

void Value::release() noexcept {
  // The type becomes null before anything is destroyed, so the value no longer claims a payload
  // whose destructor has run, and a second release() does nothing.
  Type type = std::exchange(type_, Type::Null);
  switch (type) {
    case Type::Decimal: payload<foundation::Decimal>()->~Decimal(); break;
    case Type::String: payload<PackedText>()->~PackedText(); break;
    case Type::Data: payload<foundation::Data>()->~Data(); break;
    case Type::Dictionary: payload<foundation::Dictionary>()->~Dictionary(); break;
    case Type::Array: {
      // The elements are released in order, each asked for a few elements ahead; the vector then
      // destroys nulls.
      foundation::Array& elements = *payload<foundation::Array>();
      std::size_t count = elements.size();
      for (std::size_t i = 0; i < std::min(kReleaseAhead, count); ++i) elements[i].prefetchHeld();
      for (std::size_t i = 0; i < count; ++i) {
        if (i + kReleaseAhead < count) elements[i + kReleaseAhead].prefetchHeld();
        if (elements[i].holdsBlock()) elements[i].release();
      }
      elements.~Array();
      break;
    }
    default: break;
  }
}

bool Value::isNumber() const {
  switch (type()) {
    case Type::Bool:
    case Type::Int:
    case Type::UInt:
    case Type::Real:
    case Type::Decimal:
      return true;
    default:
      return false;
  }
}

long long Value::longLongValue() const {
  switch (type()) {
    case Type::Bool: return *payload<bool>() ? 1 : 0;
    case Type::Int: return *payload<std::int64_t>();
    // Values above LLONG_MAX wrap instead of saturating, so 2^64 - 1 reads as -1; reals, in
    // contrast, saturate.
    case Type::UInt: return static_cast<long long>(*payload<std::uint64_t>());
    case Type::Real: return saturatingLongLong(*payload<double>());
    case Type::Decimal: {
      std::string_view number = payload<foundation::Decimal>()->text();
      // Whole decimals are read digit by digit because a double would round them above 2^53:
      // 9007199254740993 would turn into 9007199254740992. Text with a point or exponent goes
      // through double and is truncated.
      return isIntegerText(number) ? text::longLongValue(number) : saturatingLongLong(text::doubleValue(number));
    }
    case Type::String: return text::longLongValue(payload<PackedText>()->view());
    default: return 0;
  }
}

unsigned long long Value::unsignedLongLongValue() const {
  switch (type()) {
    case Type::Bool: return *payload<bool>() ? 1 : 0;
    // Negative integers wrap modulo 2^64, so -1 gives ULLONG_MAX, as "-1" does in text.
    case Type::Int: return static_cast<unsigned long long>(*payload<std::int64_t>());
    case Type::UInt: return *payload<std::uint64_t>();
    case Type::Real: return saturatingUnsigned(*payload<double>());
    case Type::Decimal: {
      std::string_view number = payload<foundation::Decimal>()->text();
      return isIntegerText(number) ? textUnsignedLongLong(number) : saturatingUnsigned(text::doubleValue(number));
    }
    case Type::String: return textUnsignedLongLong(payload<PackedText>()->view());
    default: return 0;
  }
}

int Value::intValue() const {
  // Text saturates as the platform's string views do; numbers keep their low 32 bits as its number views do.
  if (const PackedText* s = asString()) return text::intValue(s->view());
  return static_cast<int>(longLongValue());
}

double Value::doubleValue() const {
  switch (type()) {
    case Type::Bool: return *payload<bool>() ? 1.0 : 0.0;
    case Type::Int: return static_cast<double>(*payload<std::int64_t>());
    case Type::UInt: return static_cast<double>(*payload<std::uint64_t>());
    case Type::Real: return *payload<double>();
    case Type::Decimal: return text::doubleValue(payload<foundation::Decimal>()->text());
    case Type::String: return text::doubleValue(payload<PackedText>()->view());
    default: return 0;
  }
}

bool Value::boolValue() const {
  switch (type()) {
    case Type::Bool: return *payload<bool>();
    case Type::Int: return *payload<std::int64_t>() != 0;
    case Type::UInt: return *payload<std::uint64_t>() != 0;
    case Type::Real: return *payload<double>() != 0;
    // Looks for a significant digit rather than converting, so 1e-400, which a double would round
    // to zero, still counts as true, and "0.00" as false.
    case Type::Decimal: return !canonicalOf(payload<foundation::Decimal>()->text()).digits.empty();
    case Type::String: return text::boolValue(payload<PackedText>()->view());
    default: return false;
  }
}

std::string Value::stringValue() const {
  switch (type()) {
    case Type::Null: return {};
    case Type::Bool: return *payload<bool>() ? "1" : "0";
    case Type::Int: return std::to_string(*payload<std::int64_t>());
    case Type::UInt: return std::to_string(*payload<std::uint64_t>());
    case Type::Real: return text::fromDouble(*payload<double>());
    case Type::Decimal: return std::string(payload<foundation::Decimal>()->text());
    case Type::String: return payload<PackedText>()->str();
    // Data, dates and containers use their description. describe() handles these kinds itself and
    // calls stringValue() only for numbers and strings, so the two do not call each other
    // endlessly.
    default: return description();
  }
}

const Value& Value::operator[](std::string_view key) const {
  // A missing key or a value of another kind yields this shared null, which lives on after the
  // call. Lookups can therefore be chained, as in v["a"]["b"], without a check at each step.
  static const Value null;
  if (const foundation::Dictionary* d = asDictionary()) {
    if (const Value* v = d->get(key)) return *v;
  }
  return null;
}

const Value& Value::operator[](std::size_t index) const {
  static const Value null;
  if (const foundation::Array* a = asArray()) {
    if (index < a->size()) return (*a)[index];
  }
  return null;
}

// Text and data count as 0 too; only arrays and dictionaries have elements here.
std::size_t Value::count() const {
  if (const foundation::Array* a = asArray()) return a->size();
  if (const foundation::Dictionary* d = asDictionary()) return d->size();
  return 0;
}

namespace {

// Numbers of different kinds compare by their exact value.
bool numbersEqual(const Value& a, const Value& b) {
  using T = Value::Type;
  auto integral = [](const Value& v) { return v.type() == T::Bool || v.type() == T::Int || v.type() == T::UInt; };
  auto canonical = [](const Value& v) {
    switch (v.type()) {
      case T::Decimal: return canonicalOf(v.asDecimal()->text());
      case T::Real: return canonicalOf(text::fromDouble(v.doubleValue()));
      case T::Int: return canonicalOf(std::to_string(v.longLongValue()));
      default: return canonicalOf(std::to_string(v.unsignedLongLongValue()));
    }
  };
  if (integral(a) && integral(b)) {
    // Signs are compared first because Int -1 and UInt 2^64 - 1 have the same 64 bits and would
    // otherwise look equal. Booleans take part as 0 and 1.
    bool aNegative = a.type() == T::Int && a.longLongValue() < 0;
    bool bNegative = b.type() == T::Int && b.longLongValue() < 0;
    if (aNegative != bNegative) return false;
    return a.unsignedLongLongValue() == b.unsignedLongLongValue();
  }
  if (a.type() == T::Real && b.type() == T::Real) return a.doubleValue() == b.doubleValue();
  if ((a.type() == T::Real && integral(b)) || (integral(a) && b.type() == T::Real)) {
    const Value& real = a.type() == T::Real ? a : b;
    const Value& whole = a.type() == T::Real ? b : a;
    double d = real.doubleValue();
    // A real with a fraction, an infinity or a NaN equals no integer.
    if (!std::isfinite(d) || d != std::trunc(d)) return false;
    if (d < 0) {
      // The real is converted to an integer, not the other way round: 9007199254740993 as a double
      // would round to 9007199254740992 and match it wrongly. The range test keeps the cast
      // defined.
      return whole.type() == T::Int && d >= -9223372036854775808.0 && static_cast<long long>(d) == whole.longLongValue();
    }
    if (d >= 18446744073709551616.0) return false;
    // Without this, a negative integer would be read as a huge unsigned number and could match a
    // real near 2^64.
    if (whole.type() == T::Int && whole.longLongValue() < 0) return false;
    return static_cast<unsigned long long>(d) == whole.unsignedLongLongValue();
  }
  if (a.type() == T::Real || b.type() == T::Real) {
    double d = (a.type() == T::Real ? a : b).doubleValue();
    // From here a real meets a decimal. Infinity and NaN have no digits to compare, so they equal
    // no decimal.
    if (!std::isfinite(d)) return false;
  }
  Canonical ca = canonical(a);
  Canonical cb = canonical(b);
  if (!ca.valid || !cb.valid) {
    // Decimals whose text does not parse as a number are equal only when their texts match
    // exactly; an invalid one never equals a number of another kind.
    return a.type() == T::Decimal && b.type() == T::Decimal && a.asDecimal()->text() == b.asDecimal()->text();
  }
  return ca == cb;
}

// Declared ahead because describe() and describeNested() call each other, once per nesting level.
void describe(const Value& value, std::string& out, int level);

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 4, ' '); }

void describeNested(const Value& value, std::string& out, int level) {
  // Strings inside a container are quoted where needed, while a string at the top level is printed
  // as it is.
  if (value.isString()) {
    appendQuoted(out, *value.asString());
  } else {
    describe(value, out, level);
  }
}

void describe(const Value& value, std::string& out, int level) {
  using T = Value::Type;
  switch (value.type()) {
    case T::Null: out += "<null>"; break;
    case T::Data: out += dataDescription(*value.asData()); break;
    case T::Date: out += dateDescription(*value.asDate()); break;
    case T::Array: {
      out += "(\n";
      const Array& array = *value.asArray();
      for (std::size_t i = 0; i < array.size(); ++i) {
        indent(out, level + 1);
        describeNested(array[i], out, level + 1);
        // Array elements are separated by commas with none after the last, whereas each dictionary
        // member below ends in a semicolon.
        if (i + 1 < array.size()) out += ',';
        out += '\n';
      }
      indent(out, level);
      out += ')';
      break;
    }
    case T::Dictionary: {
      out += "{\n";
      for (const Dictionary::Entry& entry : *value.asDictionary()) {
        indent(out, level + 1);
        appendQuoted(out, entry.first);
        out += " = ";
        describeNested(entry.second, out, level + 1);
        out += ";\n";
      }
      indent(out, level);
      out += '}';
      break;
    }
    default: out += value.stringValue(); break;
  }
}

}  // namespace

bool Value::operator==(const Value& other) const {
  // Tested before the types, so numbers of different kinds, such as Int 1 and Real 1.0, can be
  // equal. Past this line values of different kinds never are.
  if (isNumber() && other.isNumber()) return numbersEqual(*this, other);
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::String: return *asString() == *other.asString();
    case Type::Data: return *asData() == *other.asData();
    case Type::Date: return *asDate() == *other.asDate();
    case Type::Array: return *asArray() == *other.asArray();
    case Type::Dictionary: return *asDictionary() == *other.asDictionary();
    default: return true;  // null
  }
}

std::string Value::description() const {
  std::string out;
  describe(*this, out, 0);
  return out;
}

}  // namespace platform::foundation
