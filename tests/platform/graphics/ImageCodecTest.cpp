/*
 * Feeds JPEG, PNG and GIF bytes to Image::decode and checks the pixels, sizes, orientations and
 * error codes that come back. The quadrants picture is red, green, blue and white from top left to
 * bottom right, so a corner's colour tells how a picture was turned or mirrored. Good inputs come
 * from the fixtures and from the encoders under test, and most broken ones are made by cutting or
 * patching those. PNG pixels are compared exactly, while JPEG colours get a tolerance because the
 * format is lossy.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

using namespace platform::graphics;
using namespace graphics_fixtures;
using platform::foundation::Data;
using platform::foundation::Error;

namespace {

// One EXIF tag value with what it should lead to. swapsSides marks the quarter turns, where a 40 ×
// 24 raster is shown as 24 × 40.
struct ExifCase {
  int exif;
  Image::Orientation orientation;
  bool swapsSides;
  // Colours seen at the shown image's top left, top right, bottom left and bottom right, from the EXIF
  // definition of where the raster's first row and column go.
  Image::RGBA topLeft, topRight, bottomLeft, bottomRight;
};

// Take value 6: the raster is shown after a quarter turn clockwise, so its bottom left blue moves
// to the top left and its top left red to the top right. Values 5 to 8 all swap the sides.
const ExifCase kExifCases[] = {
    {1, Image::Orientation::Up, false, kRed, kGreen, kBlue, kWhite},
    {2, Image::Orientation::UpMirrored, false, kGreen, kRed, kWhite, kBlue},
    {3, Image::Orientation::Down, false, kWhite, kBlue, kGreen, kRed},
    {4, Image::Orientation::DownMirrored, false, kBlue, kWhite, kRed, kGreen},
    {5, Image::Orientation::LeftMirrored, true, kRed, kBlue, kGreen, kWhite},
    {6, Image::Orientation::Right, true, kBlue, kRed, kWhite, kGreen},
    {7, Image::Orientation::RightMirrored, true, kWhite, kGreen, kBlue, kRed},
    {8, Image::Orientation::Left, true, kGreen, kWhite, kRed, kBlue},
};

// Checks the four corners (4 px in) of something that answers colour(x, y) in shown coordinates.
template <typename ColourAt>
void expectCorners(const ExifCase& c, int w, int h, ColourAt colourAt, const char* path) {
  SCOPED_TRACE(std::string(path) + ", EXIF " + std::to_string(c.exif));
  EXPECT_TRUE(near(colourAt(4, 4), c.topLeft));
  // w - 5 mirrors 4: in a width of 40 it is column 35, four short of the last column, 39.
  EXPECT_TRUE(near(colourAt(w - 5, 4), c.topRight));
  EXPECT_TRUE(near(colourAt(4, h - 5), c.bottomLeft));
  EXPECT_TRUE(near(colourAt(w - 5, h - 5), c.bottomRight));
}

}  // namespace

TEST(ImageCodec, ExifOrientedJpegsShowTheirCornersWhereTheyBelong) {
  const int rasterW = 40, rasterH = 24;
  Image raster = quadrants(rasterW, rasterH);
  for (const ExifCase& c : kExifCases) {
    // EXIF data states its own byte order, and a reader that ignored it would misread the tag in
    // one of the two runs.
    for (bool bigEndian : {false, true}) {
      Error error;
      Image image = Image::decode(jpegWithExif(raster, c.exif, bigEndian), &error);
      ASSERT_FALSE(image.isNull()) << error.localizedDescription();
      EXPECT_EQ(image.orientation(), c.orientation) << "EXIF " << c.exif;
      // The raster keeps its stored width whatever the tag says; only size() follows the
      // orientation.
      EXPECT_EQ(image.pixelWidth(), rasterW);
      int w = c.swapsSides ? rasterH : rasterW, h = c.swapsSides ? rasterW : rasterH;
      EXPECT_EQ(image.size(), (Size{double(w), double(h)}));

      expectCorners(c, w, h, [&](int x, int y) { return image.displayedPixel(x, y); }, "displayed");
      // Three paths apply the orientation, reading shown pixels, making an upright copy and
      // drawing, and all must give the same corners.
      Image upright = image.upright();
      ASSERT_EQ(upright.pixelWidth(), w);
      expectCorners(c, w, h, [&](int x, int y) { return upright.pixel(x, y); }, "upright");
      // Drawing applies the orientation as well.
      GraphicsContext context(Size{double(w), double(h)});
      context.drawImage(image, Rect(0, 0, w, h));
      Image drawn = context.makeImage();
      expectCorners(c, w, h, [&](int x, int y) { return drawn.pixel(x, y); }, "drawn");
    }
  }
}

TEST(ImageCodec, EncodingWritesTheShownImage) {
  Image turned = quadrants(40, 24).withOrientation(Image::Orientation::Right);
  Image png = Image::decode(turned.encodePNG());
  ASSERT_FALSE(png.isNull());
  // The turn is written into the pixels, so the decoded picture must be Up; keeping the
  // orientation as well would turn it twice.
  EXPECT_EQ(png.orientation(), Image::Orientation::Up);
  EXPECT_EQ(png.size(), (Size{24, 40}));
  EXPECT_EQ(png.pixel(0, 0), kBlue);
  Image jpeg = Image::decode(turned.encodeJPEG(0.9));
  ASSERT_FALSE(jpeg.isNull());
  EXPECT_EQ(jpeg.size(), (Size{24, 40}));
  EXPECT_TRUE(near(jpeg.pixel(3, 3), kBlue));
}

TEST(ImageCodec, PngKeepsTranslucentPixels) {
  // Four pixels, row by row: half transparent red, an opaque colour, fully transparent, and white
  // with alpha 1.
  const std::uint8_t rgba[] = {255, 0, 0, 128, 10, 200, 30, 255, 0, 0, 0, 0, 255, 255, 255, 1};
  Image image = Image::fromRGBA(2, 2, rgba);
  Image back = Image::decode(image.encodePNG());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.pixel(0, 0), (Image::RGBA{255, 0, 0, 128}));
  EXPECT_EQ(back.pixel(1, 0), (Image::RGBA{10, 200, 30, 255}));
  // For alpha 0 and alpha 1 only the alpha is compared; what becomes of the colours beneath is
  // left open.
  EXPECT_EQ(back.pixel(0, 1).a, 0);
  EXPECT_EQ(back.pixel(1, 1).a, 1);
}

// Opaque pictures are written without alpha: every channel of every pixel must still come back in place.
TEST(ImageCodec, PngKeepsEveryPixelOfAnOpaquePicture) {
  // Neither side is a multiple of 4, so a mistake in row length or padding would shift the pixels
  // and show.
  constexpr int kWidth = 37, kHeight = 23;
  std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    // Unsigned arithmetic wraps, which the generator relies on, and the fixed seed gives the same
    // picture on each run. The top byte is taken because the low bits of such a generator repeat
    // quickly.
    seed = seed * 1664525u + 1013904223u;
    rgba[i] = i % 4 == 3 ? 255 : std::uint8_t(seed >> 24);
  }
  Image image = Image::fromRGBA(kWidth, kHeight, rgba.data());
  Image back = Image::decode(image.encodePNG());
  // Stops the test on a size mismatch, so the loops below do not read pixels that the decoded
  // picture lacks.
  ASSERT_EQ(back.size(), image.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
  }
}

TEST(ImageCodec, JpegQualityChangesTheSize) {
  // Noise compresses badly, so the quality setting shows clearly in the number of bytes; a flat
  // picture might hardly differ.
  Image noise = [] {
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    unsigned seed = 7;
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = (i % 4 == 3) ? 255 : std::uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    return Image::fromRGBA(64, 64, rgba.data());
  }();
  Data low = noise.encodeJPEG(0.1), high = noise.encodeJPEG(1.0);
  EXPECT_LT(low.size(), high.size());
  EXPECT_FALSE(Image::decode(low).isNull());
}

TEST(ImageCodec, GifGivesTheFirstFrameWithTransparency) {
  // Gives the palette index for each pixel: 3 on the diagonal, 2 below it and 1 above it.
  auto diagonal = [](int x, int y) { return x == y ? 3 : (x < y ? 2 : 1); };
  // An interlaced GIF stores rows 0 and 8 first, then 4 and 12, and so on. Left in stored order,
  // row 5 would hold the data of row 6, and pixel (5, 5) would not be transparent.
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
    Image image = Image::decode(gif(11, 13, diagonal, 3, interlaced));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), (Size{11, 13}));
    EXPECT_EQ(image.pixel(5, 5).a, 0);          // index 3 is transparent
    EXPECT_EQ(image.pixel(1, 9), kBlue);        // below the diagonal
    EXPECT_EQ(image.pixel(9, 1), kGreen);
  }
  // A frame smaller than the screen sits in a transparent canvas.
  Image framed = Image::decode(gif(4, 4, [](int, int) { return 0; }, -1, false, 8, 6));
  ASSERT_FALSE(framed.isNull());
  EXPECT_EQ(framed.size(), (Size{8, 6}));
  EXPECT_EQ(framed.pixel(1, 1), kRed);
  // Column 6 and row 5 lie inside the 8 × 6 screen but outside the 4 × 4 frame.
  EXPECT_EQ(framed.pixel(6, 5).a, 0);
}

namespace {

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A valid PNG whose header claims another size (with a correct checksum).
Data pngClaiming(std::uint32_t width, std::uint32_t height) {
  Data png = solid(2, 2, kRed).encodePNG();
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    // PNG stores its numbers with the high byte first.
    png[at] = std::uint8_t(v >> 24), png[at + 1] = std::uint8_t(v >> 16), png[at + 2] = std::uint8_t(v >> 8), png[at + 3] = std::uint8_t(v);
  };
  put32(16, width);
  put32(20, height);
  // The header's checksum covers the chunk type at byte 12 and the 13 data bytes after it, 17 in
  // all, and is stored at byte 29. It has to be computed after both sizes are patched, or the
  // decoder could refuse the file for its checksum rather than its size.
  put32(29, crc32(&png[12], 17));
  return png;
}

}  // namespace

TEST(ImageCodec, BrokenDataGivesAnErrorAndNoImage) {
  Data png = quadrants(30, 30).encodePNG();
  Data jpeg = quadrants(30, 30).encodeJPEG(0.8);
  Data gifData = gif(30, 30, [](int x, int) { return x % 4; }, -1, false);
  Data pngFlipped = png;
  pngFlipped[pngFlipped.size() / 2] ^= 0xFF;
  Data jpegGarbled = jpeg;
  // The last two bytes, where a JPEG has its end marker, are spared, so the file still looks
  // complete and only its content is spoilt.
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i) jpegGarbled[i] = 0xFF;
  struct Case {
    const char* name;
    Data bytes;
    // Data with a known signature fails as corrupt however little follows it; only bytes that
    // match no format are reported as unknown. Empty data counts as corrupt.
    long long code;
  } cases[] = {
      {"empty", {}, Image::CorruptData},
      {"not an image", Data{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, Image::UnknownFormat},
      {"PNG signature only", Data(png.begin(), png.begin() + 8), Image::CorruptData},
      {"PNG cut in half", Data(png.begin(), png.begin() + png.size() / 2), Image::CorruptData},
      {"PNG with a flipped byte", pngFlipped, Image::CorruptData},
      {"JPEG header only", Data(jpeg.begin(), jpeg.begin() + 20), Image::CorruptData},
      {"JPEG cut in half", Data(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), Image::CorruptData},
      {"JPEG without its end", Data(jpeg.begin(), jpeg.end() - 40), Image::CorruptData},
      {"JPEG garbled", jpegGarbled, Image::CorruptData},
      {"GIF signature only", Data{'G', 'I', 'F', '8', '9', 'a'}, Image::CorruptData},
      {"GIF cut in half", Data(gifData.begin(), gifData.begin() + gifData.size() / 2), Image::CorruptData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made afresh for each case, so a code left over from the case before cannot make this one
    // pass.
    Error error;
    Image image = Image::decode(c.bytes, &error);
    // A cut JPEG must not come back as a partly filled picture: decoding gives the whole image or
    // none.
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(error.domain, kImageErrorDomain);
    EXPECT_EQ(error.code, c.code);
    EXPECT_FALSE(error.localizedDescription().empty());
  }
}

TEST(ImageCodec, LimitsAreCheckedBeforeDecoding) {
  Error error;
  // Headers that claim enormous pictures are refused from the header alone.
  EXPECT_TRUE(Image::decode(pngClaiming(30000, 30000), &error).isNull());
  // The header claims 900 million pixels while the data holds four. Getting this code and not
  // CorruptData shows that the size is judged first.
  EXPECT_EQ(error.code, Image::TooManyPixels);
  EXPECT_TRUE(Image::decode(gif(2, 2, [](int, int) { return 0; }, -1, false, 65535, 65535), &error).isNull());
  // The claimed screen size is what counts, although the frame itself is only 2 × 2.
  EXPECT_EQ(error.code, Image::TooManyPixels);
  EXPECT_TRUE(Image::decode(pngClaiming(0, 5), &error).isNull());

  Data jpeg = quadrants(100, 80).encodeJPEG(0.8);
  Image::DecodeOptions tight;
  // One pixel short of the picture's 8000. The limit is inclusive, so 8000 itself passes further
  // down.
  tight.limits.maxPixels = 100 * 80 - 1;
  EXPECT_TRUE(Image::decode(jpeg, &error, tight).isNull());
  EXPECT_EQ(error.code, Image::TooManyPixels);
  tight.limits.maxPixels = 100 * 80;
  EXPECT_FALSE(Image::decode(jpeg, &error, tight).isNull());
  // The pixel limit still fits at this point, so only the byte limit can cause the refusal.
  tight.limits.maxBytes = jpeg.size() - 1;
  EXPECT_TRUE(Image::decode(jpeg, &error, tight).isNull());
  EXPECT_EQ(error.code, Image::TooManyBytes);
}

TEST(ImageCodec, JpegDecodesSmallerWhenAThumbnailIsEnough) {
  Data jpeg = quadrants(500, 300).encodeJPEG(0.9);
  Image::DecodeOptions options;
  options.reduceToShorterSide = 72;
  Image small = Image::decode(jpeg, nullptr, options);
  ASSERT_FALSE(small.isNull());
  // The shorter side may end anywhere from 72 up to 299, since a JPEG is cheaply reduced only by
  // certain fractions: a quarter of 300 is 75, while an eighth would fall below 72.
  EXPECT_GE(small.size().height, 72);
  EXPECT_LT(small.size().height, 300);
  // The tolerance allows for sides rounded to whole pixels.
  EXPECT_NEAR(small.size().width / small.size().height, 500.0 / 300.0, 0.05);
  // Never below the asked side, even when the picture is small already.
  Image tiny = Image::decode(quadrants(80, 60).encodeJPEG(0.9), nullptr, options);
  // The shorter side, 60, is already under 72, so the picture comes back at full size and is not
  // enlarged either.
  EXPECT_EQ(tiny.size(), (Size{80, 60}));
}
