// The mentions tab on a real cache file: a reply of 200 new mentions merged into 1,000 (models built,
// inserted, stored in one transaction, table reloaded) against the floor of storing the same 200 models
// with DBHandlerUpdate alone in one transaction.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/variants/MentionsView.h"
#include "Classes/variants/VariantsAppServices.h"
#include "TimelineBenchSetup.h"

using namespace veltrin;
using platform::foundation::Value;

namespace {

Value mention(std::uint64_t id) {
  return bench::benchStatus(id, "@ann look at http://example.com/" + std::to_string(id) + " about #topic");
}

// The home list stays empty; the mentions are the list merged into.
struct Shell : bench::TimelineBenchShell, VariantsAppServices {
  TimelineList& mentions() override { return mentionList; }
  TimelineList& favorites() override { return faves; }
  TimelineList mentionList, faves;
};

struct Fixture : bench::TimelineBenchFixture<Shell> {
  Fixture() : TimelineBenchFixture("veltrin-bench-variants") { VariantsAppServices::setDelegate(&shell); }
  ~Fixture() { VariantsAppServices::setDelegate(nullptr); }
};

void BM_MergeMentionsOf200Into1000(benchmark::State& state) {
  Fixture fixture;
  const TimelineList base = bench::readRows(1000, 10000000, mention);
  fixture.shell.images[base[0]->pImageURL().text()] = std::make_shared<const platform::graphics::Image>();
  auto screen = MentionsView::create();
  bench::timeMerges(state, *screen, fixture.shell.mentionList, base, bench::replyOf200Above(10000000, mention));
}
BENCHMARK(BM_MergeMentionsOf200Into1000)->Unit(benchmark::kMillisecond);

void BM_FloorStore200Mentions(benchmark::State& state) {
  Fixture fixture;
  TimelineList models;
  for (std::uint64_t i = 0; i < 200; ++i) models.push_back(std::make_shared<MyStatus>(mention(10001000 - i)));
  for (auto _ : state) {
    auto& db = *fixture.shell.db;
    db.startTransaction();
    for (const auto& s : models) db.storeMention("ann", *s);
    db.commitTransaction();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FloorStore200Mentions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
