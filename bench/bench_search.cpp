// Search results: 40 compact results built from normal and pathological texts, beside 40 compact statuses
// from the same texts (the target is under twice their time); the row heights of 1,000 results (under
// 1 ms once measured); and the recent-searches filter over 10,000 entries for one keystroke (under 5 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/api/KWJSON.h"
#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/SearchItemMini.h"
#include "Classes/search/SearchResultsViewController.h"
#include "Classes/store/MyStatusMini.h"
#include "tests/store/FakeModelApp.h"

using platform::foundation::Value;

namespace {

// Times the building of compact search results against compact statuses made from the same 40
// texts, and also row heights and the recent-searches filter. The texts are wrapped into JSON
// replies and parsed before any timed loop, so the loops measure only the model objects, the
// height look-ups or the filter. The benchmarks that build items report items processed, which
// gives a rate per result or status.
std::string escaped(const std::string& text) {
  std::string out;
  // Only the double quote is escaped. A text added to texts() must therefore hold no backslash or
  // control character, or the JSON around it would break.
  for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out;
}

std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (int i = 0; i < 40; ++i) {
    // Ten texts of each kind: an ordinary status, a run of 35 at signs before names and tags, six
    // links followed by markup and quotes, and 140 hash signs. The first two kinds end in i and so
    // differ, while the last two repeat exactly.
    switch (i % 4) {
      case 0: out.push_back("morning coffee by the river with @bob and #news http://example.com/a?b=" + std::to_string(i)); break;
      case 1: out.push_back(std::string(35, '@') + "@ann @ann @annie #tag #tag http://x.test/" + std::to_string(i)); break;
      case 2: {
        std::string links;
        for (int j = 0; j < 6; ++j) links += "http://twitpic.com/" + std::to_string(j) + " ";
        out.push_back(links + "<b>&amp;\"quotes\"</b>");
        break;
      }
      default: out.push_back(std::string(140, '#')); break;
    }
  }
  return out;
}

// Dereferences the parser's result unchecked, so the JSON passed in must be valid.
Value parsed(const std::string& json) { return *veltrin::KWJSON().objectWithString(json); }

// `count` results, each its own, their texts taken in turn.
std::vector<Value> searchResults(std::size_t count = 40) {
  std::vector<Value> out;
  const auto all = texts();
  for (std::size_t i = 0; i < count; ++i)
    out.push_back(parsed(R"({"id_str":")" + std::to_string(1000 + i) + R"(","text":")" + escaped(all[i % all.size()]) +
                         R"(","from_user":"bob","profile_image_url":"http://img.test/b_normal.png",)"
                         R"("created_at":"Tue, 02 Feb 2010 10:00:00 +0000","source":"web","geo":{"coordinates":[51.5,-0.1]}})"));
  return out;
}

// Same texts and ids as searchResults(), but in the timeline shape: the author sits in a nested
// "user" object and the date is written in another order.
std::vector<Value> statuses() {
  std::vector<Value> out;
  int i = 0;
  for (const auto& text : texts())
    out.push_back(parsed(R"({"id_str":")" + std::to_string(1000 + i++) + R"(","text":")" + escaped(text) +
                         R"(","created_at":"Tue Feb 02 10:00:00 +0000 2010","source":"web","favorited":false,)"
                         R"("user":{"screen_name":"bob","name":"Bob","profile_image_url":"http://img.test/b_normal.png"}})"));
  return out;
}

void BM_CompactSearchResults(benchmark::State& state) {
  // Declared first, so it outlives the replies and every item built from them.
  veltrin::testing::FakeModelApp app;
  const auto replies = searchResults();
  for (auto _ : state)
    for (const auto& reply : replies) benchmark::DoNotOptimize(veltrin::SearchItemMini(reply));
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(replies.size()));
}
BENCHMARK(BM_CompactSearchResults)->Unit(benchmark::kMillisecond);

// The same with each result's page built, as the detail screen's first showing does.
void BM_CompactSearchResultsWithPages(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  const auto replies = searchResults();
  // A new item for each reply makes webText() start from nothing every time; reusing the items
  // could let a page built earlier hide the cost.
  for (auto _ : state)
    for (const auto& reply : replies) benchmark::DoNotOptimize(veltrin::SearchItemMini(reply).webText());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(replies.size()));
}
BENCHMARK(BM_CompactSearchResultsWithPages)->Unit(benchmark::kMillisecond);

// The baseline for BM_CompactSearchResults: both build 40 objects an iteration, so their times can
// be divided directly.
void BM_CompactStatusesSameTexts(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  const auto replies = statuses();
  for (auto _ : state)
    for (const auto& reply : replies) benchmark::DoNotOptimize(veltrin::MyStatusMini(reply));
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(replies.size()));
}
BENCHMARK(BM_CompactStatusesSameTexts)->Unit(benchmark::kMillisecond);

void BM_ResultHeights(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  auto results = veltrin::SearchResultsViewController::initWithTerm("x");
  // Fills the list directly, without running a search. Its 1,000 entries must cover the rows that
  // the lambda below asks for, 0 to 999.
  for (const auto& reply : searchResults(1000)) results->filteredList.push_back(std::make_shared<veltrin::SearchItemMini>(reply));
  platform::ui::TableView table(platform::ui::Rect(0, 0, 540, 700));
  auto heights = [&] {
    double total = 0;
    for (int row = 0; row < 1000; ++row) total += results->heightForRow(table, platform::ui::IndexPath::forRow(row, 0));
    return total;
  };
  // This pass takes the cost of the first measurement outside the timer, so the loop sees only
  // repeated look-ups. Reported in microseconds, the 1 ms goal reads as 1,000 for all the rows
  // together, or 1 per row.
  benchmark::DoNotOptimize(heights());  // measured once
  for (auto _ : state) benchmark::DoNotOptimize(heights());
}
BENCHMARK(BM_ResultHeights)->Unit(benchmark::kMicrosecond);

void BM_RecentsFilterKeystroke(benchmark::State& state) {
  std::vector<std::string> entries;
  // Every third entry, starting with 0, is "café naïve", which leaves 6,666 of the 10,000 with
  // "Rock". The keystroke "roc" thus faces a long list of candidates as well as accented entries
  // that do not contain it.
  for (int i = 0; i < 10000; ++i) entries.push_back((i % 3 ? "Rock music " : "café naïve ") + std::to_string(i));
  const auto folded = veltrin::RecentSearchesStore::folded(entries);  // once, when the picker opens
  for (auto _ : state) benchmark::DoNotOptimize(veltrin::RecentSearchesStore::filter(entries, folded, "roc"));
}
BENCHMARK(BM_RecentsFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
