/*
 * Signs text by taking its 20-byte HMAC-SHA1 digest and encoding that as Base64.
 */
#include "OAHMAC_SHA1SignatureProvider.h"

#include <cstdint>

#include "Base64LineEncoder.h"
#include "HmacSha1.h"

namespace veltrin {

std::string OAHMAC_SHA1SignatureProvider::signClearText(std::string_view text, std::string_view secret) const {
  std::uint8_t digest[kSha1DigestLength];
  hmacSha1(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
           reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size(), digest);
  char encoded[32];
  // Holds the buffer's capacity going in and the encoded length coming out: 20 bytes make 7 groups
  // of 4, or 28 characters.
  std::size_t encodedSize = sizeof encoded;
  base64EncodeData(digest, kSha1DigestLength, encoded, encodedSize);
  return std::string(encoded, encodedSize);
}

}  // namespace veltrin
