/*
 * Keeps pixels in a shared Raster of premultiplied 32-bit words and builds new rasters from bytes,
 * sizes, crops and turns. Orientation and caps belong to the Image value, so changing them copies
 * a pointer and no pixels. Scaling, cropping and encoding work on the picture as shown and
 * therefore start from upright(), which bakes the orientation into the words. A raster can carry a
 * fill function and a cairo surface, each set up behind its own once flag, so threads sharing a
 * raster do not repeat the work.
 */
#include "platform/graphics/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageRaster.h"

namespace platform::graphics {

using foundation::Error;

// cairo borrows the pixel words instead of copying them. This body runs before the members are
// destroyed, so the words still exist when the reference is dropped.
Image::Raster::~Raster() {
  if (surface_) cairo_surface_destroy(surface_);
}

void Image::Raster::fillOnce() const {
  // Pairs with the release store below: a thread that reads true here also sees the finished
  // pixels, and skips the once flag.
  if (filled_.load(std::memory_order_acquire)) return;
  // Threads that arrive during the fill wait here. If the fill throws, the flag stays unset and
  // the next caller tries again.
  std::call_once(fillOnce_, [this] {
    if (fill_) {
      // The fill writes into words that already exist, so the vector gets its full size first.
      // Zero is a transparent pixel, which is what stays if the fill writes nothing.
      pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
      fill_(pixels_);
      fill_ = nullptr;  // lets go of the file's bytes
    }
    filled_.store(true, std::memory_order_release);
  });
}

cairo_surface_t* Image::Raster::surface() const {
  std::call_once(surfaceOnce_, [this] {
    // The surface works on these very words, so the vector must not be resized once it exists.
    // Rows are packed, hence the stride of width * 4 bytes.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels().data()));
    surface_ = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  });
  return surface_;
}

// With the default limits 5000 x 5000 is exactly 25,000,000 pixels and passes, while 5001 x 5000
// is refused. The long long parameters take the codecs' unsigned header fields without wrapping.
bool checkRasterSize(long long width, long long height, const Image::Limits& limits, Error* error) {
  if (width <= 0 || height <= 0) {
    setImageError(error, Image::InvalidSize, "The image has no pixels (" + std::to_string(width) + " x " +
                                                 std::to_string(height) + ").");
    return false;
  }
  if (width > 32767 || height > 32767 ||
      static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > limits.maxPixels) {
    setImageError(error, Image::TooManyPixels,
                  "The image is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; at most " + std::to_string(limits.maxPixels) + " are accepted).");
    return false;
  }
  return true;
}

namespace {

// Where the raster pixel shown at (x, y) lives, for a raster of w × h.
inline void displayedToRaster(Image::Orientation o, int w, int h, int x, int y, int& rx, int& ry) {
  // x and y must lie inside the shown size. For a 4 x 3 raster shown as Right (3 x 4), shown (0,
  // 0) reads raster (0, 2), the bottom left corner, and shown (2, 0) reads raster (0, 0): the top
  // left corner has moved to the top right.
  switch (o) {
    case Image::Orientation::Up: rx = x; ry = y; break;
    case Image::Orientation::Down: rx = w - 1 - x; ry = h - 1 - y; break;
    case Image::Orientation::UpMirrored: rx = w - 1 - x; ry = y; break;
    case Image::Orientation::DownMirrored: rx = x; ry = h - 1 - y; break;
    case Image::Orientation::Right: rx = y; ry = h - 1 - x; break;
    case Image::Orientation::Left: rx = w - 1 - y; ry = x; break;
    case Image::Orientation::LeftMirrored: rx = y; ry = x; break;
    case Image::Orientation::RightMirrored: rx = w - 1 - y; ry = h - 1 - x; break;
  }
}

inline bool swapsSides(Image::Orientation o) {
  return o == Image::Orientation::Left || o == Image::Orientation::Right ||
         o == Image::Orientation::LeftMirrored || o == Image::Orientation::RightMirrored;
}

}  // namespace

Image Image::create(int width, int height, Error* error, const Limits& limits) {
  if (!checkRasterSize(width, height, limits, error)) return {};
  return Image(std::make_shared<Raster>(width, height));
}

Image Image::fromRGBA(int width, int height, const std::uint8_t* rgba, Error* error) {
  if (!rgba) {
    setImageError(error, InvalidSize, "There are no pixels to make an image of.");
    return {};
  }
  Image image = create(width, height, error);
  if (image.isNull()) return image;
  auto& pixels = image.raster_->pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    pixels[i] = premultiply(p[0], p[1], p[2], p[3]);
  }
  return image;
}

