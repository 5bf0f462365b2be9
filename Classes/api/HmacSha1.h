#pragma once
// HMAC-SHA1 (RFC 2104, block size 64) over caller buffers.
#include <cstddef>
#include <cstdint>

#include "Sha1.h"

namespace veltrin {

void hmacSha1(const std::uint8_t* text, std::size_t textLength, const std::uint8_t* key, std::size_t keyLength,
              std::uint8_t digest[kSha1DigestLength]);

}  // namespace veltrin
