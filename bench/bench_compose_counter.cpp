// Recounting the characters left after every keystroke in a 10 KB paste of mixed scripts and emoji;
// the floor is a plain byte scan over the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/compose/ComposeView.h"

namespace {

std::string pastedText() {
  const std::string pieces[] = {"plain words ", "\xF0\x9F\x98\x80 ", "e\xCC\x81 ", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ",
                                "\xE4\xB8\xAD\xE6\x96\x87 "};
  std::string text;
  for (std::size_t i = 0; text.size() < 10 * 1024; ++i) text += pieces[i % 5];
  return text;
}

void BM_Recount10KB(benchmark::State& state) {
  const std::string text = pastedText();
  for (auto _ : state) benchmark::DoNotOptimize(veltrin::ComposeView::charactersLeft(text, 2, 1));
}
BENCHMARK(BM_Recount10KB);

void BM_ByteScanFloor(benchmark::State& state) {
  const std::string text = pastedText();
  for (auto _ : state) {
    std::size_t leads = 0;
    for (char c : text) leads += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    benchmark::DoNotOptimize(leads);
  }
}
BENCHMARK(BM_ByteScanFloor);

}  // namespace

BENCHMARK_MAIN();
