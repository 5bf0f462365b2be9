// The home timeline on a real cache file: a refresh reply of 200 statuses merged into 1,300 and 13,000
// rows (built, inserted, stored in one transaction, list reloaded with row heights) against the floor of
// building the 200 with their heights and storing them; and status rows filled for 10,000 statuses at the
// three layout widths, first and second pass, against laying the texts out once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

using namespace veltrin;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

Value status(std::uint64_t id) {
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://img.bench/a_normal.png"}, {"id_str", "42"},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  return Value(Dictionary{
      {"id_str", std::to_string(id)},
      {"text", "Reading http://example.com/articles/" + std::to_string(id) + " with @friend about #topic &amp; more"},
      {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
      {"source", "web"}, {"in_reply_to_status_id_str", nullptr}});
}

struct Shell : TimelineAppServices {
  TimelineList& statuses() override { return list; }
  ImageStore& imageStore() override { return images; }
  DBHandlerUpdate& dbHandler() override { return *db; }
  std::string activeUsername() const override { return "ann"; }
  bool noAccountsSet() const override { return true; }
  int tweetsToLoad() const override { return 200; }
  int getCurrentOrientation() const override { return 0; }
  void setOrientationFlag(int) override {}
  void showNotification(const std::string&, platform::ui::View&) override {}
  void hideNotification(platform::ui::View&) override {}
  void playSound() override {}
  void resetTimer() override {}
  TimelineList list;
  ImageStore images;
  std::unique_ptr<DBHandlerUpdate> db;
};

struct Fixture {
  Fixture() {
    char folder[] = "/tmp/veltrin-bench-timeline-XXXXXX";
    home = mkdtemp(folder);
    setenv("VELTRIN_HOME", home.c_str(), 1);
    setenv("VELTRIN_RESOURCES", VELTRIN_BENCH_RESOURCES, 0);
    platform::foundation::Paths::reset();
    platform::foundation::Clock::useVirtualTime(1300000000);
    shell.db = std::make_unique<DBHandlerUpdate>();
    TimelineAppServices::setDelegate(&shell);
  }
  ~Fixture() {
    TimelineAppServices::setDelegate(nullptr);
    shell.db.reset();
    std::filesystem::remove_all(home);
  }
  std::string home;
  Shell shell;
};

// The list of `rows` read statuses below ID 10,000,000 with their heights measured, and a reply of 200
// newer statuses that ends with the list's top (the overlap marker).
TimelineList baseList(int rows) {
  TimelineList list;
  for (int i = 0; i < rows; ++i) {
    auto s = std::make_shared<MyStatus>(status(10000000 - static_cast<std::uint64_t>(i)));
    s->setToRead(true);
    s->setR_c(1);
    s->portraitHeight();
    list.push_back(std::move(s));
  }
  return list;
}

Value reply(std::uint64_t top) {
  Array entries;
  for (std::uint64_t i = 0; i < 200; ++i) entries.push_back(status(top + 1000 - i));
  entries.push_back(status(top));
  return Value(std::move(entries));
}

void BM_MergeReplyOf200(benchmark::State& state) {
  Fixture fixture;
  const TimelineList base = baseList(static_cast<int>(state.range(0)));
  auto screen = TimeLineView::create();
  fixture.shell.list = base;
  // Avatars are cached: the rows on screen start no downloads.
  fixture.shell.images[base[0]->pImageURL().text()] = std::make_shared<const platform::graphics::Image>();
  screen->view();
  screen->tableView->reloadData();
  // A refresh asked for the active account; its reply is fed in below.
  screen->getTimeline();
  screen->cancelConnection();
  auto client = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
  const auto result = std::make_shared<Value>(reply(10000000));
  for (auto _ : state) {
    state.PauseTiming();
    fixture.shell.list = base;
    screen->detectingGap = true;
    auto copy = std::make_shared<Value>(*result);
    state.ResumeTiming();
    screen->timelineDidReceive(*client, copy);
    if (fixture.shell.list.size() != base.size() + 200) state.SkipWithError("the reply was not merged");
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_MergeReplyOf200)->Arg(1300)->Arg(13000)->Unit(benchmark::kMillisecond);

void BM_FloorBuildAndStore200(benchmark::State& state) {
  Fixture fixture;
  const Value page = reply(10000000);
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
