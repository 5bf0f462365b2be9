// Pane pages for 10,000 statuses with links, names, tags and photos, beside the store's timeline page of
// the same texts (both with their age); and one filter keystroke over 1,300 statuses (each folded once
// beforehand) beside a plain byte search over the same folded texts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/store/MyStatus.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/timeline/StatusFilter.h"
#include "Classes/timeline/StatusPageRenderer.h"

using namespace veltrin;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

// Both page benches take this one stamp, so neither side has a date that is dearer to read than
// the other's.
constexpr const char* kCreatedAt = "Tue Feb 02 10:00:00 +0000 2010";

std::string textOf(int i) {
  static const char* kTexts[] = {
      "Reading http://example.com/articles/%d with @friend about #topic & more",
      "Photo http://twitpic.com/p%d and http://yfrog.com/y%d from @camera_club #photo",
      "@alice @bob_b see www.example.org/%d #one and #two, \"quoted\" <b>",
      "Café au lait %d à Montréal with @Émile #voyage http://img.ly/i%d",
  };
  char buffer[256];
  // The number is passed twice because two of the texts have two places for it; for the others
  // printf leaves the spare argument unread.
  std::snprintf(buffer, sizeof buffer, kTexts[i % 4], i, i);
  return buffer;
}

// Built at the first call and then handed out by reference, so both page benches walk the very
// same strings.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 10000; ++i) out.push_back(textOf(i));
    return out;
  }();
  return all;
}

void BM_PanePages(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& text : texts())
      bytes += StatusPageRenderer::parseWebContent(StatusPageRenderer::Pane::Home, text, "web", kCreatedAt, false, "",
                                                   {0, 0})
                   .size();
    // The summed sizes give the pages a use, so the compiler can't drop the work of building them.
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PanePages)->Unit(benchmark::kMillisecond);

void BM_StoreTimelinePages(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& text : texts()) {
      // Worked out anew for each status inside the timing, since the pane's call above is handed
      // the raw date as well; done once beforehand, this side would be spared that cost.
      const std::string age = RelativeAge::wordsForCreatedAt(kCreatedAt);
      StatusPageBuilder::Input input;
      input.text = text;
      input.source = "web";
      input.age = age;
      bytes += StatusPageBuilder::build(StatusPageBuilder::Style::Timeline, input).html.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_StoreTimelinePages)->Unit(benchmark::kMillisecond);

// Statuses with ids 1 to 1300 by 97 screen names. "Émile" is in the name of every fifth (260) and
// in the text of every fourth (325), 65 of them having both, so 520 statuses hold it somewhere.
TimelineList filterList() {
  TimelineList list;
  for (int i = 0; i < 1300; ++i) {
    Dictionary user{{"screen_name", "author" + std::to_string(i % 97)}, {"name", i % 5 ? "An Author" : "Émile Zola"},
                    {"id_str", "42"}};
    list.push_back(std::make_shared<MyStatus>(Value(Dictionary{{"id_str", std::to_string(i + 1)},
                                                               {"text", textOf(i)},
                                                               {"user", std::move(user)},
                                                               {"created_at", kCreatedAt},
                                                               {"favorited", false},
                                                               {"source", "web"}})));
  }
  return list;
}

// The list and the filter are made before the loop and kept through it; new statuses in each pass
// would have to be folded again, and that would be timed too.
void BM_FilterKeystroke(benchmark::State& state) {
  TimelineList list = filterList();
  StatusFilter filter;
  benchmark::DoNotOptimize(filter.filter(list, "x"));  // every status folded once
  for (auto _ : state) benchmark::DoNotOptimize(filter.filter(list, "émil"));
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PlainSearchOfFoldedTexts(benchmark::State& state) {
  TimelineList list = filterList();
  std::vector<std::string> folded;
  // The three fields are joined with a zero byte between them, so the search word can't match
  // across the end of one field and the start of the next.
  for (const auto& status : list)
    folded.push_back(StatusFilter::fold(status->tweetText().text()) + '\0' + StatusFilter::fold(status->name().text()) +
                     '\0' + StatusFilter::fold(status->screenname().text()));
  // The search word goes through the same folding as the texts, or a plain byte comparison would
  // miss letters that folding changes.
  const std::string needle = StatusFilter::fold("émil");
  for (auto _ : state) {
    std::size_t found = 0;
    // Adds 0 or 1 for each status, so one with the word in both its text and its name counts once.
    for (const auto& text : folded) found += text.find(needle) != std::string::npos;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainSearchOfFoldedTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
