/*
 * Builds images in memory for the tests, so that the expected pixels follow from the arguments
 * alone. Raw pictures are filled as tightly packed RGBA, four bytes a pixel and top row first. The
 * JPEG fixture encodes such a picture and splices hand-written EXIF bytes into the result, while
 * the GIF fixture drives giflib, whose output reaches a byte buffer through a write callback.
 */
#include "ImageFixtures.h"

#include <cstdlib>
#include <vector>

namespace graphics_fixtures {

using platform::foundation::Data;

Image quadrants(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Halves round down, so an odd side gives its extra column or row to the right or bottom:
      // width 5 puts columns 0–1 left and 2–4 right. A side of 1 has no left or top half.
      bool right = x >= width / 2, bottom = y >= height / 2;
      Image::RGBA c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  return Image::fromRGBA(width, height, rgba.data());
}

Image solid(int width, int height, Image::RGBA c) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = c.a;
  return Image::fromRGBA(width, height, rgba.data());
}

Data jpegWithExif(const Image& image, int orientation, bool bigEndian) {
  Data jpeg = image.encodeJPEG(0.95);
  // Each TIFF number goes through these two helpers, so the byte order marks and the fields after
  // them agree.
  auto u16 = [&](Data& d, int v) {
    if (bigEndian) d.push_back(std::uint8_t(v >> 8)), d.push_back(std::uint8_t(v));
    else d.push_back(std::uint8_t(v)), d.push_back(std::uint8_t(v >> 8));
  };
  auto u32 = [&](Data& d, std::uint32_t v) {
    if (bigEndian) { u16(d, int(v >> 16)); u16(d, int(v & 0xFFFF)); }
    else { u16(d, int(v & 0xFFFF)); u16(d, int(v >> 16)); }
  };
  Data tiff;
  tiff.push_back(bigEndian ? 'M' : 'I');
  tiff.push_back(bigEndian ? 'M' : 'I');
  u16(tiff, 42);
  // The directory starts at byte 8, right after this header: two mark bytes, the 42 and this
  // offset.
  u32(tiff, 8);
  u16(tiff, 2);                 // two entries: an unrelated one first
  u16(tiff, 0x010F); u16(tiff, 2); u32(tiff, 4); u32(tiff, 0);  // Make (ASCII), value ignored
  // A short value sits in the first two bytes of the four-byte value field, whichever the byte
  // order, so padding follows it.
  u16(tiff, 0x0112); u16(tiff, 3); u32(tiff, 1); u16(tiff, orientation); u16(tiff, 0);
  u32(tiff, 0);
  Data app1 = {0xFF, 0xE1};
  // The segment length counts its own two bytes and the six of the Exif header, but not the
  // marker: 2 + 6 + 38 = 46 here. It is written high byte first even when the TIFF part is
  // little-endian.
  std::size_t length = 2 + 6 + tiff.size();
  app1.push_back(std::uint8_t(length >> 8));
  app1.push_back(std::uint8_t(length));
  const char exif[6] = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), exif, exif + 6);
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  // The first two bytes of a JPEG are its start marker, which must stay in front of the new
  // segment.
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

bool near(Image::RGBA a, Image::RGBA b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

}  // namespace graphics_fixtures

#include <gif_lib.h>

namespace graphics_fixtures {

namespace {
// giflib compares the returned count with the length it asked for, so returning the full length
// reports success.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<Data*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}
}  // namespace

Data gif(int width, int height, int (*pixel)(int, int), int transparentIndex, bool interlaced, int screenWidth,
         int screenHeight) {
  Data out;
  int error = 0;
  GifFileType* file = EGifOpen(&out, appendBytes, &error);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Must come before the screen descriptor, since the signature is written along with it; the
  // control block belongs to GIF89a.
  EGifSetGifVersion(file, true);
  EGifPutScreenDesc(file, screenWidth ? screenWidth : width, screenHeight ? screenHeight : height, 2, 0, map);
  if (transparentIndex >= 0) {
    GifByteType gce[4] = {1, 0, 0, GifByteType(transparentIndex)};
    EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(file, 0, 0, width, height, interlaced, nullptr);
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  auto putRow = [&](int y) {
    for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = GifPixelType(pixel(x, y));
    EGifPutLine(file, line.data(), width);
  };
  if (interlaced) {
    // Interlaced rows are sent in four passes. With height 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < height; y += step[pass]) putRow(y);
  } else {
    for (int y = 0; y < height; ++y) putRow(y);
  }
  // Closing writes the trailer, so the buffer is complete only after this call.
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace graphics_fixtures
