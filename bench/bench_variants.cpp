// The mentions tab on a real cache file: a reply of 200 new mentions merged into 1,000 (models built,
// inserted, stored in one transaction, table reloaded) against the floor of storing the same 200 models
// with DBHandlerUpdate alone in one transaction.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/variants/MentionsView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"

using namespace veltrin;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

Value mention(std::uint64_t id) {
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://img.bench/a_normal.png"}, {"id_str", "42"},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  return Value(Dictionary{{"id_str", std::to_string(id)},
                          {"text", "@ann look at http://example.com/" + std::to_string(id) + " about #topic"},
                          {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                          {"favorited", false}, {"source", "web"}, {"in_reply_to_status_id_str", nullptr}});
}

struct Shell : TimelineAppServices, VariantsAppServices {
  TimelineList& statuses() override { return home; }
  TimelineList& mentions() override { return list; }
  TimelineList& favorites() override { return faves; }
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
  TimelineList home, list, faves;
  ImageStore images;
  std::unique_ptr<DBHandlerUpdate> db;
};

struct Fixture {
  Fixture() {
    char folder[] = "/tmp/veltrin-bench-variants-XXXXXX";
    home = mkdtemp(folder);
    setenv("VELTRIN_HOME", home.c_str(), 1);
    setenv("VELTRIN_RESOURCES", VELTRIN_BENCH_RESOURCES, 0);
    platform::foundation::Paths::reset();
    platform::foundation::Clock::useVirtualTime(1300000000);
    shell.db = std::make_unique<DBHandlerUpdate>();
    TimelineAppServices::setDelegate(&shell);
    VariantsAppServices::setDelegate(&shell);
  }
  ~Fixture() {
    VariantsAppServices::setDelegate(nullptr);
    TimelineAppServices::setDelegate(nullptr);
    shell.db.reset();
    std::filesystem::remove_all(home);
  }
  std::string home;
  Shell shell;
};

// 200 new mentions and the overlap marker (the list's top).
Value reply(std::uint64_t top) {
  Array entries;
  for (std::uint64_t i = 0; i < 200; ++i) entries.push_back(mention(top + 1000 - i));
  entries.push_back(mention(top));
  return Value(std::move(entries));
}

void BM_MergeMentionsOf200Into1000(benchmark::State& state) {
  Fixture fixture;
  TimelineList base;
  for (int i = 0; i < 1000; ++i) {
    auto s = std::make_shared<MyStatus>(mention(10000000 - static_cast<std::uint64_t>(i)));
    s->setToRead(true);
    s->setR_c(1);
    s->portraitHeight();
    base.push_back(std::move(s));
  }
  fixture.shell.images[base[0]->pImageURL().text()] = std::make_shared<const platform::graphics::Image>();
  fixture.shell.list = base;
  auto screen = MentionsView::create();
  screen->view();
  screen->tableView->reloadData();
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
