#include <gtest/gtest.h>

#include <cmath>

#include "ImageFixtures.h"
#include "platform/graphics/GraphicsContext.h"

using namespace platform::graphics;
using namespace graphics_fixtures;
using Kind = DrawCommand::Kind;

namespace {

// The avatar shaping the timelines use: scale a larger picture so its shorter side is 72 and cut the
// middle 72 × 72, then clip to corners of radius 3.
Image resizeAvatar(const Image& image) {
  Size s = image.size();
  if (s.width == 0 || s.height == 0 || (s.width <= 72 && s.height <= 72)) return image;
  double w = s.width, h = s.height;
  if (w > h) { w = w * 72 / h; h = 72; } else { h = h * 72 / w; w = 72; }
  GraphicsContext context(Size{72, 72});
  context.drawImage(image, Rect(-(w - 72) / 2, -(h - 72) / 2, w, h));
  return context.makeImage();
}

void roundedClip(GraphicsContext& context) {
  context.moveToPoint(72, 36);
  context.addArcToPoint(72, 72, 36, 72, 3);
  context.addArcToPoint(0, 72, 0, 36, 3);
  context.addArcToPoint(0, 0, 36, 0, 3);
  context.addArcToPoint(72, 0, 72, 36, 3);
  context.closePath();
  context.clip();
}

Image convertAvatar(const Image& image) {
  GraphicsContext context(Size{72, 72});
  roundedClip(context);
  if (!image.isNull()) context.drawImage(image, Point{0, 0});
  return context.makeImage();
}

}  // namespace

TEST(GraphicsContext, RoundedAvatarHasTransparentCornersAndOpaqueCentre) {
  struct Case {
    int w, h;
  } cases[] = {{500, 500}, {100, 50}, {1, 500}, {500, 1}, {73, 73}, {72, 72}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Image avatar = convertAvatar(resizeAvatar(c.w > 2 && c.h > 2 ? quadrants(c.w, c.h) : solid(c.w, c.h, kGreen)));
    ASSERT_EQ(avatar.size(), (Size{72, 72}));
    for (auto [x, y] : {std::pair{0, 0}, {71, 0}, {0, 71}, {71, 71}}) EXPECT_LT(avatar.pixel(x, y).a, 40) << x << "," << y;
    for (auto [x, y] : {std::pair{36, 36}, {0, 36}, {71, 36}, {36, 0}, {36, 71}, {3, 3}, {68, 68}})
      EXPECT_EQ(avatar.pixel(x, y).a, 255) << x << "," << y;
  }
  // A wide picture keeps its middle: 100 × 50 becomes 144 × 72 and loses 36 on each side.
  Image wide = convertAvatar(resizeAvatar(quadrants(100, 50)));
  EXPECT_EQ(wide.pixel(10, 10), kRed);
  EXPECT_EQ(wide.pixel(60, 10), kGreen);
  EXPECT_EQ(wide.pixel(10, 60), kBlue);
  EXPECT_EQ(wide.pixel(60, 60), kWhite);
  // A small one is not enlarged: it sits at the top left of a transparent square.
  Image small = convertAvatar(resizeAvatar(solid(48, 48, kBlue)));
  EXPECT_EQ(small.pixel(20, 20), kBlue);
  EXPECT_EQ(small.pixel(60, 60).a, 0);
  // No picture at all gives a transparent square.
  EXPECT_EQ(convertAvatar(Image()).pixel(36, 36).a, 0);
}

TEST(GraphicsContext, DisplayListOfAnArcClippedImage) {
  Image picture = quadrants(72, 72);
  GraphicsContext context(Size{72, 72});
  roundedClip(context);
  context.drawImage(picture, Point{0, 0});
  const auto& list = context.commands();
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].kind, Kind::MoveTo);
  EXPECT_EQ(list[0].points[0], (Point{72, 36}));
  const Point corners[4][2] = {{{72, 72}, {36, 72}}, {{0, 72}, {0, 36}}, {{0, 0}, {36, 0}}, {{72, 0}, {72, 36}}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[1 + i].kind, Kind::AddArcToPoint);
    EXPECT_EQ(list[1 + i].points[0], corners[i][0]);
    EXPECT_EQ(list[1 + i].points[1], corners[i][1]);
    EXPECT_EQ(list[1 + i].radius, 3);
  }
  EXPECT_EQ(list[5].kind, Kind::ClosePath);
  EXPECT_EQ(list[6].kind, Kind::Clip);
  EXPECT_EQ(list[7].kind, Kind::DrawImage);
  EXPECT_EQ(list[7].rect, Rect(0, 0, 72, 72));
  EXPECT_EQ(list[7].image, picture);
}

