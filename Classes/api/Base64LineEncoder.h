#pragma once
// Base64 (standard alphabet, "=" padding). The signature's encoder writes into a caller's buffer in lines
// of 72 characters each ended by CR LF; the unwrapped form serves texts such as Basic authorization.
#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrin {

// The number of bytes base64EncodeData writes for `length` input bytes.
std::size_t base64EncodedSize(std::uint32_t length);
// False (nothing written) when `outputSize` is smaller than needed; else writes and sets `outputSize`.
// The output is not zero-terminated.
bool base64EncodeData(const std::uint8_t* input, std::uint32_t length, char* output, std::size_t& outputSize);
// One line, no breaks.
std::string base64Unwrapped(const std::uint8_t* input, std::size_t length);

}  // namespace veltrin
