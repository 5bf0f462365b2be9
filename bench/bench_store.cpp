// The database handler on a real cache file: a received page of 200 statuses stored in one transaction
// (beside its floor: the same columns read from the same status objects and bound to one prepared
// statement in a plain sqlite3 loop, on the same file with the same pragmas),
// the newest 50 of 100,000 stored rows restored (rows alone, and as tweet objects with their text laid
// out), house cleaning of 50,000 rows down to each account's newest 300, and a draft saved with a photo
// (on the calling thread, and what it costs the main thread when a worker stores it), and a Follow-Friday
// line drawn from 10,000 stored friends.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>

#include "BenchHome.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "tests/store/FakeAppDelegate.h"

using namespace veltrin;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

// A fresh data home with a placed cache file, for one benchmark.
struct Fixture {
  Fixture() {
    delegate.active = "ann";
    delegate.home.push_back(std::make_shared<MyStatus>(MyStatus::initForGap(1)));
    delegate.mentionList = delegate.home;
    StoreAppServices::setDelegate(&delegate);
    handler = std::make_unique<DBHandlerUpdate>();
  }
  ~Fixture() {
    handler.reset();
    StoreAppServices::setDelegate(nullptr);
  }
  bench::BenchHome home{"veltrin-bench-store"};
  veltrin::testing::FakeAppDelegate delegate;
  std::unique_ptr<DBHandlerUpdate> handler;
};

Value status(std::uint64_t id) {
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://a0.twimg.com/profile_images/1/a_normal.png"}, {"url", nullptr},
                  {"location", "Somewhere"}, {"followers_count", 1234}, {"friends_count", 321},
                  {"description", "A line about me"}, {"statuses_count", 4567}, {"verified", false},
                  {"favourites_count", 89}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}, {"geo_enabled", 0}};
  return Value(Dictionary{
      {"id_str", std::to_string(id)},
      {"text", "Reading http://example.com/articles/" + std::to_string(id) + " with @friend about #topic &amp; more"},
      {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
      {"source", "<a href=\"http://client.example\">client</a>"}, {"in_reply_to_status_id_str", nullptr},
      {"in_reply_to_screen_name", nullptr}, {"geo", nullptr}});
}

void fill(DBHandlerUpdate& handler, int rows, int accounts) {
  StatusColumns row = StatusColumns::of(MyStatus(status(1)));
  handler.startTransaction();
  for (int i = 0; i < rows; ++i) {
    row.id = 1000000 + std::uint64_t(i);
    handler.storeTweet(i % accounts == 0 ? "ann" : "bea" + std::to_string(i % accounts), row);
  }
  handler.commitTransaction();
}

