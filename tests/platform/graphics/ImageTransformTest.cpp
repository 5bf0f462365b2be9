/*
 * Checks scaling, cropping, turning and stretching by reading back single pixels and sizes. Most
 * cases start from the four-colour quadrant picture, where the colour found at a corner tells
 * which part of the source ended up there. Refused operations are recognised by a null image, in
 * most cases together with the error code.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

using namespace platform::graphics;
using namespace graphics_fixtures;
using platform::foundation::Error;

TEST(ImageTransform, ScalesOddSizes) {
  // The shapes are extreme on purpose: one-pixel sides, large enlargements along one axis, and a
  // square squeezed to three rows.
  struct Case {
    int fromW, fromH, toW, toH;
  } cases[] = {{1, 500, 72, 7200}, {500, 1, 7200, 72}, {73, 73, 72, 72}, {1, 500, 1, 72}, {48, 48, 500, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " + std::to_string(c.toW) + "x" +
                 std::to_string(c.toH));
    // A side of one pixel cannot show two halves, so thin sources use a single colour.
    Image source = c.fromW > 2 && c.fromH > 2 ? quadrants(c.fromW, c.fromH) : solid(c.fromW, c.fromH, kGreen);
    Error error;
    Image scaled = source.scaled(c.toW, c.toH, &error);
    ASSERT_FALSE(scaled.isNull()) << error.localizedDescription();
    EXPECT_EQ(scaled.size(), (Size{double(c.toW), double(c.toH)}));
    // Corners keep their colours and stay opaque (no fading in from outside the picture).
    EXPECT_TRUE(near(scaled.pixel(0, 0), source.pixel(0, 0), 8));
    EXPECT_TRUE(near(scaled.pixel(c.toW - 1, c.toH - 1), source.pixel(c.fromW - 1, c.fromH - 1), 8));
  }
}

TEST(ImageTransform, RefusesEmptyAndOversizedResults) {
  Image source = quadrants(10, 10);
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {0, 0}, {-3, 5}}) {
    Error error;
    EXPECT_TRUE(source.scaled(w, h, &error).isNull());
    EXPECT_EQ(error.code, Image::InvalidSize);
  }
  Error error;
  // That is 1.6 billion pixels, a product that still fits a 32-bit int.
  EXPECT_TRUE(source.scaled(40000, 40000, &error).isNull());
  EXPECT_EQ(error.code, Image::TooManyPixels);
  // Only about 2.6 million pixels, so it is the length of the side that gets this refused, not the
  // area.
  EXPECT_TRUE(source.scaled(72, 36000, &error).isNull());  // a side past what the rasteriser takes
  EXPECT_EQ(error.code, Image::TooManyPixels);
  EXPECT_TRUE(Image().scaled(10, 10, &error).isNull());
  EXPECT_TRUE(Image::create(0, 5, &error).isNull());
  EXPECT_EQ(error.code, Image::InvalidSize);
}

TEST(ImageTransform, CropsInShownCoordinates) {
  Image image = quadrants(40, 24);
  // Exactly the green quadrant, as 40 × 24 splits at column 20 and row 12. An offset of one pixel
  // would bring another colour into one of the corners checked below.
  Image topRight = image.cropped(Rect(20, 0, 20, 12));
  EXPECT_EQ(topRight.size(), (Size{20, 12}));
  EXPECT_EQ(topRight.pixel(0, 0), kGreen);
  EXPECT_EQ(topRight.pixel(19, 11), kGreen);
  // Clipped to the picture; a turned image crops what is shown.
  EXPECT_EQ(image.cropped(Rect(30, 20, 100, 100)).size(), (Size{10, 4}));
  // A clockwise quarter turn brings the bottom left corner to the top left, so a crop in shown
  // coordinates finds blue; one in stored coordinates would find red.
  Image turned = image.withOrientation(Image::Orientation::Right).cropped(Rect(0, 0, 1, 1));
  EXPECT_EQ(turned.pixel(0, 0), kBlue);
  Error error;
  EXPECT_TRUE(image.cropped(Rect(50, 50, 10, 10), &error).isNull());
  EXPECT_EQ(error.code, Image::InvalidSize);
  EXPECT_TRUE(image.cropped(Rect(5, 5, 0, 10)).isNull());
}

TEST(ImageTransform, TurnsAndMirrors) {
  Image image = quadrants(40, 24);
  // Corner colour and size are needed together: Right and DownMirrored both put blue at the top
  // left, and Left and UpMirrored both put green there, but only the quarter turns swap 40 × 24
  // into 24 × 40.
  struct Case {
    Image::Orientation transform;
    Image::RGBA topLeft;
    Size size;
  } cases[] = {
      {Image::Orientation::Right, kBlue, {24, 40}},     // a quarter turn clockwise
      {Image::Orientation::Left, kGreen, {24, 40}},
      {Image::Orientation::Down, kWhite, {40, 24}},
      {Image::Orientation::UpMirrored, kGreen, {40, 24}},
      {Image::Orientation::DownMirrored, kBlue, {40, 24}},
  };
  for (const Case& c : cases) {
    Image turned = image.oriented(c.transform);
    // The turn is carried out in the result, so no orientation is left over to be applied a second
    // time.
    EXPECT_EQ(turned.orientation(), Image::Orientation::Up);
    EXPECT_EQ(turned.size(), c.size);
    EXPECT_EQ(turned.pixel(0, 0), c.topLeft) << int(c.transform);
  }
  // Turning a turned image composes: right then right again is upside down.
  EXPECT_EQ(image.oriented(Image::Orientation::Right).oriented(Image::Orientation::Right).pixel(0, 0), kWhite);
}

TEST(ImageTransform, StretchableCapsKeepTheirSize) {
  // 4 wide, 30 high: rows 0–25 red, row 26 green, rows 27–29 blue.
  std::vector<std::uint8_t> rgba(4 * 30 * 4);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 4; ++x) {
      Image::RGBA c = y < 26 ? kRed : (y == 26 ? kGreen : kBlue);
      std::uint8_t* p = &rgba[(std::size_t(y) * 4 + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  // The caps are 0 columns on the left and 26 rows at the top, so the green row 26 is the one that
  // stretches and the three blue rows below form the bottom cap. Drawn 100 high, red keeps rows
  // 0–25, blue takes 97–99, and green fills the 71 rows from 26 to 96.
  Image cell = Image::fromRGBA(4, 30, rgba.data()).stretchable(0, 26);
  GraphicsContext context(Size{20, 100});
  context.drawImage(cell, Rect(0, 0, 20, 100));
  Image drawn = context.makeImage();
  EXPECT_EQ(drawn.pixel(10, 0), kRed);
  EXPECT_EQ(drawn.pixel(10, 25), kRed);
  // Rows 27 and 96 lie near the two ends of the stretched band, where blending with a cap's colour
  // would show; the tolerance of 2 leaves room for rounding only.
  EXPECT_TRUE(near(drawn.pixel(10, 27), kGreen, 2));
  EXPECT_TRUE(near(drawn.pixel(10, 96), kGreen, 2));
  EXPECT_EQ(drawn.pixel(19, 97), kBlue);
  EXPECT_EQ(drawn.pixel(0, 99), kBlue);
}