// Each length test stands before its comparison, so a buffer too short for a signature is not read
// past its end.
Image::Format Image::sniffFormat(const std::uint8_t* b, std::size_t n) {
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::memcmp(b, png, 8) == 0) return Format::PNG;
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::JPEG;
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return Format::GIF;
  return Format::Unknown;
}

Image Image::decode(const foundation::Data& bytes, Error* error, const DecodeOptions& options) {
  return decode(bytes.data(), bytes.size(), error, options);
}

Image Image::decode(const std::uint8_t* bytes, std::size_t length, Error* error, const DecodeOptions& options) {
  // Tested first, so an oversized buffer is refused before its contents are touched.
  if (length > options.limits.maxBytes) {
    setImageError(error, TooManyBytes,
                  "The image data is too large (" + std::to_string(length) + " bytes; at most " +
                      std::to_string(options.limits.maxBytes) + " are accepted).");
    return {};
  }
  if (!bytes || length == 0) {
    setImageError(error, CorruptData, "The image data is empty.");
    return {};
  }
  switch (sniffFormat(bytes, length)) {
    case Format::PNG: return ImageCodec::decodePNG(bytes, length, options, error);
    case Format::JPEG: return ImageCodec::decodeJPEG(bytes, length, options, error);
    case Format::GIF: return ImageCodec::decodeGIF(bytes, length, options, error);
    case Format::Unknown: break;
  }
  setImageError(error, UnknownFormat, "The data is not a PNG, JPEG or GIF image.");
  return {};
}

bool Image::pixelsDecoded() const { return raster_ && raster_->pixelsInMemory(); }

int Image::pixelWidth() const { return raster_ ? raster_->width : 0; }
int Image::pixelHeight() const { return raster_ ? raster_->height : 0; }

Size Image::size() const {
  if (!raster_) return {};
  if (swapsSides(orientation_)) return {double(raster_->height), double(raster_->width)};
  return {double(raster_->width), double(raster_->height)};
}

// Replaces the orientation instead of adding to it: Right on an image already shown as Right
// changes nothing. oriented() is the one that combines the two.
Image Image::withOrientation(Orientation orientation) const {
  Image copy = *this;
  copy.orientation_ = orientation;
  return copy;
}

Image::RGBA Image::pixel(int x, int y) const {
  if (!raster_ || x < 0 || y < 0 || x >= raster_->width || y >= raster_->height) return {};
  return unpremultiply(raster_->pixels()[static_cast<std::size_t>(y) * raster_->width + x]);
}

Image::RGBA Image::displayedPixel(int x, int y) const {
  Size s = size();
  if (!raster_ || x < 0 || y < 0 || x >= int(s.width) || y >= int(s.height)) return {};
  int rx = 0, ry = 0;
  displayedToRaster(orientation_, raster_->width, raster_->height, x, y, rx, ry);
  return pixel(rx, ry);
}

std::vector<std::uint8_t> Image::rgba() const {
  std::vector<std::uint8_t> out;
  if (!raster_) return out;
  out.resize(raster_->pixels().size() * 4);
  for (std::size_t i = 0; i < raster_->pixels().size(); ++i) {
    RGBA p = unpremultiply(raster_->pixels()[i]);
    out[i * 4] = p.r;
    out[i * 4 + 1] = p.g;
    out[i * 4 + 2] = p.b;
    out[i * 4 + 3] = p.a;
  }
  return out;
}

Image Image::upright() const {
  if (!raster_) return {};
  // Shares the raster without copying. The result is built from the raster alone, so stretch caps
  // are not carried over, here or in the copy made below.
  if (orientation_ == Orientation::Up) return Image(raster_);
  Size s = size();
  int w = int(s.width), h = int(s.height);
  auto out = std::make_shared<Raster>(w, h);
  const auto& src = raster_->pixels();
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = out->pixels().data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      int rx = 0, ry = 0;
      displayedToRaster(orientation_, raster_->width, raster_->height, x, y, rx, ry);
      row[x] = src[static_cast<std::size_t>(ry) * raster_->width + rx];
    }
  }
  return Image(std::move(out));
}

