// The home timeline on a real cache file: a refresh reply of 200 statuses merged into 1,300 and 13,000
// rows (built, inserted, stored in one transaction, list reloaded with row heights) against the floor of
// building the 200 with their heights and storing them; and status rows filled for 10,000 statuses at the
// three layout widths, first and second pass, against laying the texts out once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/store/MyStatus.h"
#include "Classes/timeline/TimeLineView.h"
#include "TimelineBenchSetup.h"

using namespace veltrin;
using platform::foundation::Value;

namespace {

Value status(std::uint64_t id) {
  return bench::benchStatus(
      id, "Reading http://example.com/articles/" + std::to_string(id) + " with @friend about #topic &amp; more");
}

using Shell = bench::TimelineBenchShell;

struct Fixture : bench::TimelineBenchFixture<Shell> {
  Fixture() : TimelineBenchFixture("veltrin-bench-timeline") {}
};

// A reply merged into `range(0)` read statuses below ID 10,000,000 with their heights measured.
void BM_MergeReplyOf200(benchmark::State& state) {
  Fixture fixture;
  const TimelineList base = bench::readRows(static_cast<int>(state.range(0)), 10000000, status);
  // Avatars are cached: the rows on screen start no downloads.
  fixture.shell.images[base[0]->pImageURL().text()] = std::make_shared<const platform::graphics::Image>();
  auto screen = TimeLineView::create();
  bench::timeMerges(state, *screen, fixture.shell.list, base, bench::replyOf200Above(10000000, status));
}
BENCHMARK(BM_MergeReplyOf200)->Arg(1300)->Arg(13000)->Unit(benchmark::kMillisecond);

void BM_FloorBuildAndStore200(benchmark::State& state) {
  Fixture fixture;
  const Value page = bench::replyOf200Above(10000000, status);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = page;
    state.ResumeTiming();
    auto& db = *fixture.shell.db;
    db.startTransaction();
    for (std::size_t i = 0; i + 1 < copy.asArray()->size(); ++i) {
      auto s = std::make_shared<MyStatus>((*copy.asArray())[i]);
      s->portraitHeight();
      db.storeTweet("ann", *s);
      benchmark::DoNotOptimize(s);
    }
    db.commitTransaction();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FloorBuildAndStore200)->Unit(benchmark::kMillisecond);

struct Layout : Shell {
  int orientation = 0, splitValue = 1;
  int getCurrentOrientation() const override { return orientation; }
  int split() const override { return splitValue; }
};

// range(0): 0 portrait 768, 1 landscape 512, 2 landscape 1024.
void configure(Layout& layout, int which) {
  layout.orientation = which == 0 ? 0 : 1;
  layout.splitValue = which == 2 ? 0 : 1;
}

TimelineList freshStatuses() {
  TimelineList list;
  for (std::uint64_t i = 0; i < 10000; ++i) list.push_back(std::make_shared<MyStatus>(status(i + 1)));
  return list;
}

void BM_CellFirstPass(benchmark::State& state) {
  Layout layout;
  TimelineAppServices::setDelegate(&layout);
  configure(layout, static_cast<int>(state.range(0)));
  auto cell = TimeZoneCell::create();
  for (auto _ : state) {
    state.PauseTiming();
    auto list = freshStatuses();
    state.ResumeTiming();
    for (const auto& s : list) cell->setStatus(s);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  TimelineAppServices::setDelegate(nullptr);
}
BENCHMARK(BM_CellFirstPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FloorLayTextsOnce(benchmark::State& state) {
  Layout layout;
  TimelineAppServices::setDelegate(&layout);
  configure(layout, static_cast<int>(state.range(0)));
  const double width = TimeZoneCell::layoutWidth() - 162;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = freshStatuses();
    state.ResumeTiming();
    for (const auto& s : list) benchmark::DoNotOptimize(s->heightForAttributedStringWithWidth(width));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  TimelineAppServices::setDelegate(nullptr);
}
BENCHMARK(BM_FloorLayTextsOnce)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CellSecondPass(benchmark::State& state) {
  Layout layout;
  TimelineAppServices::setDelegate(&layout);
  configure(layout, static_cast<int>(state.range(0)));
  auto cell = TimeZoneCell::create();
  auto list = freshStatuses();
  for (const auto& s : list) cell->setStatus(s);
  for (auto _ : state)
    for (const auto& s : list) cell->setStatus(s);
  state.SetItemsProcessed(state.iterations() * 10000);
  TimelineAppServices::setDelegate(nullptr);
}
BENCHMARK(BM_CellSecondPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
