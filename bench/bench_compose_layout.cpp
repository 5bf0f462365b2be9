// Measuring a 10 KB paste (of mixed scripts, or Latin only) with tags, mentions and links at the composer's text width, as
// its text view does after every edit: with the stretches the composer's finder isolates (finding them
// included), and the same text laid out plain, as before entities were isolated while typing.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/store/TweetTextLayout.h"
#include "platform/graphics/StringDrawing.h"

namespace {

using platform::graphics::Font;
using platform::graphics::LineBreakMode;
using platform::graphics::Size;
using platform::graphics::StringDrawing;

// Argument 0: mixed scripts; 1: Latin only.
std::string pastedText(bool latinOnly) {
  if (latinOnly) {
    const std::string pieces[] = {"plain words ", "#travel ", "@farah ", "http://example.com/p/7 ", "café\n"};
    std::string text;
    for (std::size_t i = 0; text.size() < 10 * 1024; ++i) text += pieces[i % 5];
    return text;
  }
  const std::string pieces[] = {"plain words ", "#travel ", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ", "@farah ",
                                "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "http://example.com/p/7 ", "\xE4\xB8\xAD\xE6\x96\x87 ",
                                "#\xD9\x85\xD8\xB5\xD8\xB1\n"};
  std::string text;
  for (std::size_t i = 0; text.size() < 10 * 1024; ++i) text += pieces[i % 8];
  return text;
}

constexpr double kComposerTextWidth = 390 - 2 * 8;

void BM_MeasurePasted10KBWithEntitiesIsolated(benchmark::State& state) {
  const std::string text = pastedText(state.range(0) == 1);
  const Font font("Helvetica", 18);
  for (auto _ : state) {
    const auto isolated = veltrin::TweetTextLayout::isolatedStretches(text);
    benchmark::DoNotOptimize(
        StringDrawing::sizeWithFont(text, font, Size{kComposerTextWidth, 1e7}, LineBreakMode::WordWrap, isolated));
  }
}
BENCHMARK(BM_MeasurePasted10KBWithEntitiesIsolated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MeasurePasted10KBPlain(benchmark::State& state) {
  const std::string text = pastedText(state.range(0) == 1);
  const Font font("Helvetica", 18);
  for (auto _ : state)
    benchmark::DoNotOptimize(StringDrawing::sizeWithFont(text, font, Size{kComposerTextWidth, 1e7}, LineBreakMode::WordWrap));
}
BENCHMARK(BM_MeasurePasted10KBPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindEntitiesOfPasted10KB(benchmark::State& state) {
  const std::string text = pastedText(state.range(0) == 1);
  for (auto _ : state) benchmark::DoNotOptimize(veltrin::TweetTextLayout::isolatedStretches(text));
}
BENCHMARK(BM_FindEntitiesOfPasted10KB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
