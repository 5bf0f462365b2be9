// The bundle's images: what a cold launch pays to decode every one of them once, what a screen pays for
// an image it asks for again, and how long the build spends drawing the set.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics/Image.h"
#include "tools/imagegen/ImagePainter.h"
#include "tools/imagegen/ResourceManifest.h"
#include "support/env/BuildFolders.h"

namespace {

using platform::graphics::Image;
using veltrin::tools::ImagePainter;
using veltrin::tools::ImageRecipe;
using veltrin::tools::ResourceManifest;

const ResourceManifest& manifest() {
  static const ResourceManifest loaded = [] {
    ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
    ::setenv("FONTCONFIG_FILE", (veltrin::testing::sourceDir() + "/resources/fonts/fonts.conf").c_str(), 0);
    auto parsed = ResourceManifest::readFile(veltrin::testing::sourceDir() + "/resources/manifest.tsv");
    if (!parsed) std::abort();
    return *parsed;
  }();
  return loaded;
}

// Reading and decoding every image file of the bundle, as the first look-up of each name does.
void BM_DecodeEveryImageOnce(benchmark::State& state) {
  std::vector<std::string> paths;
  for (const auto& entry : manifest().entries())
    if (entry.isImage()) paths.push_back(veltrin::testing::buildResources() + "/" + entry.name);
  for (auto _ : state) {
    for (const auto& path : paths) {
      std::ifstream file(path, std::ios::binary);
      platform::foundation::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      Image image = Image::decode(bytes);
      if (image.isNull()) state.SkipWithError("an image did not decode");
      benchmark::DoNotOptimize(image);
    }
  }
  state.counters["images"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_DecodeEveryImageOnce)->Unit(benchmark::kMillisecond);

// Image::named for a name already decoded: the cost of every later look-up.
void BM_NamedImageCached(benchmark::State& state) {
  manifest();
  if (Image::named("reply2.png").isNull()) state.SkipWithError("reply2.png is not in the bundle");
  for (auto _ : state) benchmark::DoNotOptimize(Image::named("reply2.png"));
}
BENCHMARK(BM_NamedImageCached);
BENCHMARK(BM_NamedImageCached)->Threads(4);

// Drawing and encoding every image of the manifest: the build step's work without the file writes.
void BM_DrawEveryImage(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& entry : manifest().entries()) {
      if (!entry.isImage()) continue;
      cairo_surface_t* surface = ImagePainter::draw(entry, *ImageRecipe::parse(entry.recipe));
      bytes += ImagePainter::encodePNG(surface).size();
      cairo_surface_destroy(surface);
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
  }
}
BENCHMARK(BM_DrawEveryImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
