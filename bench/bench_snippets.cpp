// One keystroke's lookup over 1,000 snippets with a typing run of 2,000 characters beside the same lookup
// with 20 characters; 100 date tokens expanded beside 100 dates formatted with one reused formatter.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "SXDelegateController.h"
#include "SXSnippet.h"
#include "SXSnippetGroup.h"
#include "SXSnippetsController.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"

namespace {

using namespace veltrin;
namespace text = platform::foundation::text;

// The library may enter a benchmark function several times, so the flag keeps the store from being
// rebuilt for each run and argument.
void fillStore() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& store = SXSnippetsController::snippetsController();
  store.clearSettings();
  store.settings() = platform::foundation::Dictionary();
  auto group = SXSnippetGroup::create();
  store.setFilteredSnippetGroups({group});
  // Gives ab0 to ab999, each appended at the group's end. Every third one gets mode 1; ab7, the
  // one looked up, has 7 % 3 = 1 and so mode 0.
  for (int i = 0; i < 1000; ++i) {
    auto s = SXSnippet::create();
    s->setAbbreviation("ab" + std::to_string(i));
    s->setPlainSnippetReplacement("expansion " + std::to_string(i));
    s->setAbbreviationMode(i % 3 == 0 ? 1 : 0);
    group->insertObjectInSnippets(s, group->snippets().size());
  }
}

// The result has exactly length characters, and length must be at least 4 or the subtraction below
// wraps around. For 20, two copies of the filler make 16 and the ending brings 20. For 2000, the
// filler stops at 1992, four x pad it to 1996, and the ending completes it.
std::u16string typingRun(std::size_t length) {
  std::string run;
  while (run.size() + 8 < length) run += "lorem ip";
  run.resize(length - 4, 'x');
  run += " ab7";  // ends with an abbreviation the lookup finds
  return text::toUtf16(run);
}

void lookup(benchmark::State& state) {
  fillStore();
  auto& store = SXSnippetsController::snippetsController();
  std::u16string run = typingRun(std::size_t(state.range(0)));
  for (auto _ : state) {
    auto found = store.snippetsForAbbreviation(std::u16string_view(run));
    benchmark::DoNotOptimize(found);
    // An empty result would mean timing a miss, so it fails the run.
    if (found.empty()) state.SkipWithError("nothing found");
  }
}
BENCHMARK(lookup)->Name("Lookup/run")->Arg(20)->Arg(2000);

// Shared by both date benchmarks, so they format the same instant.
constexpr double kInstant = 1773500966;

void dateTokens(benchmark::State& state) {
  platform::foundation::TimeZone::setDefault(*platform::foundation::TimeZone::named("America/New_York"));
  auto controller = std::make_shared<SXDelegateController>();
  std::u16string source;
  const char* codes[] = {"%Y", "%m", "%d", "%H", "%M"};
  // The five codes take turns, giving 20 of each, every one followed by a space.
  for (int i = 0; i < 100; ++i) source += text::toUtf16(std::string(codes[i % 5]) + " ");
  for (auto _ : state) {
    // teReplace rewrites its argument in place, so each iteration needs a fresh copy with the
    // tokens still in it; the copying is part of the measured time.
    std::u16string work = source;
    controller->teReplace(work, platform::foundation::Date(kInstant), 0);
    benchmark::DoNotOptimize(work);
  }
}
BENCHMARK(dateTokens)->Name("Dates/tokens:100");

void reusedFormatter(benchmark::State& state) {
  platform::foundation::TimeZone::setDefault(*platform::foundation::TimeZone::named("America/New_York"));
  platform::foundation::DateFormatter formatter;
  // The pattern is set once outside the loop, so the timing covers only formatting and joining the
  // strings.
  formatter.setDateFormat("yyyy");
  for (auto _ : state) {
    std::string out;
    for (int i = 0; i < 100; ++i) out += formatter.stringFromDate(platform::foundation::Date(kInstant)) + " ";
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(reusedFormatter)->Name("Dates/formatter:100");

}  // namespace

BENCHMARK_MAIN();
