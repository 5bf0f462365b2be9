// Image::named: bundle images by name, decoded once and shared, never anything outside the bundle, and
// a null image (not a crash) for what is missing or broken.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ResourcesTestSupport.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;

std::string pngOfSize(int width, int height) {
  const auto bytes = Image::create(width, height).encodePNG();
  return std::string(bytes.begin(), bytes.end());
}

TEST(NamedImage, FindsBundleImagesOnlyByPlainNames) {
  ScratchResources bundle;
  bundle.write("dot.png", pngOfSize(17, 17));
  bundle.write("secret.png", pngOfSize(5, 5));
  bundle.write("sub/inner.png", pngOfSize(3, 3));
  struct Case {
    std::string name;
    int width;  // 0: the null image
  };
  const std::vector<Case> cases = {
      {"dot.png", 17},
      {"dot", 17},  // no extension: the .png
      {"missing.png", 0},
      {"", 0},
      {"sub/inner.png", 0},
      {"../" + std::filesystem::path(bundle.path()).filename().string() + "/secret.png", 0},
      {"..", 0},
      {"dot.png/..", 0},
  };
  for (const auto& c : cases) {
    Image image = Image::named(c.name);
    EXPECT_EQ(image.isNull(), c.width == 0) << c.name;
    if (c.width) {
      EXPECT_EQ(image.pixelWidth(), c.width) << c.name;
      EXPECT_EQ(image.bundleName(), "dot.png") << c.name;
    }
  }
}

// The bundle name goes with the raster: turned and stretchable copies keep it, new pixels do not.
TEST(NamedImage, ImagesSharingTheBundleRasterKeepItsName) {
  ScratchResources bundle;
  bundle.write("arrow.png", pngOfSize(8, 4));
  Image named = Image::named("arrow");
  ASSERT_FALSE(named.isNull());
  EXPECT_EQ(named.withOrientation(Image::Orientation::Right).bundleName(), "arrow.png");
  EXPECT_EQ(named.stretchable(3, 0).bundleName(), "arrow.png");
  EXPECT_EQ(named.scaled(16, 8).bundleName(), "");
  EXPECT_EQ(named.oriented(Image::Orientation::Right).bundleName(), "");
  EXPECT_EQ(Image::create(4, 4).bundleName(), "");
  EXPECT_EQ(Image().bundleName(), "");
}

TEST(NamedImage, DecodesOnceAndSharesTheRasterAcrossThreads) {
  ScratchResources bundle;
  bundle.write("shared.png", pngOfSize(30, 30));
  constexpr int kThreads = 8;
  std::vector<Image> seen(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      seen[i] = Image::named("shared.png");
    });
  for (auto& t : threads) t.join();
  for (const auto& image : seen) EXPECT_TRUE(image == seen[0]) << "one raster for every caller";
  // Kept: a later change of the file is not seen until the cache is purged.
  bundle.write("shared.png", pngOfSize(10, 10));
  EXPECT_TRUE(Image::named("shared.png") == seen[0]);
  Image::purgeNamedImages();
  EXPECT_EQ(Image::named("shared.png").pixelWidth(), 10);
}

// A bundle image keeps only its file until something draws or reads its pixels: screens name many
// images (the other orientation's, the other look's) that they never draw.
TEST(NamedImage, PixelsAreDecodedWhenFirstDrawnOrRead) {
  ScratchResources bundle;
  Image red = Image::create(6, 4);
  {
    const std::uint8_t pixel[4] = {200, 10, 20, 255};
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 6 * 4; ++i) rgba.insert(rgba.end(), pixel, pixel + 4);
    red = Image::fromRGBA(6, 4, rgba.data());
  }
  const auto redBytes = red.encodePNG();
  bundle.write("drawn.png", std::string(redBytes.begin(), redBytes.end()));
  bundle.write("read.png", std::string(redBytes.begin(), redBytes.end()));

  Image drawn = Image::named("drawn.png");
  Image read = Image::named("read.png");
  ASSERT_FALSE(drawn.isNull());
  EXPECT_EQ(drawn.size().width, 6);  // the size comes from the header
  EXPECT_EQ(drawn.size().height, 4);
  EXPECT_FALSE(drawn.pixelsDecoded());
  EXPECT_FALSE(read.pixelsDecoded());

  platform::graphics::GraphicsContext::beginImageContext({6, 4});
  platform::graphics::GraphicsContext::currentContext()->drawImage(drawn, platform::graphics::Point{0, 0});
  Image picture = platform::graphics::GraphicsContext::imageFromCurrentImageContext();
  platform::graphics::GraphicsContext::endImageContext();
  EXPECT_TRUE(drawn.pixelsDecoded());
  EXPECT_TRUE(Image::named("drawn.png").pixelsDecoded()) << "one raster for every caller";
  EXPECT_EQ(picture.pixel(3, 2), (Image::RGBA{200, 10, 20, 255}));

  EXPECT_EQ(read.pixel(5, 3), (Image::RGBA{200, 10, 20, 255}));
  EXPECT_TRUE(read.pixelsDecoded());
  EXPECT_TRUE(read.withOrientation(Image::Orientation::Right).pixelsDecoded());
}