void BM_Store200StatusesInOneTransaction(benchmark::State& state) {
  Fixture fixture;
  std::vector<MyStatus> page;
  for (std::uint64_t id = 1; id <= 200; ++id) page.emplace_back(status(id));
  for (auto _ : state) {
    fixture.handler->startTransaction();
    for (const MyStatus& tweet : page) fixture.handler->storeTweet("ann", tweet);
    fixture.handler->commitTransaction();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Store200StatusesInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_Store200StatusesFloor(benchmark::State& state) {
  Fixture fixture;
  fixture.handler.reset();  // the floor gets the file to itself
  std::vector<MyStatus> page;
  for (std::uint64_t id = 1; id <= 200; ++id) page.emplace_back(status(id));
  sqlite3* db = nullptr;
  sqlite3_open(DBHandlerUpdate::cacheFilePath().c_str(), &db);
  sqlite3_exec(db, "PRAGMA CACHE_SIZE=50; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db,
                     "REPLACE INTO storedtweets (accountusername, status_date, profile_image_url, status_text, "
                     "screen_name, user_name, user_url, favorited, user_location, protected, followers_count, "
                     "friends_count, created_at, statuses_count, verified, favorites_count, geo_enabled, geolocation, "
                     "status_source, in_reply_to_screen_name, bio, rt_screen_name, isRT, rtImageUrl, lat, longt, "
                     "isread, id, in_reply_to_status_id) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                     "?,?,?)",
                     -1, &statement, nullptr);
  auto text = [&](int column, const std::string& value) {
    sqlite3_bind_text(statement, column, value.data(), int(value.size()), SQLITE_STATIC);
  };
  const std::string account = "ann", empty;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN EXCLUSIVE TRANSACTION;", nullptr, nullptr, nullptr);
    for (const MyStatus& tweet : page) {
      text(1, account);
      text(2, tweet.sinceTime().text());
      text(3, tweet.pImageURL().text());
      text(4, tweet.tweetText().text());
      text(5, tweet.screenname().text());
      text(6, tweet.name().text());
      text(7, tweet.userUrl().text());
      sqlite3_bind_int(statement, 8, tweet.isFave());
      text(9, tweet.userLocation().text());
      sqlite3_bind_int(statement, 10, 0);
      sqlite3_bind_int(statement, 11, tweet.followerNumber());
      sqlite3_bind_int(statement, 12, tweet.followingNumber());
      text(13, tweet.userCreatedAt().text());
      sqlite3_bind_int(statement, 14, tweet.statusNumber());
      sqlite3_bind_int(statement, 15, tweet.isVerified());
      sqlite3_bind_int(statement, 16, tweet.favesCount());
      sqlite3_bind_int(statement, 17, tweet.geoEnabled());
      text(18, empty);
      text(19, tweet.statSource().text());
      text(20, tweet.inreplyToUser().text());
      text(21, tweet.user_bio().text());
      text(22, tweet.retweetedBy().text());
      sqlite3_bind_int(statement, 23, tweet.isRT() ? 1 : 0);
      text(24, tweet.rtImageUrl().text());
      text(25, tweet.lat().text());
      text(26, tweet.longt().text());
      sqlite3_bind_int(statement, 27, tweet.isRead() ? 1 : 0);
      sqlite3_bind_int64(statement, 28, sqlite3_int64(tweet.ID()));
      sqlite3_bind_int64(statement, 29, sqlite3_int64(tweet.inreplyToID()));
      sqlite3_step(statement);
      sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Store200StatusesFloor)->Unit(benchmark::kMillisecond);

void BM_RestoreNewest50RowsOf100000(benchmark::State& state) {
  Fixture fixture;
  fill(*fixture.handler, 100000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.handler->storedTweetRows("ann"));
}
BENCHMARK(BM_RestoreNewest50RowsOf100000)->Unit(benchmark::kMicrosecond);

void BM_RestoreNewest50TweetsOf100000(benchmark::State& state) {
  Fixture fixture;
  fill(*fixture.handler, 100000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.handler->loadStoredTweets("ann"));
}
BENCHMARK(BM_RestoreNewest50TweetsOf100000)->Unit(benchmark::kMicrosecond);

// 50,000 rows of two accounts; each cleaning removes all but each account's newest 300.
void BM_HouseCleaning50000Rows(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    state.PauseTiming();
    fill(*fixture.handler, 50000, 2);
    state.ResumeTiming();
    fixture.handler->houseCleaning("ann");
    fixture.handler->houseCleaning("bea1");
  }
}
BENCHMARK(BM_HouseCleaning50000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

// A picture like what the composer keeps of a photo: a smooth scene with sensor noise, so it compresses like a
// photograph and not like a flat test card.
platform::graphics::Image photo(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      int grain = int(noise >> 28) - 8;
      std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
      p[0] = std::uint8_t(std::clamp(x * 255 / width + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(y * 255 / height + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp((x + y) * 255 / (width + height) + grain, 0, 255));
      p[3] = 255;
    }
  }
  return platform::graphics::Image::fromRGBA(width, height, rgba.data());
}

// A draft with a photo stored on the calling thread: encoding and both files' writes.
void BM_SaveDraftWithAPhoto(benchmark::State& state) {
  Fixture fixture;
  MyDraft::ImageList images{photo(int(state.range(0)), int(state.range(1)))};
  for (auto _ : state) {
    long long id = fixture.handler->storeDraftForAccount(0, "A draft with a photo", std::nullopt, 0, images, {}, "ann");
    if (id == 0) state.SkipWithError("the draft was not saved");
  }
  state.counters["png_KB"] = double(images.front().encodePNG().size()) / 1024;
}
BENCHMARK(BM_SaveDraftWithAPhoto)->Args({800, 600})->Args({1200, 900})->Unit(benchmark::kMillisecond);

// What "Save as Draft" costs the main thread: handing the draft to the worker, and later taking its answer.
// The wait in between is not counted; the worker's own time is what the benchmark above measures.
void BM_SaveDraftMainThreadTime(benchmark::State& state) {
  Fixture fixture;
  MyDraft::ImageList images{photo(int(state.range(0)), int(state.range(1)))};
  platform::foundation::RunLoop::makeMainThread();
  auto& loop = platform::foundation::RunLoop::main();
  for (auto _ : state) {
    long long answer = -1;
    DBHandlerUpdate::storeDraftForAccountInBackground(0, "A draft with a photo", std::nullopt, 0, images, {}, "ann",
                                                      [&answer](long long id) { answer = id; });
    state.PauseTiming();
    while (answer < 0) loop.runOnce(0.05);
    state.ResumeTiming();
    if (answer == 0) state.SkipWithError("the draft was not saved");
  }
}
// A fixed count: each round waits about 0.1 s for the worker, outside the measured time.
BENCHMARK(BM_SaveDraftMainThreadTime)->Args({1200, 900})->Iterations(20)->Unit(benchmark::kMillisecond);

// The composer's Follow-Friday line: 10 names drawn from a friends table of 10,000 rows, of which the
// account owns range(0) (the other rows are another account's, stored in turns with them). It runs on
// the main thread, so a whole line must take less than a frame (16 ms).
void BM_RandomContactsAmong10000(benchmark::State& state) {
  Fixture fixture;
  const int owned = int(state.range(0));
  constexpr int kRows = 10000;
  fixture.handler->startTransaction();
  for (int i = 0; i < kRows; ++i) {
    // The account's rows spread evenly over the table.
    const bool ours = owned > 0 && i % (kRows / owned) == 0 && i / (kRows / owned) < owned;
    const std::string name = (ours ? "friend" : "other") + std::to_string(i);
    fixture.handler->storeContact(UserAccount(Value(platform::foundation::Decimal{std::to_string(1000 + i)}), name, "A Friend", "", "", "",
                                              platform::graphics::Image(), "", 0, "", "", 1, 2, 3, 4, "", 0),
                                  ours ? "ann" : "bea");
  }
  fixture.handler->commitTransaction();
  for (auto _ : state) benchmark::DoNotOptimize(fixture.handler->randomContacts("ann", 10));
}
BENCHMARK(BM_RandomContactsAmong10000)->Arg(10000)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
