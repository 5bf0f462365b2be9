#pragma once
// An immutable raster image with the platform's eight orientations. The pixels are RGBA8 (kept
// premultiplied in the rasteriser's native order, so drawing needs no conversion); copies share them.
// Decoding checks the byte count and the pixel count from the file's header before any pixel is
// decoded, so a hostile or oversized file costs nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::graphics {

inline constexpr const char* kImageErrorDomain = "ImageErrorDomain";

// What a decoded or created image may cost; network images pass through these checks.
struct ImageLimits {
  std::size_t maxBytes = 20u << 20;
  std::uint64_t maxPixels = 25'000'000;
};

struct ImageDecodeOptions {
  ImageLimits limits;
  // When above 0, a JPEG may be decoded at a reduced scale whose shorter side is still at least this
  // many pixels (a thumbnail's worth of detail for much less work). The image reports the decoded size.
  int reduceToShorterSide = 0;
};

class Image {
 public:
  // The platform's values: the transform that shows the raster upright.
  enum class Orientation : int {
    Up = 0,
    Down = 1,           // turned 180°
    Left = 2,           // shown turned 90° counter-clockwise
    Right = 3,          // shown turned 90° clockwise (a camera's portrait photo)
    UpMirrored = 4,     // mirrored left to right
    DownMirrored = 5,   // mirrored top to bottom
    LeftMirrored = 6,   // mirrored, then as Left
    RightMirrored = 7,  // mirrored, then as Right
  };

  enum class Format { Unknown, PNG, JPEG, GIF };

  enum ErrorCode : long long {
    UnknownFormat = 1,
    CorruptData = 2,  // corrupt or truncated
    TooManyBytes = 3,
    TooManyPixels = 4,
    InvalidSize = 5,
    EncodingFailed = 6,
  };

  using Limits = ImageLimits;
  using DecodeOptions = ImageDecodeOptions;

  struct RGBA {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
  };

  Image() = default;  // the null image

  // A fully transparent raster; null (with the error) when a side is not positive or over the limits.
  static Image create(int width, int height, foundation::Error* error = nullptr, const Limits& limits = {});
  // From straight (not premultiplied) RGBA bytes, rows of width × 4 bytes.
  static Image fromRGBA(int width, int height, const std::uint8_t* rgba, foundation::Error* error = nullptr);
  // Decodes PNG, JPEG (its EXIF orientation becomes the image's orientation) or the first frame of a GIF.
  static Image decode(const foundation::Data& bytes, foundation::Error* error = nullptr,
                      const DecodeOptions& options = {});
  static Image decode(const std::uint8_t* bytes, std::size_t length, foundation::Error* error = nullptr,
                      const DecodeOptions& options = {});
  static Format sniffFormat(const std::uint8_t* bytes, std::size_t length);

  // A bundle image by name ("reply2.png"; a name without an extension means its ".png"), read once and
  // kept for the life of the process, its pixels decoded when first drawn; safe from any thread. A name with "/" or "..", a missing file or
  // one that does not decode gives the null image, and is looked for again on the next call.
  static Image named(const std::string& name);
  // Forgets the kept images (memory pressure, or tests that switch the resources folder).
  static void purgeNamedImages();
  // Decodes, on a thread of its own, the pixels of every bundle image named so far that nothing has drawn
  // yet (a start names the first screen's images long before the window can draw them); a draw that needs
  // one first decodes it itself, or waits for the one being decoded. No thread when all are decoded.
  static std::jthread decodeNamedImagesAhead();
  // The bundle file an image came from through named() ("reply2.png"), kept by every image that shares
  // its raster (other orientations, stretchable caps); empty for any other image. Tests find controls by it.
  const std::string& bundleName() const;

  bool isNull() const { return raster_ == nullptr; }
  // Whether the pixels are decoded: a bundle image's wait until they are first drawn or read.
  bool pixelsDecoded() const;
  explicit operator bool() const { return !isNull(); }

  // The raster as stored, in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  // The size as shown, in points (scale 1): the raster's sides swapped for the four left/right orientations.
  Size size() const;
  Orientation orientation() const { return orientation_; }
  // The same raster shown with another orientation.
  Image withOrientation(Orientation orientation) const;

  // A raster pixel (not oriented) with straight alpha; transparent black outside the raster.
  RGBA pixel(int x, int y) const;
  // A pixel of the image as shown (orientation applied), in upright coordinates.
  RGBA displayedPixel(int x, int y) const;
  // The raster's straight RGBA bytes, row by row.
  std::vector<std::uint8_t> rgba() const;

  // The image as shown, with the orientation applied to the pixels.
  Image upright() const;
  // The shown image turned or mirrored as `transform` says (Right turns it 90° clockwise, UpMirrored
  // mirrors it left to right, ...); the result is upright.
  Image oriented(Orientation transform) const;
  // The shown image resampled to width × height pixels with a smoothing filter; null with an error for a
  // side that is not positive or over the limits.
  Image scaled(int width, int height, foundation::Error* error = nullptr, const Limits& limits = {}) const;
  // The part of the shown image inside `rect` (pixels, upright coordinates, clipped to the image); null
  // with an error when nothing is left.
  Image cropped(const Rect& rect, foundation::Error* error = nullptr) const;

  // Stretchable caps: drawn into a larger rectangle, the left `leftCap` columns and the top `topCap` rows
  // keep their size, the one column and row after them stretch, and the rest keeps its size. A cap of 0
  // stretches that direction as a whole.
  Image stretchable(int leftCap, int topCap) const;
  int leftCapWidth() const { return leftCap_; }
  int topCapHeight() const { return topCap_; }

  // Encoding writes the image as shown (orientation applied). Quality runs from 0 to 1.
  foundation::Data encodePNG(foundation::Error* error = nullptr) const;
  foundation::Data encodeJPEG(double quality, foundation::Error* error = nullptr) const;

  // For the rasteriser: premultiplied native-endian ARGB words, pixelWidth() per row.
  const std::uint32_t* premultipliedPixels() const;
  // A surface over the raster (not oriented), owned by the image; nullptr for the null image.
  cairo_surface_t* surface() const;

  // Same raster, orientation and caps.
  bool operator==(const Image& other) const;

  struct Raster;  // shared pixel store

 private:
  static Image loadNamed(const std::string& name);
  explicit Image(std::shared_ptr<Raster> raster, Orientation orientation = Orientation::Up)
      : raster_(std::move(raster)), orientation_(orientation) {}

  std::shared_ptr<Raster> raster_;
  Orientation orientation_ = Orientation::Up;
  int leftCap_ = 0;
  int topCap_ = 0;

  friend class ImageCodec;
};

}  // namespace platform::graphics
