/*
 * Checks scaleAndRotateImage on bitmaps built in memory. One generator gives every pixel its own
 * colour for close comparison, the other paints four solid quadrants that survive shrinking. The
 * tests tag a raster with an orientation, pass it through with a maximum side, and compare the
 * result with the image's upright() copy, with the raster itself or with sizes worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Classes/api/ImageUtilities.h"

using platform::graphics::Image;
using veltrin::scaleAndRotateImage;

namespace {

using Orientation = Image::Orientation;

// Every pixel of a 4 × 3 raster has its own colour, so any mix-up of corners or rows shows.
Image distinctPixels() {
  // Red runs 40, 100, 160, 220 across and green 30, 120, 210 down, so the two together name one
  // pixel. The steps are far wider than the tolerance of 1 used when comparing.
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      rgba.insert(rgba.end(), {std::uint8_t(40 + 60 * x), std::uint8_t(30 + 90 * y), std::uint8_t(17 * (x + y)), 255});
    }
  }
  return Image::fromRGBA(4, 3, rgba.data());
}

// Four solid quadrants: top left red, top right green, bottom left blue, bottom right white.
Image quadrants(int width, int height) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Exactly one of the four tests below holds for each pixel; at 64 × 48 the colours change at
      // x = 32 and y = 24.
      bool right = x >= width / 2, bottom = y >= height / 2;
      if (!right && !bottom) rgba.insert(rgba.end(), {255, 0, 0, 255});
      if (right && !bottom) rgba.insert(rgba.end(), {0, 255, 0, 255});
      if (!right && bottom) rgba.insert(rgba.end(), {0, 0, 255, 255});
      if (right && bottom) rgba.insert(rgba.end(), {255, 255, 255, 255});
    }
  }
  return Image::fromRGBA(width, height, rgba.data());
}

bool near(Image::RGBA a, Image::RGBA b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

const Orientation kAll[] = {Orientation::Up,         Orientation::Down,         Orientation::Left,
                            Orientation::Right,      Orientation::UpMirrored,   Orientation::DownMirrored,
                            Orientation::LeftMirrored, Orientation::RightMirrored};

}  // namespace

// A limit of 800 leaves the 4 × 3 raster unscaled, so only turning and mirroring are tested and a
// tolerance of 1 is enough.
TEST(ScaleAndRotateImage, EachOrientationComesOutUprightPixelForPixel) {
  Image raster = distinctPixels();
  for (Orientation orientation : kAll) {
    SCOPED_TRACE("orientation " + std::to_string(int(orientation)));
    Image photo = raster.withOrientation(orientation);
    Image expected = photo.upright();
    Image result = scaleAndRotateImage(photo, 800);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.orientation(), Orientation::Up);
    // The sizes are asserted first because the loop reads result at expected's coordinates.
    ASSERT_EQ(result.pixelWidth(), expected.pixelWidth());
    ASSERT_EQ(result.pixelHeight(), expected.pixelHeight());
    for (int y = 0; y < expected.pixelHeight(); ++y) {
      for (int x = 0; x < expected.pixelWidth(); ++x) {
        EXPECT_TRUE(near(result.pixel(x, y), expected.pixel(x, y), 1)) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(ScaleAndRotateImage, ScaledDownKeepsCornersInPlace) {
  Image raster = quadrants(64, 48);
  for (Orientation orientation : kAll) {
    SCOPED_TRACE("orientation " + std::to_string(int(orientation)));
    Image photo = raster.withOrientation(orientation);
    Image expected = photo.upright();
    Image result = scaleAndRotateImage(photo, 32);
    // Raw values 2, 3 and from 6 up are the orientations that swap the sides: 64 × 48 is shown as
    // 48 × 64, and a limit of 32 halves that to 24 × 32.
    bool turned = int(orientation) == 2 || int(orientation) == 3 || int(orientation) >= 6;
    EXPECT_EQ(result.pixelWidth(), turned ? 24 : 32);
    EXPECT_EQ(result.pixelHeight(), turned ? 32 : 24);
    int w = result.pixelWidth(), h = result.pixelHeight();
    int ew = expected.pixelWidth(), eh = expected.pixelHeight();
    // Each image is sampled one pixel in from its own corners, since expected is still full size.
    // These points lie well inside a quadrant, away from the edges where colours may blend.
    EXPECT_TRUE(near(result.pixel(1, 1), expected.pixel(1, 1), 8));
    EXPECT_TRUE(near(result.pixel(w - 2, 1), expected.pixel(ew - 2, 1), 8));
    EXPECT_TRUE(near(result.pixel(1, h - 2), expected.pixel(1, eh - 2), 8));
    EXPECT_TRUE(near(result.pixel(w - 2, h - 2), expected.pixel(ew - 2, eh - 2), 8));
  }
}

// A side over the limit scales both: 1936 * 800 / 2592 is 597.53, which the bitmap rounds up to
// 598.
TEST(ScaleAndRotateImage, SizesFollowTheLargerSide) {
  struct Case {
    int width, height;
    Orientation orientation;
    float maximum;
    double shownWidth, shownHeight;  // the drawing's bounds; the bitmap rounds them up
  } cases[] = {
      {2592, 1936, Orientation::Right, 800, 597.53, 800},  // a camera's portrait photo
      {2592, 1936, Orientation::Up, 800, 800, 597.53},
      {1936, 2592, Orientation::Up, 800, 597.53, 800},
      {640, 480, Orientation::Up, 800, 640, 480},         // small enough: kept
      {800, 800, Orientation::Up, 800, 800, 800},         // at the limit: kept
      {801, 801, Orientation::Left, 800, 800, 800},       // square, turned
      {480, 640, Orientation::LeftMirrored, 800, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " o" + std::to_string(int(c.orientation)));
    Image photo = Image::create(c.width, c.height).withOrientation(c.orientation);
    Image result = scaleAndRotateImage(photo, c.maximum);
    // Taking off 0.01 keeps whole sizes whole, as 799.99 goes back up to 800, while 597.52 still
    // gives 598.
    EXPECT_EQ(result.pixelWidth(), int(std::ceil(c.shownWidth - 0.01)));
    EXPECT_EQ(result.pixelHeight(), int(std::ceil(c.shownHeight - 0.01)));
    EXPECT_NEAR(result.size().width, std::ceil(c.shownWidth - 0.01), 0.0);
  }
}

// Values outside the enumeration must act like Up, so the result is compared with the raster
// itself and not with upright().
TEST(ScaleAndRotateImage, AnUnknownOrientationIsDrawnUpright) {
  Image raster = distinctPixels();
  for (int value : {8, 9, -1, 1000}) {
    Image photo = raster.withOrientation(static_cast<Orientation>(value));
    Image result = scaleAndRotateImage(photo, 800);
    ASSERT_EQ(result.pixelWidth(), 4);
    ASSERT_EQ(result.pixelHeight(), 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_TRUE(near(result.pixel(x, y), raster.pixel(x, y), 1));
    }
  }
  EXPECT_TRUE(scaleAndRotateImage(Image(), 800).isNull());
}
