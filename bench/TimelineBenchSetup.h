#pragma once
// What the timeline benchmarks share: statuses as the service sends them, a shell that serves the timeline
// screens from memory, a temporary home with a real cache file on the virtual clock, and one reply merged
// into a list per timed turn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchHome.h"
#include "Classes/api/TwitterClient.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

namespace veltrin::bench {

// A status by one of 97 authors, as the service sends it.
inline platform::foundation::Value benchStatus(std::uint64_t id, const std::string& text, bool favorited = false) {
  using platform::foundation::Dictionary;
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://img.bench/a_normal.png"}, {"id_str", "42"},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  return platform::foundation::Value(Dictionary{{"id_str", std::to_string(id)}, {"text", text},
                                                {"user", std::move(user)},
                                                {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                                                {"favorited", favorited}, {"source", "web"},
                                                {"in_reply_to_status_id_str", nullptr}});
}

// The active account "ann" with its home list in `list`; everything the screens would show goes nowhere.
struct TimelineBenchShell : TimelineAppServices {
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

// A temporary data home named after `prefix`, the virtual clock, and `Shell` installed with its cache.
template <class Shell>
struct TimelineBenchFixture {
  explicit TimelineBenchFixture(const std::string& prefix) : home(prefix) {
    platform::foundation::Clock::useVirtualTime(1300000000);
    shell.db = std::make_unique<DBHandlerUpdate>();
    TimelineAppServices::setDelegate(&shell);
  }
  ~TimelineBenchFixture() {
    TimelineAppServices::setDelegate(nullptr);
    shell.db.reset();
  }
  BenchHome home;
  Shell shell;
};

// `rows` read statuses counting down from `top`, made by `make`, with their heights measured.
template <class Make>
TimelineList readRows(int rows, std::uint64_t top, Make make) {
  TimelineList list;
  for (int i = 0; i < rows; ++i) {
    auto s = std::make_shared<MyStatus>(make(top - static_cast<std::uint64_t>(i)));
    s->setToRead(true);
    s->setR_c(1);
    s->portraitHeight();
    list.push_back(std::move(s));
  }
  return list;
}

// A refresh reply of 200 statuses newer than `top`, made by `make`, that ends with `top` itself (the overlap
// marker).
template <class Make>
platform::foundation::Value replyOf200Above(std::uint64_t top, Make make) {
  platform::foundation::Array entries;
  for (std::uint64_t i = 0; i < 200; ++i) entries.push_back(make(top + 1000 - i));
  entries.push_back(make(top));
  return platform::foundation::Value(std::move(entries));
}

// Times `reply` merged by `screen` into `list`, which starts each turn as `base`; the screen is loaded
// and its own request for the reply has been made and cancelled.
template <class Screen>
void timeMerges(benchmark::State& state, Screen& screen, TimelineList& list, const TimelineList& base,
                const platform::foundation::Value& reply) {
  list = base;
  screen.view();
  screen.tableView->reloadData();
  screen.getTimeline();
  screen.cancelConnection();
  auto client = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
  const std::size_t merged = reply.asArray()->size() - 1;
  for (auto _ : state) {
    state.PauseTiming();
    list = base;
    screen.detectingGap = true;
    auto copy = std::make_shared<platform::foundation::Value>(reply);
    state.ResumeTiming();
    screen.timelineDidReceive(*client, copy);
    if (list.size() != base.size() + merged) state.SkipWithError("the reply was not merged");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(merged));
}

}  // namespace veltrin::bench
