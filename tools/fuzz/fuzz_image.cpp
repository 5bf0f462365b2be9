// Image decoding (PNG, JPEG, GIF) of arbitrary bytes under small limits.
#include <cstdint>

#include "FuzzCheck.h"
#include "platform/graphics/Image.h"

using platform::foundation::Error;
using platform::graphics::Image;

// Demands that decoding end either in an error with a domain or in an image of positive size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Image::DecodeOptions options;
  options.limits.maxPixels = 4'000'000;
  options.limits.maxBytes = 1u << 20;
  // The low six bits give 0 to 63: 0xC5 gives 5. The byte stays part of the image data.
  if (size > 0) options.reduceToShorterSide = data[size - 1] & 0x3f;
  Error error;
  Image image = Image::decode(data, size, &error, options);
  if (image.isNull()) {
    FUZZ_CHECK(!error.domain.empty());
    return 0;
  }
  FUZZ_CHECK(image.size().width > 0 && image.size().height > 0);
  return 0;
}