// What a start names before its window can draw decodes on another thread, alike with a draw that
// reads an image meanwhile.
TEST(NamedImage, DecodingAheadGivesThePixelsADrawWould) {
  ScratchResources bundle;
  const std::uint8_t colour[4] = {200, 10, 20, 255};
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 40 * 30; ++i) rgba.insert(rgba.end(), colour, colour + 4);
  const auto bytes = Image::fromRGBA(40, 30, rgba.data()).encodePNG();
  bundle.write("ahead.png", std::string(bytes.begin(), bytes.end()));
  bundle.write("meanwhile.png", std::string(bytes.begin(), bytes.end()));
  bundle.write("clear.png", pngOfSize(40, 30));
  struct Case {
    const char* name;
    bool readMeanwhile;  // the main thread reads it while the other decodes
    Image::RGBA pixel;
  };
  const Case cases[] = {
      {"ahead.png", false, {200, 10, 20, 255}},
      {"meanwhile.png", true, {200, 10, 20, 255}},
      {"clear.png", false, {0, 0, 0, 0}},
  };
  Image::purgeNamedImages();
  std::vector<Image> named;
  for (const Case& c : cases) {
    named.push_back(Image::named(c.name));
    ASSERT_FALSE(named.back().isNull()) << c.name;
    EXPECT_FALSE(named.back().pixelsDecoded()) << c.name;
  }
  {
    std::jthread decoding = Image::decodeNamedImagesAhead();
    EXPECT_TRUE(decoding.joinable());
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (!cases[i].readMeanwhile) continue;
      EXPECT_EQ(named[i].pixel(39, 29), cases[i].pixel) << cases[i].name;
    }
  }
  for (std::size_t i = 0; i < named.size(); ++i) {
    EXPECT_TRUE(named[i].pixelsDecoded()) << cases[i].name;
    EXPECT_EQ(named[i].pixel(0, 0), cases[i].pixel) << cases[i].name;
    EXPECT_EQ(named[i].pixel(39, 29), cases[i].pixel) << cases[i].name;
  }
  // Nothing left to decode: no thread.
  EXPECT_FALSE(Image::decodeNamedImagesAhead().joinable());
  // The cache let go of while the thread decodes: the images it took still decode, and nothing breaks.
  Image::purgeNamedImages();
  Image later = Image::named("ahead.png");
  std::jthread decoding = Image::decodeNamedImagesAhead();
  Image::purgeNamedImages();
  decoding.join();
  EXPECT_TRUE(later.pixelsDecoded());
  EXPECT_EQ(later.pixel(5, 5), (Image::RGBA{200, 10, 20, 255}));
}

// A resource replaced by garbage: each reader answers with its empty result, never a crash.
TEST(NamedImage, GarbageResourcesGiveEmptyResults) {
  ScratchResources bundle;
  std::string flipped = pngOfSize(4, 4);
  flipped[flipped.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer matches
  const std::vector<std::string> garbage = {"", "not a picture", std::string("\x89PNG\r\n\x1a\n", 8) + "truncated",
                                            pngOfSize(4, 4).substr(0, 40), flipped};
  for (const auto& bytes : garbage) {
    bundle.write("broken.png", bytes);
    bundle.write("Info.plist", bytes);
    bundle.write("en.lproj/Localizable.strings", bytes + "\"Cancel\" = ");
    Image::purgeNamedImages();
    platform::ui::StringTable::reset();
    EXPECT_TRUE(Image::named("broken.png").isNull());
    EXPECT_EQ(platform::ui::StringTable::localizedString("Cancel"), "Cancel");
    platform::foundation::Error error;
    EXPECT_FALSE(platform::foundation::PropertyList::readFile(bundle.path() + "/Info.plist", &error).has_value());
    EXPECT_FALSE(error.localizedDescription().empty());
  }
}

}  // namespace
}  // namespace veltrin::testing
