// Camera photos of 2592 × 1936 and 4032 × 3024 pixels, shot in portrait (orientation Right), redrawn
// upright with their larger side at 800 before an upload. Besides the time, each run reports the peak
// resident memory it added, in bytes and in full-size rasters (at most two should be alive: the photo
// and, at worst, one working copy). The floor is one Cairo paint of the stored raster into the upright,
// scaled result.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

#include <cmath>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/api/ImageUtilities.h"
#include "platform/graphics/Image.h"

using platform::graphics::Image;

namespace {

Image photo(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
      p[0] = std::uint8_t(x * 255 / width);
      p[1] = std::uint8_t(y * 255 / height);
      p[2] = std::uint8_t((x ^ y) & 0xFF);
      p[3] = 255;
    }
  }
  return Image::fromRGBA(width, height, rgba.data()).withOrientation(Image::Orientation::Right);
}

long long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::stoll(line.substr(length + 1));
  }
  return -1;
}

// Lets the next VmHWM reading start from the current resident size.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

template <typename Redraw>
void run(benchmark::State& state, Redraw redraw) {
  const int width = int(state.range(0)), height = int(state.range(1));
  Image source = photo(width, height);
  long long worstKiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetPeak();
    long long before = statusKiB("VmRSS:");
    state.ResumeTiming();
    Image upright = redraw(source);
    benchmark::DoNotOptimize(upright);
    state.PauseTiming();
    worstKiB = std::max(worstKiB, statusKiB("VmHWM:") - before);
    if (upright.size().height != 800) state.SkipWithError("wrong size");
    state.ResumeTiming();
  }
  // The photo itself is resident before each run; this counts what the redraw adds on top of it.
  const double raster = double(width) * height * 4;
  state.counters["peak_added_MiB"] = double(worstKiB) / 1024;
  state.counters["peak_added_rasters"] = double(worstKiB) * 1024 / raster;
}

void BM_ScaleAndRotateImage(benchmark::State& state) {
  run(state, [](const Image& source) { return veltrin::scaleAndRotateImage(source, 800); });
}

// The floor: one Cairo paint from the stored raster straight into the upright, scaled target (the turn and
// the scale in one transform), with the same smoothing filter.
void BM_Floor_OnePassPaint(benchmark::State& state) {
  run(state, [](const Image& source) {
    const double scale = 800.0 / source.pixelWidth();  // turned: the stored width is shown as the height
    const int width = int(source.pixelHeight() * scale + 0.999);
    Image target = Image::create(width, 800);
    cairo_t* cr = cairo_create(target.surface());
    cairo_translate(cr, width, 0);
    cairo_rotate(cr, M_PI / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, source.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(target.surface());
    return target;
  });
}

}  // namespace

BENCHMARK(BM_ScaleAndRotateImage)->Args({2592, 1936})->Args({4032, 3024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_OnePassPaint)->Args({2592, 1936})->Args({4032, 3024})->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
  // A fixed threshold keeps every raster in its own mapping that goes back to the system when freed, so
  // the resident peak of one run shows what that run held.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
