/*
 * Converts between bytes and Base64 text, four characters to three bytes. The decoder gathers
 * six-bit values into a group and writes bytes when the group is full or "=" arrives; the encoder
 * packs three bytes into a 24-bit word and cuts it into four indexes.
 */
#include "ZTTwitterBase64.h"

#include <array>

namespace veltrin {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 0 to 63, or -1 for a character outside the alphabet, line feeds included; "a" gives 26.
int sextetOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

platform::foundation::Data dataWithBase64EncodedString(std::optional<std::string_view> text) {
  platform::foundation::Data bytes;
  if (!text) return bytes;
  bytes.reserve(text->size() / 4 * 3 + 3);
  // Values stay from one group to the next: a lone value before "=" pairs with the one left behind.
  std::array<std::uint8_t, 4> group{};
  std::size_t filled = 0;
  auto emit = [&bytes, &group](std::size_t count) {
    // "TWE=" has the values 19, 22 and 4: 19 << 2 | 22 >> 4 is 77 ("M"), and the low eight bits of
    // 22 << 4 | 4 >> 2 are 97 ("a"). Three values filled means two bytes are kept.
    const std::uint8_t out[3] = {
        static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)),
        static_cast<std::uint8_t>((group[1] << 4) | (group[2] >> 2)),
        static_cast<std::uint8_t>((group[2] << 6) | group[3]),
    };
    bytes.insert(bytes.end(), out, out + count);
  };
  for (unsigned char c : *text) {
    if (c == '=') {
      if (filled == 1 || filled == 2) emit(1);
      if (filled == 3) emit(2);
      return bytes;
    }
    int value = sextetOf(c);
    if (value < 0) continue;
    group[filled++] = static_cast<std::uint8_t>(value);
    if (filled == 4) {
      emit(3);
      filled = 0;
    }
  }
  return bytes;
}

std::string base64EncodingWithLineLength(const std::uint8_t* bytes, std::size_t length, unsigned lineLength) {
  std::string text;
  std::size_t groups = (length + 2) / 3;
  text.reserve(groups * 4 + (lineLength ? groups * 4 / lineLength + 1 : 0));
  unsigned lineCount = 0;
  for (std::size_t i = 0; i < length; i += 3) {
    std::size_t remaining = length - i;
    std::uint32_t word = std::uint32_t(bytes[i]) << 16;
    if (remaining > 1) word |= std::uint32_t(bytes[i + 1]) << 8;
    if (remaining > 2) word |= bytes[i + 2];
    text += kAlphabet[(word >> 18) & 63];
    text += kAlphabet[(word >> 12) & 63];
    text += remaining > 1 ? kAlphabet[(word >> 6) & 63] : '=';
    text += remaining > 2 ? kAlphabet[word & 63] : '=';
    lineCount += 4;
    // The check runs after a whole group, so a limit of 10 breaks after 12 characters.
    if (lineLength > 0 && lineCount >= lineLength) {
      text += '\n';
      lineCount = 0;
    }
  }
  return text;
}

}  // namespace veltrin
