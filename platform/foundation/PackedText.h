#pragma once
// An immutable text packed into 31 bytes: a text of up to 30 bytes is kept in place, a longer one in a
// block of its own. Values hold their strings this way, so a value is 32 bytes and the short texts of a
// reply (ids, dates, names) allocate nothing. A PackedText reads as a std::string_view and converts to a
// std::string.
#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform::foundation {

class PackedText {
 public:
  PackedText() noexcept { bytes_[kTag] = 0; }
  PackedText(std::string_view text);
  PackedText(const std::string& text) : PackedText(std::string_view(text)) {}
  PackedText(const char* text) : PackedText(std::string_view(text)) {}
  PackedText(const PackedText& other) : PackedText(other.view()) {}
  // A moved-from text is empty.
  PackedText(PackedText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  PackedText& operator=(const PackedText& other);
  PackedText& operator=(PackedText&& other) noexcept;
  ~PackedText() {
    if (outside()) delete[] outsideData();
  }

  std::string_view view() const {
    if (!outside()) return std::string_view(bytes_, static_cast<unsigned char>(bytes_[kTag]));
    std::size_t size;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return std::string_view(outsideData(), size);
  }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  const char* data() const { return view().data(); }
  std::size_t size() const { return view().size(); }
  std::size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](std::size_t i) const { return view()[i]; }
  std::size_t find(std::string_view part, std::size_t from = 0) const { return view().find(part, from); }
  std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }
  bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
  bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
  std::string substr(std::size_t at, std::size_t count = std::string_view::npos) const {
    return std::string(view().substr(at, count));
  }
  // Where the text's bytes live when they are not in place (for a release to ask for them early).
  const char* outsideBytes() const { return outside() ? outsideData() : nullptr; }

  friend bool operator==(const PackedText& a, const PackedText& b) { return a.view() == b.view(); }
  friend bool operator==(const PackedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const PackedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const PackedText& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const PackedText& a, const PackedText& b) { return a.view() <=> b.view(); }
  friend auto operator<=>(const PackedText& a, std::string_view b) { return a.view() <=> b; }
  friend std::string operator+(const PackedText& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(const PackedText& a, const char* b) { return a.str().append(b); }
  friend std::string operator+(const PackedText& a, const std::string& b) { return a.str().append(b); }
  friend std::string operator+(std::string_view a, const PackedText& b) { return std::string(a).append(b.view()); }
  friend std::string operator+(const std::string& a, const PackedText& b) { return std::string(a).append(b.view()); }
  friend std::string operator+(const char* a, const PackedText& b) { return std::string(a).append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const PackedText& text);

 private:
  // The last byte is the in-place length, or kOutside when the first bytes hold the text's address and size.
  static constexpr std::size_t kTag = 30;
  static constexpr char kOutside = -1;

  bool outside() const { return bytes_[kTag] == kOutside; }
  char* outsideData() const {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }

  char bytes_[kTag + 1];
};

}  // namespace platform::foundation
