#pragma once
// Random (version 4) UUIDs from the OS random source, written as the platform writes them: 36
// upper-case hexadecimal characters in groups of 8, 4, 4, 4 and 12 joined by hyphens.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class UUID {
 public:
  static UUID create();
  static std::string newString() { return create().string(); }
  // Accepts either case; nullopt for anything but the 36-character form.
  static std::optional<UUID> parse(std::string_view text);

  std::string string() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  bool operator==(const UUID&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace platform::foundation