TEST(GraphicsContext, ArcsFollowThePlatformsDirection) {
  // A half disc from 0 to π: counter-clockwise (in the platform's sense) sweeps through +y, which is
  // the lower half in this y-down space.
  for (bool clockwise : {false, true}) {
    GraphicsContext context(Size{40, 40});
    context.setFillColor(Color::red());
    context.moveToPoint(20, 20);
    context.addArc(20, 20, 15, 0, M_PI, clockwise);
    context.closePath();
    context.fillPath();
    Image image = context.makeImage();
    EXPECT_EQ(image.pixel(20, 30).a, clockwise ? 0 : 255);
    EXPECT_EQ(image.pixel(20, 10).a, clockwise ? 255 : 0);
  }
}

TEST(GraphicsContext, RawImagesFollowTheLowLevelModel) {
  // Redrawing a photo upright the way the photo scaler does: flip the context, concatenate the
  // orientation's transform and draw the raster.
  Image photo = quadrants(40, 24);  // taken turned: orientation right
  double w = 40, h = 24;
  GraphicsContext context(Size{h, w});
  context.scaleCTM(-1, 1);
  context.translateCTM(-h, 0);
  context.concatCTM(AffineTransform::makeTranslation(h, 0).rotated(M_PI / 2));
  context.drawRawImage(photo, Rect(0, 0, w, h));
  Image upright = context.makeImage();
  EXPECT_EQ(upright.pixel(2, 2), kBlue);
  EXPECT_EQ(upright.pixel(21, 2), kRed);
  EXPECT_EQ(upright.pixel(2, 37), kWhite);
  EXPECT_EQ(upright.pixel(21, 37), kGreen);

  // Unflipped, the raster shows upside down, as on the platform.
  GraphicsContext plain(Size{w, h});
  plain.drawRawImage(photo, Rect(0, 0, w, h));
  EXPECT_EQ(plain.makeImage().pixel(2, 2), kBlue);
}

TEST(GraphicsContext, StateAlphaAndPatterns) {
  GraphicsContext context(Size{20, 20});
  context.setFillColor(Color::fromPatternImage(quadrants(4, 4)));
  context.fillRect(Rect(0, 0, 20, 10));
  context.saveGState();
  context.setAlpha(0.5);
  context.setFillColor(Color::blue());
  context.translateCTM(0, 10);
  context.fillRect(Rect(0, 0, 20, 10));
  context.restoreGState();
  EXPECT_EQ(context.alpha(), 1);
  EXPECT_TRUE(context.ctm().isIdentity());
  context.clearRect(Rect(18, 18, 2, 2));
  Image image = context.makeImage();
  EXPECT_EQ(image.pixel(0, 0), kRed);    // the pattern tiles from the origin
  EXPECT_EQ(image.pixel(6, 0), kGreen);
  EXPECT_EQ(image.pixel(4, 3), kBlue);
  EXPECT_TRUE(near(image.pixel(5, 15), Image::RGBA{0, 0, 255, 128}, 2));
  EXPECT_EQ(image.pixel(19, 19).a, 0);
}

TEST(GraphicsContext, ImageContextStack) {
  EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
  GraphicsContext::beginImageContext(Size{597.5, 800});
  auto context = GraphicsContext::currentContext();
  ASSERT_NE(context, nullptr);
  context->setFillColor(Color::white());
  context->fillRect(Rect(0, 0, 597.5, 800));
  Image image = GraphicsContext::imageFromCurrentImageContext();
  GraphicsContext::endImageContext();
  EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
  EXPECT_EQ(image.pixelWidth(), 598);
  EXPECT_EQ(image.pixelHeight(), 800);
  EXPECT_TRUE(GraphicsContext(Size{0, 10}).makeImage().isNull());
}
