#pragma once
// The key of a dictionary member: an immutable text that copies share. The keys readers meet over and
// over ("id", "screen_name", "profile_image_url") are made once for the whole program and kept, so a
// member's key costs one pointer and copying or dropping it costs nothing; any other key is counted and
// freed with its last holder. A key reads as the std::string it holds.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace platform::foundation {

class DictionaryKey {
 public:
  DictionaryKey();
  DictionaryKey(std::string_view text);
  DictionaryKey(const std::string& text) : DictionaryKey(std::string_view(text)) {}
  DictionaryKey(const char* text) : DictionaryKey(std::string_view(text)) {}
  DictionaryKey(const DictionaryKey& other) noexcept : bits_(other.bits_) {
    if (bits_ & kCounted) holdCounted();
  }
  // A moved-from key is the empty key.
  DictionaryKey(DictionaryKey&& other) noexcept : bits_(std::exchange(other.bits_, emptyBits())) {}
  DictionaryKey& operator=(const DictionaryKey& other) noexcept;
  DictionaryKey& operator=(DictionaryKey&& other) noexcept;
  ~DictionaryKey() {
    if (bits_ & kCounted) dropCounted();
  }

  const std::string& str() const { return block()->text; }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  std::size_t size() const { return str().size(); }
  bool empty() const { return str().empty(); }
  // The dictionaries' hash of the text, worked out once when the key was made.
  std::uint64_t hash() const { return block()->hash; }

  static std::uint64_t hashOf(std::string_view text);

  // A kept key is the only kept key with its text, so two kept keys are equal only when they are one.
  friend bool operator==(const DictionaryKey& a, const DictionaryKey& b) {
    if (a.bits_ == b.bits_) return true;
    if (((a.bits_ | b.bits_) & kCounted) == 0) return false;
    return a.hash() == b.hash() && a.str() == b.str();
  }
  friend bool operator==(const DictionaryKey& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const DictionaryKey& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const DictionaryKey& a, const char* b) { return a.str() == b; }
  friend auto operator<=>(const DictionaryKey& a, const DictionaryKey& b) { return a.str() <=> b.str(); }
  friend std::string operator+(const DictionaryKey& a, std::string_view b) { return a.str() + std::string(b); }
  friend std::string operator+(std::string_view a, const DictionaryKey& b) { return std::string(a) + b.str(); }
  friend std::string operator+(const std::string& a, const DictionaryKey& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const DictionaryKey& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const DictionaryKey& key);

 private:
  struct Block {
    std::string text;
    std::uint64_t hash = 0;
    std::uint32_t holders = 1;  // counted keys only; changed atomically
  };
  // The block's address, with the low bit set for a counted block (kept ones need no count).
  static constexpr std::uintptr_t kCounted = 1;

  const Block* block() const { return reinterpret_cast<const Block*>(bits_ & ~kCounted); }
  void holdCounted() const noexcept;
  void dropCounted() noexcept;
  static const Block* keptBlock(std::string_view text, std::uint64_t hash);
  static std::uintptr_t emptyBits() { return reinterpret_cast<std::uintptr_t>(&kEmpty); }
  static const Block kEmpty;

  std::uintptr_t bits_;
};

}  // namespace platform::foundation
