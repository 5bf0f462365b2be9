/*
 * Turns bytes into Base64 text, three source bytes to four characters. base64EncodeBytes does the
 * work within a caller's buffer, and base64EncodedText gives it a buffer large enough for the
 * whole result.
 */
#include "Base64EncodeBytes.h"

#include <vector>

namespace veltrin {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

int base64EncodeBytes(std::uint32_t sourceLength, const std::uint8_t* source, std::uint32_t destinationCapacity,
                      char* destination) {
  for (std::uint32_t i = 0; i < sourceLength; i += 3) {
    if (destinationCapacity < 4) return 1;
    std::uint32_t remaining = sourceLength - i;
    // Packs up to three bytes into 24 bits, with missing ones left zero. "Ma" gives 0x4D6100,
    // whose six-bit pieces 19, 22 and 4 become "TWE", and "=" stands for the absent third byte.
    std::uint32_t group = static_cast<std::uint32_t>(source[i]) << 16;
    if (remaining > 1) group |= static_cast<std::uint32_t>(source[i + 1]) << 8;
    if (remaining > 2) group |= source[i + 2];
    destination[0] = kAlphabet[(group >> 18) & 0x3f];
    destination[1] = kAlphabet[(group >> 12) & 0x3f];
    destination[2] = remaining > 1 ? kAlphabet[(group >> 6) & 0x3f] : '=';
    destination[3] = remaining > 2 ? kAlphabet[group & 0x3f] : '=';
    destination += 4;
    destinationCapacity -= 4;
  }
  return 0;
}

std::string base64EncodedText(std::string_view bytes) {
  // Sized from the input, so no credential, comment or tag is ever cut.
  std::vector<char> buffer((bytes.size() + 2) / 3 * 4 + 1, '\0');
  base64EncodeBytes(static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                    static_cast<std::uint32_t>(buffer.size()), buffer.data());
  // Leaves out the extra last byte, which still holds its zero.
  return std::string(buffer.data(), buffer.size() - 1);
}

}  // namespace veltrin
