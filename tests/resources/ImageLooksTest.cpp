// The drawn images against their looks: marks carry enough ink to read and not so much that they are a
// blot, the dark look's marks are light and the light look's dark (backgrounds the other way round), and
// the two files of a pair are different pictures.
#include <gtest/gtest.h>

#include "ResourcesTestSupport.h"
#include "tools/imagegen/ImageRecipe.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;

struct Ink {
  double coverage = 0;   // share of pixels at least a quarter opaque
  double luminance = 0;  // mean luminance of the image's paint, weighted by opacity
};

Ink measure(const Image& image) {
  const auto rgba = image.rgba();
  const std::size_t pixels = rgba.size() / 4;
  double weighted = 0, weight = 0;
  std::size_t inked = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const double a = rgba[i * 4 + 3] / 255.0;
    if (rgba[i * 4 + 3] >= 64) ++inked;
    weighted += a * (0.2126 * rgba[i * 4] + 0.7152 * rgba[i * 4 + 1] + 0.0722 * rgba[i * 4 + 2]) / 255.0;
    weight += a;
  }
  return {pixels ? static_cast<double>(inked) / pixels : 0, weight > 0 ? weighted / weight : 0};
}

TEST(ImageLooks, MarksReadInTheirLook) {
  int marks = 0;
  for (const auto& entry : manifest().entries()) {
    if (!entry.isImage()) continue;
    auto recipe = tools::ImageRecipe::parse(entry.recipe);
    ASSERT_TRUE(recipe.has_value()) << entry.name;
    if (!recipe->isMark()) continue;
    ++marks;
    SCOPED_TRACE(entry.name);
    Image image = Image::named(entry.name);
    ASSERT_FALSE(image.isNull());
    const Ink ink = measure(image);
    EXPECT_GE(ink.coverage, 0.05);
    EXPECT_LE(ink.coverage, 0.80);
    if (entry.look == "dark") {
      EXPECT_GT(ink.luminance, 0.55) << "a dark-look mark is light";
    }
    if (entry.look == "light") {
      EXPECT_LT(ink.luminance, 0.45) << "a light-look mark is dark";
    }
  }
  EXPECT_GT(marks, 0);
}

// A mark whose control's frame reaches past the row it stands in (Home's reply button) keeps its ink to
// the part of the picture that shows inside the row.
TEST(ImageLooks, MarksKeepToThePartOfThePictureThatShows) {
  for (const auto& entry : manifest().entries()) {
    if (!entry.isImage()) continue;
    auto recipe = tools::ImageRecipe::parse(entry.recipe);
    ASSERT_TRUE(recipe.has_value()) << entry.name;
    const auto shown = recipe->shownArea();
    if (!shown) continue;
    SCOPED_TRACE(entry.name);
    EXPECT_LE(shown->first, entry.width);
    EXPECT_LE(shown->second, entry.height);
    Image image = Image::named(entry.name);
    ASSERT_FALSE(image.isNull());
    const auto rgba = image.rgba();
    int outside = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
      for (int x = 0; x < image.pixelWidth(); ++x)
        if ((x >= shown->first || y >= shown->second) &&
            rgba[(std::size_t(y) * std::size_t(image.pixelWidth()) + std::size_t(x)) * 4 + 3] > 0)
          ++outside;
    EXPECT_EQ(outside, 0) << "pixels drawn outside the " << shown->first << "x" << shown->second << " that shows";
  }
}

TEST(ImageLooks, BackgroundsMatchTheirLook) {
  for (const auto& entry : manifest().entries()) {
    if (!entry.isImage() || entry.look == "both") continue;
    auto recipe = tools::ImageRecipe::parse(entry.recipe);
    ASSERT_TRUE(recipe.has_value()) << entry.name;
    if (recipe->isMark()) continue;
    SCOPED_TRACE(entry.name);
    const Ink ink = measure(Image::named(entry.name));
    if (entry.look == "dark") {
      EXPECT_LT(ink.luminance, 0.45);
    }
    if (entry.look == "light") {
      EXPECT_GT(ink.luminance, 0.55);
    }
  }
}

TEST(ImageLooks, PairsAreOneImageInBothLooks) {
  for (const auto& entry : manifest().entries()) {
    if (!entry.isImage() || entry.pair == "-") continue;
    SCOPED_TRACE(entry.name + " / " + entry.pair);
    const auto* other = manifest().find(entry.pair);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pair, entry.name) << "the pair names each other";
    EXPECT_TRUE((entry.look == "light" && other->look == "dark") || (entry.look == "dark" && other->look == "light"));
    EXPECT_EQ(other->width, entry.width);
    EXPECT_EQ(other->height, entry.height);
    EXPECT_NE(Image::named(entry.name).rgba(), Image::named(other->name).rgba());
  }
}

}  // namespace
}  // namespace veltrin::testing
