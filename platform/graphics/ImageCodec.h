#pragma once
// The codecs behind Image: PNG (libpng), JPEG (libjpeg-turbo, EXIF orientation read), GIF (giflib,
// first frame). Every decoder reads the header first and checks the limits before decoding pixels.
#include <cstddef>
#include <cstdint>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace platform::graphics {

class ImageCodec {
 public:
  static Image decodePNG(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                         foundation::Error* error);
  // A PNG checked whole (its chunks and their checksums) whose pixels are decoded the first time they are
  // read; other formats and oversized data decode at once.
  static Image decodePNGWhenDrawn(foundation::Data bytes, const Image::DecodeOptions& options,
                                  foundation::Error* error);
  static Image decodeJPEG(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                          foundation::Error* error);
  static Image decodeGIF(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                         foundation::Error* error);

  // The upright image's pixels written out; empty data with the error on failure.
  static foundation::Data encodePNG(const Image& upright, foundation::Error* error);
  static foundation::Data encodeJPEG(const Image& upright, int quality, foundation::Error* error);

  // The orientation an EXIF block (the APP1 payload after "Exif\0\0") asks for; Up when it has none.
  static Image::Orientation exifOrientation(const std::uint8_t* tiff, std::size_t length);

 private:
  static Image wrap(std::shared_ptr<Image::Raster> raster, Image::Orientation orientation) {
    return Image(std::move(raster), orientation);
  }
};

}  // namespace platform::graphics
