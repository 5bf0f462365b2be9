#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) into a caller buffer of fixed
// capacity, and the whole encoding of any input into a text sized from it.
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrin {

// Writes four characters per group of three source bytes while at least four bytes of capacity remain;
// returns 0 when every group was written, 1 when the destination ran out (the groups written stay). No
// terminator is written.
int base64EncodeBytes(std::uint32_t sourceLength, const std::uint8_t* source, std::uint32_t destinationCapacity,
                      char* destination);

// The whole encoding, however long the input.
std::string base64EncodedText(std::string_view bytes);

}  // namespace veltrin
