/*
 * Computes the HMAC in two SHA-1 passes: the inner over the inner pad and the text, the outer over
 * the outer pad and the inner digest.
 */
#include "HmacSha1.h"

#include <cstring>
#include <limits>

namespace veltrin {
namespace {

// sha1Update takes 32-bit counts; longer inputs go in slices.
void updateAll(Sha1Context& context, const std::uint8_t* data, std::size_t length) {
  // The slice is the largest multiple of 64 that fits 32 bits, 4294967232, so each full slice ends
  // on a SHA-1 block boundary.
  constexpr std::size_t slice = std::numeric_limits<std::uint32_t>::max() & ~std::size_t(63);
  while (length > slice) {
    sha1Update(context, data, static_cast<std::uint32_t>(slice));
    data += slice;
    length -= slice;
  }
  sha1Update(context, data, static_cast<std::uint32_t>(length));
}

}  // namespace

void hmacSha1(const std::uint8_t* text, std::size_t textLength, const std::uint8_t* key, std::size_t keyLength,
              std::uint8_t digest[kSha1DigestLength]) {
  std::uint8_t hashedKey[kSha1DigestLength];
  // A key of exactly 64 bytes is used as it is; only a longer one is replaced by its digest.
  // Shorter keys are filled up by the zeros already in the pads.
  if (keyLength > 64) {
    Sha1Context keyContext;
    sha1Init(keyContext);
    updateAll(keyContext, key, keyLength);
    sha1Final(hashedKey, keyContext);
    key = hashedKey;
    keyLength = kSha1DigestLength;
  }

  std::uint8_t innerPad[64] = {};
  std::uint8_t outerPad[64] = {};
  // An empty key may come with a null pointer, which memcpy must not be given even for zero bytes.
  if (keyLength > 0) {
    std::memcpy(innerPad, key, keyLength);
    std::memcpy(outerPad, key, keyLength);
  }
  for (int i = 0; i < 64; ++i) {
    innerPad[i] ^= 0x36;
    outerPad[i] ^= 0x5C;
  }

  Sha1Context context;
  sha1Init(context);
  sha1Update(context, innerPad, 64);
  updateAll(context, text, textLength);
  std::uint8_t innerDigest[kSha1DigestLength];
  sha1Final(innerDigest, context);

  sha1Init(context);
  sha1Update(context, outerPad, 64);
  sha1Update(context, innerDigest, kSha1DigestLength);
  sha1Final(digest, context);
}

}  // namespace veltrin