Image Image::oriented(Orientation transform) const {
  // The first upright() bakes in the current orientation so that the transform acts on what is
  // shown; the second bakes in the transform. Right applied to an image shown as Right gives a
  // half turn.
  return upright().withOrientation(transform).upright();
}

Image Image::scaled(int width, int height, Error* error, const Limits& limits) const {
  if (!raster_) {
    setImageError(error, InvalidSize, "There is no image to scale.");
    return {};
  }
  if (!checkRasterSize(width, height, limits, error)) return {};
  Image source = upright();
  auto out = std::make_shared<Raster>(width, height);
  cairo_surface_t* target = out->surface();
  cairo_t* cr = cairo_create(target);
  // Maps source pixels to target pixels: 200 columns scaled to 50 give a factor of 0.25. The two
  // axes are independent, so the proportions may change.
  cairo_scale(cr, double(width) / source.pixelWidth(), double(height) / source.pixelHeight());
  cairo_set_source_surface(cr, source.surface(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Repeats the edge pixels outwards; otherwise the filter would mix transparency into the
  // borders.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Finishes cairo's pending drawing before the words are read directly.
  cairo_surface_flush(target);
  return Image(std::move(out));
}

Image Image::cropped(const Rect& rect, Error* error) const {
  Size s = size();
  Rect r = rect.standardized();
  // Grows the rectangle to whole pixels and clips it: x from 1.2 to 3.5 becomes columns 1 up to 4,
  // three pixels wide.
  double x0 = std::max(0.0, std::floor(r.minX())), y0 = std::max(0.0, std::floor(r.minY()));
  double x1 = std::min(s.width, std::ceil(r.maxX())), y1 = std::min(s.height, std::ceil(r.maxY()));
  if (!raster_ || !(x1 > x0) || !(y1 > y0)) {
    setImageError(error, InvalidSize, "The crop rectangle leaves no pixels of the image.");
    return {};
  }
  Image source = upright();
  int left = int(x0), top = int(y0), w = int(x1 - x0), h = int(y1 - y0);
  auto out = std::make_shared<Raster>(w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* from = source.raster_->pixels().data() + static_cast<std::size_t>(top + y) * source.raster_->width + left;
    std::copy(from, from + w, out->pixels().data() + static_cast<std::size_t>(y) * w);
  }
  return Image(std::move(out));
}

Image Image::stretchable(int leftCap, int topCap) const {
  Image copy = *this;
  copy.leftCap_ = std::max(0, leftCap);
  copy.topCap_ = std::max(0, topCap);
  return copy;
}

foundation::Data Image::encodePNG(Error* error) const {
  if (!raster_) {
    setImageError(error, EncodingFailed, "There is no image to encode.");
    return {};
  }
  return ImageCodec::encodePNG(upright(), error);
}

foundation::Data Image::encodeJPEG(double quality, Error* error) const {
  if (!raster_) {
    setImageError(error, EncodingFailed, "There is no image to encode.");
    return {};
  }
  if (!(quality >= 0)) quality = 0;  // NaN too
  // 0.85 becomes 85. A quality of 0.004 rounds to 0 and is raised to 1 by the clamp.
  int q = static_cast<int>(std::lround(std::min(1.0, quality) * 100));
  return ImageCodec::encodeJPEG(upright(), std::clamp(q, 1, 100), error);
}

const std::uint32_t* Image::premultipliedPixels() const { return raster_ ? raster_->pixels().data() : nullptr; }

cairo_surface_t* Image::surface() const { return raster_ ? raster_->surface() : nullptr; }

// Compares raster pointers, not pixels: two separate decodes of the same bytes are unequal.
bool Image::operator==(const Image& other) const {
  return raster_ == other.raster_ && orientation_ == other.orientation_ && leftCap_ == other.leftCap_ &&
         topCap_ == other.topCap_;
}

}  // namespace platform::graphics
