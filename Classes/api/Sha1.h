#pragma once
// SHA-1 (FIPS 180-1) over caller buffers, without allocation; the request signatures build on it.
#include <cstdint>

namespace veltrin {

struct Sha1Context {
  std::uint32_t state[5];
  std::uint32_t count[2];  // message length in bits: low word, then high word
  std::uint8_t buffer[64];
};

inline constexpr unsigned kSha1DigestLength = 20;

void sha1Init(Sha1Context& context);
void sha1Update(Sha1Context& context, const std::uint8_t* data, std::uint32_t length);
// Writes the digest and wipes the context.
void sha1Final(std::uint8_t digest[kSha1DigestLength], Sha1Context& context);
void sha1Transform(std::uint32_t state[5], const std::uint8_t block[64]);

}  // namespace veltrin
