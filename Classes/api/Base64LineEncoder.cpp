/*
 * Turns bytes into Base64 text three at a time, through one group encoder shared by a line-wrapped
 * and an unwrapped writer. The wrapped writer asks the size function first, so the size formula
 * and the loop's line breaks must agree.
 */
#include "Base64LineEncoder.h"

namespace veltrin {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineCharacters = 72;
constexpr std::size_t kLineBytes = kLineCharacters + 2;

// Writes the 4 characters of up to 3 input bytes (`available` of them), padded with "=".
inline void encodeGroup(const std::uint8_t* in, std::size_t available, char* out) {
  std::uint32_t group = std::uint32_t(in[0]) << 16;
  if (available > 1) group |= std::uint32_t(in[1]) << 8;
  if (available > 2) group |= in[2];
  out[0] = kAlphabet[(group >> 18) & 63];
  out[1] = kAlphabet[(group >> 12) & 63];
  out[2] = available > 1 ? kAlphabet[(group >> 6) & 63] : '=';
  out[3] = available > 2 ? kAlphabet[group & 63] : '=';
}

}  // namespace

std::size_t base64EncodedSize(std::uint32_t length) {
  std::size_t characters = 4 * ((std::size_t(length) + 2) / 3);
  // A full last line gets its break too: 54 input bytes give 72 characters and 74 bytes of output,
  // while 55 give 76 characters and 74 + 4 = 78 bytes.
  return kLineBytes * (characters / kLineCharacters) + characters % kLineCharacters;
}

bool base64EncodeData(const std::uint8_t* input, std::uint32_t length, char* output, std::size_t& outputSize) {
  std::size_t needed = base64EncodedSize(length);
  if (outputSize < needed) return false;
  outputSize = needed;

  std::size_t written = 0;
  for (std::uint32_t i = 0; i < length; i += 3) {
    encodeGroup(input + i, length - i, output + written);
    written += 4;
    // `written` counts the breaks as well, hence the modulus of 74. The test hits each line end
    // exactly because 72 is a multiple of 4.
    if (written % kLineBytes == kLineCharacters) {
      output[written++] = '\r';
      output[written++] = '\n';
    }
  }
  return true;
}

std::string base64Unwrapped(const std::uint8_t* input, std::size_t length) {
  std::string out(4 * ((length + 2) / 3), '\0');
  for (std::size_t i = 0, written = 0; i < length; i += 3, written += 4) encodeGroup(input + i, length - i, &out[written]);
  return out;
}

}  // namespace veltrin
