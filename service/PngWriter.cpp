/*
 * Builds a complete PNG in memory: encode() collects the pixels row by row, compresses them with
 * zlib and wraps the result in chunks through chunk() and put32().
 */
#include "PngWriter.h"

#include <zlib.h>

#include <vector>

namespace veltrin::service {
namespace {

// PNG integers are big-endian, so 258 becomes the bytes 0, 0, 1, 2.
void put32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the CRC covers the type and the data. The type must have
// four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string PngWriter::encode(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
  std::string raw;
  // One filter byte plus three per pixel: a 2 x 2 image takes 2 * 7 = 14 bytes.
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      Rgb p = pixel(x, y);
      raw.push_back(static_cast<char>(p.r));
      raw.push_back(static_cast<char>(p.g));
      raw.push_back(static_cast<char>(p.b));
    }
  }
  // Starts as the worst-case size; compress2 replaces it with the real one, which bounds the IDAT
  // data below.
  uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<Bytef> compressed(compressedSize);
  compress2(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  // The explicit length is needed because the string would otherwise end at its first zero byte.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no filter, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", std::string(reinterpret_cast<char*>(compressed.data()), compressedSize));
  chunk(png, "IEND", std::string());
  return png;
}

}  // namespace veltrin::service
