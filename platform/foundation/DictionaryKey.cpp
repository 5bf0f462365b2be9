#include "platform/foundation/DictionaryKey.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

namespace platform::foundation {
namespace {

// Keys longer than this, and keys met once the table is full, are counted rather than kept: the table
// bounds what hostile or unusual input can make the program keep.
constexpr std::size_t kLongestKeptKey = 64;
constexpr std::size_t kMostKeptKeys = 8192;
constexpr std::size_t kTableSlots = 2 * kMostKeptKeys;  // a power of two
// Each thread remembers the kept keys it met last, so a reader finds them without taking the lock.
constexpr std::size_t kCacheSlots = 1024;  // a power of two

// hashOf() of the empty text, for the empty key made before any code runs.
constexpr std::uint64_t emptyTextHash() {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 32);
}

// Whether a kept text is `text`: keys are short, so this compares eight bytes at a time in place
// rather than calling out for each.
bool sameText(const std::string& kept, std::string_view text) {
  std::size_t n = text.size();
  if (kept.size() != n) return false;
  const char* a = kept.data();
  const char* b = text.data();
  if (n < 8) {
    if (n < 4) {
      for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
      return true;
    }
    std::uint32_t x, y, xLast, yLast;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    std::memcpy(&xLast, a + n - 4, 4);
    std::memcpy(&yLast, b + n - 4, 4);
    return x == y && xLast == yLast;
  }
  std::uint64_t x, y;
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  std::memcpy(&x, a + n - 8, 8);
  std::memcpy(&y, b + n - 8, 8);
  return x == y;
}

}  // namespace

// Eight bytes at a time, the last eight (or fewer) read at once: keys are short.
std::uint64_t DictionaryKey::hashOf(std::string_view key) {
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
  auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  };
  std::uint64_t word = 0;
  if (n >= 8) {
    for (; n > 8; p += 8, n -= 8) {
      std::memcpy(&word, p, 8);
      mix(word);
    }
    std::memcpy(&word, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    word = first | (std::uint64_t{last} << 32);
  } else if (n > 0) {
    word = static_cast<unsigned char>(p[0]) | (static_cast<unsigned>(static_cast<unsigned char>(p[n / 2])) << 8) |
           (static_cast<unsigned>(static_cast<unsigned char>(p[n - 1])) << 16);
  }
  mix(word);
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 32);
}

const DictionaryKey::Block* DictionaryKey::keptBlock(std::string_view text, std::uint64_t hash) {
  struct Table {
    std::mutex lock;
    std::vector<const Block*> slots = std::vector<const Block*>(kTableSlots, nullptr);
    std::size_t count = 0;
  };
  // Kept blocks live as long as the program: values holding them may outlive any thread or table.
  static Table& table = *new Table;
  thread_local const Block* cache[kCacheSlots] = {};

  const Block*& cached = cache[hash & (kCacheSlots - 1)];
  if (cached && cached->hash == hash && sameText(cached->text, text)) return cached;
  if (text.size() > kLongestKeptKey) return nullptr;

  std::lock_guard guard(table.lock);
  std::size_t mask = kTableSlots - 1;
  std::size_t slot = hash & mask;
  for (; table.slots[slot]; slot = (slot + 1) & mask) {
    const Block* kept = table.slots[slot];
    if (kept->hash == hash && kept->text == text) return cached = kept;
  }
  if (table.count == kMostKeptKeys) return nullptr;
  auto* kept = new Block{std::string(text), hash, 0};
  table.slots[slot] = kept;
  ++table.count;
  return cached = kept;
}

constinit const DictionaryKey::Block DictionaryKey::kEmpty{std::string(), emptyTextHash(), 0};

DictionaryKey::DictionaryKey() : bits_(emptyBits()) {}

DictionaryKey::DictionaryKey(std::string_view text) {
  if (text.empty()) {
    bits_ = emptyBits();
    return;
  }
  std::uint64_t hash = hashOf(text);
  if (const Block* kept = keptBlock(text, hash)) {
    bits_ = reinterpret_cast<std::uintptr_t>(kept);
    return;
  }
  bits_ = reinterpret_cast<std::uintptr_t>(new Block{std::string(text), hash, 1}) | kCounted;
}

DictionaryKey& DictionaryKey::operator=(const DictionaryKey& other) noexcept {
  if (other.bits_ & kCounted) other.holdCounted();
  if (bits_ & kCounted) dropCounted();
  bits_ = other.bits_;
  return *this;
}

DictionaryKey& DictionaryKey::operator=(DictionaryKey&& other) noexcept {
  if (this != &other) {
    if (bits_ & kCounted) dropCounted();
    bits_ = std::exchange(other.bits_, emptyBits());
  }
  return *this;
}

void DictionaryKey::holdCounted() const noexcept {
  auto* counted = const_cast<Block*>(block());
  std::atomic_ref<std::uint32_t>(counted->holders).fetch_add(1, std::memory_order_relaxed);
}

void DictionaryKey::dropCounted() noexcept {
  auto* counted = const_cast<Block*>(block());
  if (std::atomic_ref<std::uint32_t>(counted->holders).fetch_sub(1, std::memory_order_acq_rel) == 1) delete counted;
}

std::ostream& operator<<(std::ostream& out, const DictionaryKey& key) { return out << key.str(); }

}  // namespace platform::foundation
