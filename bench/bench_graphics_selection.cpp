// One redraw of a field holding a long pasted line with all of it selected (Ctrl+A): the line laid out as a
// field lays it out, the selection's rectangles found and filled, the text drawn over them, for lines of
// 1,000, 5,000 and 20,000 characters of mixed scripts (Latin with ligatures, Hebrew, Arabic, digits, an
// accent, a family joined by ZWJ). Items are characters: the time per character should not grow with the
// line.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "platform/foundation/Text.h"
#include "platform/graphics/StringLayout.h"

using namespace platform::graphics;

namespace {

std::string pastedLine(std::size_t characters) {
  const char* words[] = {"office", "coffee", "flow", "\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD",
                         "\u0645\u0631\u062D\u0628\u0627", "\u0644\u0627", "2026", "cafe\u0301",
                         "\U0001F468\u200D\U0001F469\u200D\U0001F467", "river", "walk"};
  std::string line;
  std::size_t count = 0;
  for (std::size_t i = 0; count < characters; ++i) {
    std::string word = std::string(words[i % std::size(words)]) + " ";
    const std::size_t n = platform::foundation::text::characterStarts(word).size();
    if (count + n > characters) word = std::string(characters - count, 'x'), count = characters;
    else count += n;
    line += word;
  }
  return line;
}

void BM_SelectAllRedraw(benchmark::State& state) {
  const std::size_t characters = std::size_t(state.range(0));
  const std::string line = pastedLine(characters);
  const Font font = Font::systemFont(14);
  const double fieldWidth = 600, fieldHeight = 31;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(fieldWidth), int(fieldHeight));
  cairo_t* cr = cairo_create(surface);
  std::size_t rects = 0;
  for (auto _ : state) {
    StringLayout layout(line, font, 0, LineBreakMode::Clip, 0, true);
    const Point topLeft{0, 7};
    for (const Rect& r : layout.selectionRects(0, line.size(), topLeft, TextAlignment::Natural, fieldWidth)) {
      cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
      ++rects;
    }
    cairo_set_source_rgb(cr, 0.70, 0.82, 1.0);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, fieldWidth, fieldHeight);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    layout.draw(cr, topLeft, TextAlignment::Natural, fieldWidth);
    cairo_restore(cr);
  }
  benchmark::DoNotOptimize(rects);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * std::int64_t(characters));
  state.counters["per_character"] =
      benchmark::Counter(double(state.iterations()) * double(characters), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the same redraw with nothing selected.
void BM_RedrawFloorNoSelection(benchmark::State& state) {
  const std::size_t characters = std::size_t(state.range(0));
  const std::string line = pastedLine(characters);
  const Font font = Font::systemFont(14);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 31);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    StringLayout layout(line, font, 0, LineBreakMode::Clip, 0, true);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, 600, 31);
    cairo_clip(cr);
    layout.draw(cr, {0, 7}, TextAlignment::Natural, 600);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * std::int64_t(characters));
}

}  // namespace

BENCHMARK(BM_RedrawFloorNoSelection)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllRedraw)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
