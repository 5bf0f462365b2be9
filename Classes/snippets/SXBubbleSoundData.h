#pragma once
// The expansion sound, an AIFF file kept in the executable (written at build time by tools/snippetsound).
#include <cstddef>

namespace veltrin {

extern const std::size_t kSXBubbleSoundSize;
extern const unsigned char kSXBubbleSoundBytes[];

}  // namespace veltrin
