/*
 * Reads pixels off the X server's screen by running xwd on the root window and decoding the dump
 * it prints. capture() returns the raw bytes, and xwdScreen() finds the pixels from the header and
 * copies out one rectangle, row by row. Failures are reported through `error`, which must not be
 * null, with an empty result.
 */
#include "XwdScreen.h"

#include <cstdio>

#include "LoopbackProcess.h"

namespace veltrin::testing {

namespace {

// The header's fields, each a 32-bit big-endian number, in the order the format lays them out.
enum Field { kHeaderSize, kVersion, kFormat, kDepth, kWidth, kHeight, kXOffset, kByteOrder, kBitmapUnit,
             kBitOrder, kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask, kBlueMask,
             // An enumerator times four is its field's byte offset: kWidth is 4, so it starts at
             // byte 16. kFieldCount is 20, which makes 80 bytes the least the reader needs.
             kBitsPerRGB, kColormapEntries, kColours, kFieldCount };
constexpr std::size_t kColourEntryBytes = 12;

// The bytes 00 00 05 00 give 1280. The cast to uint8_t keeps a byte above 127 from being
// sign-extended. The caller makes sure four bytes are there.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
  return value;
}

std::string capture(std::string* error) {
  std::string program = LoopbackProcess::findProgram("xwd");
  if (program.empty()) {
    *error = "xwd is not installed (Debian package x11-apps; scripts/install-deps installs it)";
    return {};
  }
  std::string bytes;
  if (FILE* pipe = ::popen(("timeout 30 " + program + " -root -silent").c_str(), "r")) {
    char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) bytes.append(chunk, n);
    // A failed or timed-out xwd may have printed part of a picture, so its output is dropped
    // whole.
    if (::pclose(pipe) != 0) bytes.clear();
  }
  if (bytes.empty()) *error = "xwd -root captured nothing";
  return bytes;
}

}  // namespace

std::vector<std::uint32_t> xwdScreen(int x, int y, int width, int height, std::string* error) {
  std::string bytes = capture(error);
  if (bytes.size() < kFieldCount * 4) return {};
  auto field = [&](Field f) { return bigEndian(bytes, std::size_t(f) * 4); };
  const std::uint32_t pixelBytes = field(kBitsPerPixel) / 8, line = field(kBytesPerLine);
  // The pixels follow the header, whose size includes the window's name, and the colour table: a
  // header of 104 bytes and 256 colours put them at 104 + 256 * 12 = 3176.
  const std::size_t pixelsAt = std::size_t(field(kHeaderSize)) + std::size_t(field(kColours)) * kColourEntryBytes;
  const bool leastFirst = field(kByteOrder) == 0;
  // Keeps the loops below inside `bytes`. On a screen 1280 wide, x = 1200 with width = 100 ends at
  // 1300 and is refused. The signs are checked before the casts, which would turn negatives into
  // huge numbers.
  if ((pixelBytes != 3 && pixelBytes != 4) || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      std::uint32_t(x + width) > field(kWidth) || std::uint32_t(y + height) > field(kHeight) ||
      pixelsAt + std::size_t(line) * field(kHeight) > bytes.size()) {
    *error = "the screen's picture does not hold the rectangle";
    return {};
  }
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(width) * std::size_t(height));
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      // Rows are `line` bytes apart, which can be more than width times pixelBytes because of
      // padding.
      std::size_t at = pixelsAt + std::size_t(row) * line + std::size_t(column) * pixelBytes;
      std::uint32_t value = 0;
      for (std::uint32_t i = 0; i < pixelBytes; ++i) {
        // Takes the least significant byte first in either order: with the least first, 33 22 11
        // 00 gives 0x112233; otherwise 00 11 22 33 does.
        std::uint32_t byte = std::uint8_t(bytes[at + (leastFirst ? i : pixelBytes - 1 - i)]);
        value |= byte << (8 * i);
      }
      // Drops the fourth byte of a 32-bit pixel, which carries no colour at depth 24, so 3-byte
      // and 4-byte pixels compare equal.
      pixels.push_back(value & 0xFFFFFF);
    }
  }
  return pixels;
}

}  // namespace veltrin::testing
