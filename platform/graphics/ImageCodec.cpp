/*
 * Turns PNG, JPEG and GIF bytes into rasters and upright images into PNG or JPEG files, converting
 * between each library's layout and the premultiplied words of Raster. The decoders read the
 * header, pass its size through checkRasterSize() and only then allocate pixels. PNG decoding can
 * also be split: the file is checked at once and its pixels are read later by a function stored in
 * the raster. The PNG writer and the JPEG library report failure by longjmp, so those calls sit in
 * helpers whose callers own the buffers, while PNG reading and GIF decoding work with return
 * values.
 */
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "platform/graphics/ImageRaster.h"

namespace platform::graphics {

using foundation::Data;
using foundation::Error;

// ---------------------------------------------------------------- PNG

namespace {

// Reads the pixels of a PNG whose header `png` has read into `pixels` (width × height words),
// premultiplied; false with libpng's message in `png` when the data is corrupt or truncated.
bool readPNGPixels(png_image& png, std::vector<std::uint32_t>& pixels) {
  // On a little-endian machine the bytes B, G, R, A form the word 0xAARRGGBB that the raster uses.
  // The library converts palette, grey and 16-bit files to this form, with straight alpha.
  png.format = PNG_FORMAT_BGRA;
  // A row stride of 0 means packed rows, so the vector must already hold width × height words.
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return false;
  for (std::uint32_t& p : pixels) {
    std::uint8_t a = p >> 24;
    // Opaque pixels are the same straight or premultiplied, so they skip the arithmetic.
    if (a != 0xFF) p = premultiply((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
  }
  return true;
}

// On success the caller must release `png` with png_image_free() and keep `bytes` alive until the
// pixels are read, because the library reads from them in place. On failure the struct is already
// released.
bool beginPNG(png_image& png, const std::uint8_t* bytes, std::size_t length, Error* error) {
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes, length)) return true;
  setImageError(error, Image::CorruptData, std::string("The PNG data is corrupt: ") + png.message);
  png_image_free(&png);
  return false;
}

// The casts matter: a byte of 0x80 or more shifted left by 24 would not fit a signed int.
std::uint32_t readBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Whether the file is whole: every chunk inside the data with its checksum right, the header first,
// some image data and the end chunk last. Cheap next to decoding, so a file checked here decodes later.
bool pngChunksWhole(const std::uint8_t* bytes, std::size_t length) {
  // Skips the signature. The caller has matched its 8 bytes, so length - at cannot wrap below
  // zero.
  std::size_t at = 8;
  bool first = true, sawData = false;
  // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, so 12 bytes is the
  // smallest one.
  while (length - at >= 12) {
    std::uint32_t size = readBigEndian32(bytes + at);
    // Compares with what is left instead of adding to `at`, so a huge declared size cannot
    // overflow the sum.
    if (size > length - at - 12) return false;
    const std::uint8_t* type = bytes + at + 4;
    std::uint32_t expected = readBigEndian32(type + 4 + size);
    // The checksum covers the type as well as the data, hence size + 4.
    if (crc32(crc32(0, nullptr, 0), type, size + 4) != expected) return false;
    // Works both ways: the first chunk must be the header, and a later header chunk is refused.
    if (first != (std::memcmp(type, "IHDR", 4) == 0)) return false;
    first = false;
    sawData = sawData || std::memcmp(type, "IDAT", 4) == 0;
    // The header chunk holds 13 bytes, so the first step goes from 8 to 33.
    at += 12 + std::size_t(size);
    if (std::memcmp(type, "IEND", 4) == 0) return sawData;
  }
  return false;
}

}  // namespace

Image ImageCodec::decodePNG(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                            Error* error) {
  png_image png;
  if (!beginPNG(png, bytes, length, error)) return {};
  if (!checkRasterSize(png.width, png.height, options.limits, error)) {
    png_image_free(&png);
    return {};
  }
  auto raster = std::make_shared<Image::Raster>(int(png.width), int(png.height));
  bool read = readPNGPixels(png, raster->pixels());
  // The message is stored inside `png`, so it is copied out before the struct is released.
  if (!read) setImageError(error, Image::CorruptData, std::string("The PNG data is corrupt or truncated: ") + png.message);
  png_image_free(&png);
  if (!read) return {};
  return wrap(std::move(raster), Image::Orientation::Up);
}

// Does the cheap checks now, so a broken file is reported to the caller, and leaves the
// decompression to the raster's fill function. Other formats and files over the byte limit go to
// Image::decode(), which decodes at once or sets the error.
Image ImageCodec::decodePNGWhenDrawn(foundation::Data bytes, const Image::DecodeOptions& options, Error* error) {
  if (Image::sniffFormat(bytes.data(), bytes.size()) != Image::Format::PNG || bytes.size() > options.limits.maxBytes)
    return Image::decode(bytes, error, options);
  if (!pngChunksWhole(bytes.data(), bytes.size())) {
    setImageError(error, Image::CorruptData, "The PNG data is corrupt or truncated.");
    return {};
  }
  png_image png;
  if (!beginPNG(png, bytes.data(), bytes.size(), error)) return {};
  int width = int(png.width), height = int(png.height);
  // Only the size was needed. The fill function starts again from the stored bytes with a struct
  // of its own.
  png_image_free(&png);
  if (!checkRasterSize(width, height, options.limits, error)) return {};
  // The function captures a shared pointer, so copying it does not copy the file. The bytes go
  // away when Raster drops the function after the fill.
  auto file = std::make_shared<const Data>(std::move(bytes));
  // Compressed data that passed the checks above and still fails leaves the pixels transparent.
  auto raster = std::make_shared<Image::Raster>(width, height, [file](std::vector<std::uint32_t>& pixels) {
    png_image later;
    // There is no caller to hand an error to at this point. Raster::fillOnce() has zeroed the
    // words, so returning early leaves the image transparent.
    if (!beginPNG(later, file->data(), file->size(), nullptr)) return;
    // A read that fails midway may have written some rows; clearing them avoids showing half a
    // picture.
    if (!readPNGPixels(later, pixels)) std::fill(pixels.begin(), pixels.end(), 0u);
    png_image_free(&later);
  });
  return wrap(std::move(raster), Image::Orientation::Up);
}

namespace {

// zlib's level 3 makes a photograph's file about 2 % larger than its default level 6, three times as fast.
constexpr int kPNGCompressionLevel = 3;

// Handed to the library as both its error pointer and its output pointer. It lives in encodePNG(),
// outside the function the longjmp leaves, so the message can still be read after a failure.
struct PNGWriteState {
  Data* file;
  bool outOfMemory = false;
  char message[200] = "";
};

// The library does not allow an error handler to return, so this copies the message, cut to fit
// the buffer, and jumps to the setjmp in writePNGRows().
void failPNGWrite(png_structp png, png_const_charp message) {
  auto* state = static_cast<PNGWriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void ignorePNGWarning(png_structp, png_const_charp) {}

void appendPNGBytes(png_structp png, png_bytep bytes, png_size_t length) {
  auto* state = static_cast<PNGWriteState*>(png_get_io_ptr(png));
  // An exception must not travel through the library's C frames, so a failed insert is caught and
  // turned into a library error.
  try {
    state->file->insert(state->file->end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    state->outOfMemory = true;
  }
  if (state->outOfMemory) png_error(png, "out of memory");  // outside the handler: the library leaves by longjmp
}

void flushNothing(png_structp) {}

// The library leaves this function by longjmp on failure: nothing here has a destructor to skip.
bool writePNGRows(const std::uint8_t* rows, png_uint_32 width, png_uint_32 height, bool alpha, int level,
                  PNGWriteState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, failPNGWrite, ignorePNGWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Set up once both structs exist, so a failure in any later call lands here and releases the two
  // together.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, state, appendPNGBytes, flushNothing);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // The header fields and the colour tag must be set before this call writes them; the rows and
  // the end chunk follow in that order.
  png_write_info(png, info);
  // Must match the packing in encodePNG(): 4 bytes a pixel with alpha, 3 without, and no padding
  // between rows.
  const std::size_t stride = std::size_t(width) * (alpha ? 4 : 3);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rows + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Takes the raster as stored and does not look at the orientation, so the caller passes an upright
// image that is not null.
Data ImageCodec::encodePNG(const Image& upright, Error* error) {
  const std::uint32_t* pixels = upright.premultipliedPixels();
  const std::size_t count = static_cast<std::size_t>(upright.pixelWidth()) * upright.pixelHeight();
  // An opaque picture (every photograph) is written without its alpha channel: a quarter less to compress.
  const bool opaque = std::all_of(pixels, pixels + count, [](std::uint32_t p) { return (p >> 24) == 0xFF; });
  std::vector<std::uint8_t> rows(count * (opaque ? 3 : 4));
  std::uint8_t* out = rows.data();
  for (std::size_t i = 0; i < count; ++i) {
    // With full alpha the colours are already straight, so the bytes are just cut out: 0xFF102030
    // gives 0x10, 0x20, 0x30.
    Image::RGBA c = opaque ? Image::RGBA{std::uint8_t(pixels[i] >> 16), std::uint8_t(pixels[i] >> 8),
                                         std::uint8_t(pixels[i]), 0xFF}
                           : unpremultiply(pixels[i]);
    *out++ = c.r;
    *out++ = c.g;
    *out++ = c.b;
    if (!opaque) *out++ = c.a;
  }
  Data file;
  file.reserve(rows.size() / 2);
  PNGWriteState state{&file};
  if (!writePNGRows(rows.data(), png_uint_32(upright.pixelWidth()), png_uint_32(upright.pixelHeight()), !opaque,
                    kPNGCompressionLevel, &state)) {
    // The message stays empty when the library could not create its structs, hence the fallback
    // text.
    setImageError(error, Image::EncodingFailed,
                  std::string("PNG encoding failed: ") + (state.message[0] ? state.message : "out of memory"));
    return {};
  }
  return file;
}

// ---------------------------------------------------------------- JPEG

namespace {

// `pub` must stay the first member: the library knows only a pointer to it, and jpegErrorExit()
// casts that pointer back to the whole struct.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The library expects this handler not to return. The text is formatted before the jump because
// the code at the setjmp destroys `cinfo` before using it.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are not printed; data that ends early is an error rather than a grey-filled picture.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
  // Levels of 0 and above are trace messages; a negative level is a warning about the data.
  // Warnings other than the early end are counted and decoding goes on.
  if (level >= 0) return;
  cinfo->err->num_warnings++;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}

// The bytes 01 12 read as 0x0112 in big-endian order and as 0x1201 in little-endian order.
std::uint16_t read16(const std::uint8_t* p, bool little) {
  return little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
}

std::uint32_t read32(const std::uint8_t* p, bool little) {
  return little ? std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24))
                : std::uint32_t((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

// Decodes into `raster` (allocated here once the header is read). Only plain data lives in this frame,
// so the error handler's jump skips no destructor.
bool decodeJpegInto(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                    std::shared_ptr<Image::Raster>* raster, Image::Orientation* orientation, Error* error) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager jerr;
  cinfo.err = jpeg_std_error(&jerr.pub);
  // jpeg_std_error() fills in every handler, so the two replacements have to come after it.
  jerr.pub.error_exit = jpegErrorExit;
  jerr.pub.emit_message = jpegEmitMessage;
  // Armed before the first call that can raise an error. A raster that was partly decoded is
  // dropped, so the caller does not receive an incomplete picture.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    setImageError(error, Image::CorruptData, std::string("The JPEG data is corrupt or truncated: ") + jerr.message);
    raster->reset();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(length));
  // Must be asked for before the header is read, since markers that were not requested are thrown
  // away. EXIF data sits in APP1.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  // Tests the full size in the file, so an image over the limits is refused even when the reduced
  // one would fit.
  if (!checkRasterSize(cinfo.image_width, cinfo.image_height, options.limits, error)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  *orientation = Image::Orientation::Up;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    // APP1 also carries other kinds of data, so the prefix is checked and the search goes on past
    // a block without it. The TIFF structure starts after these 6 bytes.
    if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      *orientation = ImageCodec::exifOrientation(m->data + 6, m->data_length - 6);
      break;
    }
  }
  if (options.reduceToShorterSide > 0) {
    unsigned shorter = std::min(cinfo.image_width, cinfo.image_height);
    // The scale is in eighths and drops while the next step still leaves enough, rounding up. A
    // shorter side of 1000 with 200 wanted stops at 2/8, which gives 250, because 1/8 would give
    // only 125.
    unsigned num = 8;
    while (num > 1 && (shorter * (num - 1) + 7) / 8 >= unsigned(options.reduceToShorterSide)) --num;
    cinfo.scale_num = num;
    cinfo.scale_denom = 8;
  }
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // The library does not convert CMYK to RGB, so those files are read as CMYK and converted below.
  // Both layouts take 4 bytes a pixel and fit the raster's words; the BGRA one comes with full
  // alpha and needs no premultiplying.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  // The output size, with any reduction applied, is settled by this call, so the raster is
  // allocated after it.
  jpeg_start_decompress(&cinfo);
  *raster = std::make_shared<Image::Raster>(int(cinfo.output_width), int(cinfo.output_height));
  auto* pixels = (*raster)->pixels().data();
  while (cinfo.output_scanline < cinfo.output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(cinfo.output_scanline) * cinfo.output_width);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (cmyk) {
    // Photo editors write inverted CMYK; C·K etc. give the RGB values.
    bool inverted = cinfo.saw_Adobe_marker;
    for (std::uint32_t& p : (*raster)->pixels()) {
      std::uint32_t c = p & 0xFF, m = (p >> 8) & 0xFF, y = (p >> 16) & 0xFF, k = p >> 24;
      // Brings plain CMYK to the inverted form, where 255 means no ink, so one formula serves
      // both. With c = 255 and k = 128 the red value is 255 * 128 / 255 = 128.
      if (!inverted) { c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k; }
      p = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
    }
  }
  return true;
}

// The library allocates the output and stores its address and size through `buffer` and `size`;
// the caller frees it with free().
bool encodeJpegInto(const Image& image, int quality, unsigned char** buffer, unsigned long* size, Error* error) {
  jpeg_compress_struct cinfo;
  JpegErrorManager jerr;
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = jpegErrorExit;
  jerr.pub.emit_message = jpegEmitMessage;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_compress(&cinfo);
    setImageError(error, Image::EncodingFailed, std::string("JPEG encoding failed: ") + jerr.message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = image.pixelWidth();
  cinfo.image_height = image.pixelHeight();
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;  // premultiplied: transparent parts come out black, as on the platform
  // The defaults depend on the input colour space, so that is set first. The quality comes after,
  // because the defaults would overwrite its tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::uint32_t* pixels = image.premultipliedPixels();
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(pixels) +
                                           static_cast<std::size_t>(cinfo.next_scanline) * cinfo.image_width);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

// Reads the TIFF header (byte order, the number 42, offset of the first directory) and looks for
// the orientation entry. Data that does not parse gives Up, so a damaged tag does not stop the
// picture from being shown.
Image::Orientation ImageCodec::exifOrientation(const std::uint8_t* tiff, std::size_t length) {
  if (length < 8) return Image::Orientation::Up;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
  else if (tiff[0] == 'M' && tiff[1] == 'M') little = false;
  else return Image::Orientation::Up;
  if (read16(tiff + 2, little) != 42) return Image::Orientation::Up;
  std::uint32_t ifd = read32(tiff + 4, little);
  // The first test keeps the subtraction from wrapping; the second makes sure the 2-byte entry
  // count can be read.
  if (ifd > length || length - ifd < 2) return Image::Orientation::Up;
  unsigned count = read16(tiff + ifd, little);
  for (unsigned i = 0; i < count; ++i) {
    // An entry is 12 bytes: tag, type, count, then the value at offset 8. With the directory at 8,
    // the entries start at 10, 22, 34 and so on.
    std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
    // The count comes from the file and may claim more entries than the data holds.
    if (entry + 12 > length) break;
    if (read16(tiff + entry, little) != 0x0112) continue;
    if (read16(tiff + entry + 2, little) != 3) break;  // SHORT
    // A SHORT fills the first two bytes of the value field in either byte order.
    switch (read16(tiff + entry + 8, little)) {
      case 2: return Image::Orientation::UpMirrored;
      case 3: return Image::Orientation::Down;
      case 4: return Image::Orientation::DownMirrored;
      case 5: return Image::Orientation::LeftMirrored;
      case 6: return Image::Orientation::Right;
      case 7: return Image::Orientation::RightMirrored;
      case 8: return Image::Orientation::Left;
      default: return Image::Orientation::Up;
    }
  }
  return Image::Orientation::Up;
}

Image ImageCodec::decodeJPEG(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                             Error* error) {
  // Owned here, outside the function that the error handler jumps within, so it is released
  // normally.
  std::shared_ptr<Image::Raster> raster;
  Image::Orientation orientation = Image::Orientation::Up;
  if (!decodeJpegInto(bytes, length, options, &raster, &orientation, error)) return {};
  return wrap(std::move(raster), orientation);
}

Data ImageCodec::encodeJPEG(const Image& upright, int quality, Error* error) {
  // Starting from null makes the library allocate the buffer itself, and free() accepts null if it
  // never did. A failure returns empty data with the error set.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = encodeJpegInto(upright, quality, &buffer, &size, error);
  Data out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// ---------------------------------------------------------------- GIF

namespace {

struct GifSource {
  const std::uint8_t* bytes;
  std::size_t length;
  std::size_t offset;
};

// Hands out at most what is left, so `offset` does not pass `length` and the subtraction cannot
// wrap. A short count tells the library that the data has ended.
int gifRead(GifFileType* gif, GifByteType* into, int wanted) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  std::size_t n = std::min<std::size_t>(std::size_t(std::max(wanted, 0)), src->length - src->offset);
  std::memcpy(into, src->bytes + src->offset, n);
  src->offset += n;
  return int(n);
}

// Lets a unique_ptr close the file on each of the many early returns in decodeGIF().
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

}  // namespace

Image ImageCodec::decodeGIF(const std::uint8_t* bytes, std::size_t length, const Image::DecodeOptions& options,
                            Error* error) {
  GifSource source{bytes, length, 0};
  int status = 0;
  // The library keeps a pointer to `source`, which is declared earlier and so outlives the file
  // handle.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gifRead, &status));
  auto corrupt = [&](const char* what) {
    // When opening failed there is no handle to ask, so the code comes from `status`.
    int code = gif ? gif->Error : status;
    const char* text = GifErrorString(code);
    setImageError(error, Image::CorruptData,
                  std::string("The GIF data is corrupt or truncated: ") + what + (text ? std::string(" (") + text + ")" : ""));
    return Image();
  };
  if (!gif) return corrupt("no header");
  int canvasWidth = gif->SWidth, canvasHeight = gif->SHeight;
  // Colour indices are not negative, so -1 matches none of them. The value comes from an extension
  // that precedes the image and is kept across records until then.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return corrupt("no image");
    if (type == TERMINATE_RECORD_TYPE) return corrupt("no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return corrupt("bad extension");
      // ext[0] is the block's length, bit 0 of ext[1] says whether there is a transparent colour,
      // and ext[4] is its index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
      // The remaining sub-blocks must be read to the end before the next record can be; the
      // library then sets `ext` to null.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return corrupt("bad extension");
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return corrupt("bad image descriptor");
    const GifImageDesc& desc = gif->Image;
    // Without a usable canvas size the frame's own extent is taken: left 2 and width 10 give a
    // canvas 12 wide.
    if (canvasWidth <= 0 || canvasHeight <= 0) {
      canvasWidth = desc.Left + desc.Width;
      canvasHeight = desc.Top + desc.Height;
    }
    // The canvas decides the size of the raster and the frame that of the line buffer, so both are
    // checked before either is allocated.
    if (!checkRasterSize(canvasWidth, canvasHeight, options.limits, error) ||
        !checkRasterSize(desc.Width, desc.Height, options.limits, error))
      return {};
    // A frame's own colour table takes precedence over the file's shared one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return corrupt("no colour table");
    auto raster = std::make_shared<Image::Raster>(canvasWidth, canvasHeight);
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    auto putRow = [&](int row) {
      int y = desc.Top + row;
      // The line has already been read from the file, so skipping it here keeps the rows after it
      // in step.
      if (y < 0 || y >= canvasHeight) return;
      std::uint32_t* out = raster->pixels().data() + static_cast<std::size_t>(y) * canvasWidth;
      for (int x = 0; x < desc.Width; ++x) {
        int cx = desc.Left + x;
        int index = line[static_cast<std::size_t>(x)];
        // Skipped pixels keep the raster's transparent value. An index beyond the colour table is
        // left out as well, so the table is not read past its end.
        if (cx >= canvasWidth || index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out[cx] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
      }
    };
    if (desc.Interlace) {
      // Interlaced rows are stored in four passes. For 10 rows the order is 0, 8, then 4, then 2,
      // 6, then 1, 3, 5, 7, 9. The lines carry no row number, so they must be read in just this
      // order.
      static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int row = start[pass]; row < desc.Height; row += step[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return corrupt("missing rows");
          putRow(row);
        }
      }
    } else {
      for (int row = 0; row < desc.Height; ++row) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return corrupt("missing rows");
        putRow(row);
      }
    }
    // Returns after the first frame; later ones are not read.
    return wrap(std::move(raster), Image::Orientation::Up);
  }
}

}  // namespace platform::graphics
