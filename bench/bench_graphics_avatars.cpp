// Decoding and shaping avatars: 1,000 pictures of 48 to 500 pixels a side (four in five JPEG, the rest
// PNG) become 72 × 72 squares with corners of radius 3, with the database handler's own shaping (scale
// the shorter side to 72 and cut the middle, then clip to the rounded square). The floor decodes the same
// bytes and does the scaling and clipping in one direct Cairo pass.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include "Classes/store/DBHandlerUpdate.h"
#include "platform/graphics/Image.h"

using namespace platform::graphics;
using platform::foundation::Data;
using veltrin::DBHandlerUpdate;

namespace {

const std::vector<Data>& avatars() {
  static const std::vector<Data> all = [] {
    std::vector<Data> out;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> side(48, 500), channel(0, 255);
    for (int i = 0; i < 1000; ++i) {
      int w = side(random), h = std::uniform_int_distribution<int>(std::max(48, w * 2 / 3), std::min(500, w * 3 / 2))(random);
      // A smooth gradient with a little noise, like a photo.
      std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
      int r0 = channel(random), g0 = channel(random), b0 = channel(random);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
          p[0] = std::uint8_t((r0 + x * 255 / w) & 0xFF);
          p[1] = std::uint8_t((g0 + y * 255 / h) & 0xFF);
          p[2] = std::uint8_t((b0 + (x ^ y)) & 0xFF);
          p[3] = 255;
        }
      Image image = Image::fromRGBA(w, h, rgba.data());
      out.push_back(i % 5 == 4 ? image.encodePNG() : image.encodeJPEG(0.85));
    }
    return out;
  }();
  return all;
}

Image::DecodeOptions thumbnailOptions() {
  Image::DecodeOptions options;
  options.reduceToShorterSide = 72;
  return options;
}

// Argument: 0 every avatar, 1 only the JPEGs, 2 only the PNGs.
bool chosen(benchmark::State& state, const Data& bytes) {
  bool png = Image::sniffFormat(bytes.data(), bytes.size()) == Image::Format::PNG;
  return state.range(0) == 0 || (state.range(0) == 1) != png;
}

// Runs `work` on every chosen avatar's bytes, counting them.
template <typename Work>
void overAvatars(benchmark::State& state, Work work) {
  const auto& all = avatars();
  std::int64_t count = 0;
  for (auto _ : state) {
    for (const Data& bytes : all) {
      if (!chosen(state, bytes)) continue;
      work(bytes);
      ++count;
    }
  }
  state.SetItemsProcessed(count);
}

void BM_AvatarDecodeAndShape(benchmark::State& state) {
  Image::DecodeOptions options = thumbnailOptions();
  overAvatars(state, [&](const Data& bytes) {
    Image shaped = DBHandlerUpdate::convertImage(DBHandlerUpdate::resizeImage(Image::decode(bytes, nullptr, options)));
    benchmark::DoNotOptimize(shaped);
  });
}

void BM_AvatarFloorDirectCairo(benchmark::State& state) {
  Image::DecodeOptions options = thumbnailOptions();
  overAvatars(state, [&](const Data& bytes) {
    Image image = Image::decode(bytes, nullptr, options);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 72, 72);
    cairo_t* cr = cairo_create(out);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 69, 3, 3, -M_PI / 2, 0);
    cairo_arc(cr, 69, 69, 3, 0, M_PI / 2);
    cairo_arc(cr, 3, 69, 3, M_PI / 2, M_PI);
    cairo_arc(cr, 3, 3, 3, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_clip(cr);
    double w = image.pixelWidth(), h = image.pixelHeight(), f = 72.0 / std::min(w, h);
    if (w > 72 || h > 72) {
      cairo_translate(cr, -(w * f - 72) / 2, -(h * f - 72) / 2);
      cairo_scale(cr, f, f);
    }
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
    cairo_surface_destroy(out);
  });
}

void BM_AvatarDecodeOnly(benchmark::State& state) {
  Image::DecodeOptions options = thumbnailOptions();
  overAvatars(state, [&](const Data& bytes) { benchmark::DoNotOptimize(Image::decode(bytes, nullptr, options)); });
}

}  // namespace

BENCHMARK(BM_AvatarDecodeAndShape)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvatarFloorDirectCairo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvatarDecodeOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
