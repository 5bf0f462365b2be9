/*
 * Hashes bytes with OpenSSL's one-shot EVP_Digest; sha1Hex chains sha1 and hex to give text.
 */
#include "platform/foundation/Digest.h"

#include <openssl/evp.h>

namespace platform::foundation {

Digest::SHA1Bytes Digest::sha1(const void* data, std::size_t size) {
  SHA1Bytes out{};
  unsigned int length = 0;
  // Empty input may come with a null pointer, so the address of a real byte is passed instead.
  static const unsigned char empty = 0;
  EVP_Digest(size ? data : &empty, size, out.data(), &length, EVP_sha1(), nullptr);
  return out;
}

std::string Digest::sha1Hex(std::string_view data) {
  SHA1Bytes digest = sha1(data);
  return hex(digest.data(), digest.size());
}

std::string Digest::hex(const std::uint8_t* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // The high half comes first: 0xAF gives "af".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace platform::foundation
