// The friends picker over 5,000 stored friends: one page of 100 new users filed, stored and shown, and
// one search keystroke (the store's query and the table's reload); the floor is the same SELECT run
// straight through SQLDatabase.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchHome.h"
#include "Classes/compose/AllContacts.h"
#include "Classes/compose/ComposeAppServices.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/SQLDatabase.h"
#include "Classes/store/SQLResultSet.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SearchBar.h"

namespace {

using platform::foundation::Array;
using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using namespace veltrin;

constexpr const char* kAccount = "ann";
const char* const kLetters = "abcdefghijklmnopqrstuvwxyz";

// The leading letter cycles through the alphabet so the names spread over the sort order, and the
// number keeps them distinct within a prefix: ("stored", 27) gives 27 % 26 = 1, so "bstored27".
std::string friendName(const std::string& prefix, int i) { return std::string(1, kLetters[i % 26]) + prefix + std::to_string(i); }

// Stands in for the application behind the picker: settings are constants, and the setters,
// notifications and uploads do nothing. Only the database handler leads to real work.
class BenchShell : public ComposeAppServices {
 public:
  ImageList& attachedImages() override { return images_; }
  URLList& attachedMovies() override { return movies_; }
  const std::string& tweetTextBackUp() const override { return backUp_; }
  void setTweetTextBackUp(const std::string&) override {}
  void setComposeActive(bool) override {}
  int snippetExpansion() const override { return 0; }
  int theTheme() const override { return 0; }
  int rotateMode() const override { return 0; }
  int imageService() const override { return 0; }
  int videoService() const override { return 0; }
  platform::graphics::Color navBarTintColor() const override { return platform::graphics::Color::black(); }
  platform::graphics::Color CellSep() const override { return platform::graphics::Color::black(); }
  platform::graphics::Color CellFontColor() const override { return platform::graphics::Color::white(); }
  std::string CellBackGround() const override { return "cellBackDark2.png"; }
  std::string activeUsername() const override { return kAccount; }
  DBHandlerUpdate* dbHandler() override { return db; }
  ImageStore& imageStore() override { return store_; }
  void showNotification(const std::string&, platform::ui::View&) override {}
  void hideNotification(platform::ui::View&) override {}
  void setcurrentOrientation(int) override {}
  void uploadVideoData(const URLList&, const std::vector<std::string>&) override {}
  void uploadTVVideoData(const URLList&, const std::vector<std::string>&, const std::string&) override {}

  // Borrowed from Picker, which owns the handler and sets this before it registers the shell as
  // delegate.
  DBHandlerUpdate* db = nullptr;

 private:
  ImageList images_;
  URLList movies_;
  std::string backUp_;
  ImageStore store_;
};

// A data home whose cache holds 5,000 friends of the account, and a picker open over them.
struct Picker {
  // The order matters: the temporary home already exists as a member when the body starts, then
  // come the handler, the delegate and the rows, and the picker is created last, over a filled
  // store.
  Picker() {
    platform::foundation::UserDefaults::standardUserDefaults().setInteger(0, AllContacts::cursorKey(kAccount));
    db = std::make_unique<DBHandlerUpdate>();
    shell.db = db.get();
    ComposeAppServices::setDelegate(&shell);
    // One transaction around all 5,000 inserts; otherwise SQLite would commit each one separately
    // and the setup would take far longer.
    db->startTransaction();
    for (int i = 0; i < 5000; ++i) {
      // Ids run from 1000 to 5999, clear of the paged users, which start at 100000. Each name
      // contains "st" through "stored", so the search benchmarks match all of these friends.
      db->storeContact(UserAccount(Value(Decimal{std::to_string(1000 + i)}), friendName("stored", i), "Stored Friend",
                                   "", "", "", platform::graphics::Image(), "", 0, "", "", 1, 2, 3, 4, "", 0),
                       kAccount);
    }
    db->commitTransaction();
    picker = AllContacts::initWithDelegate({});
    picker->view();
  }
  // Unregisters the shell before the members are destroyed, so the delegate pointer never outlives
  // it.
  ~Picker() { ComposeAppServices::setDelegate(nullptr); }

  // Members are destroyed in reverse order: the picker goes first, while handler and shell still
  // exist, and the home goes last, after the handler that works inside it. Keep this order when
  // adding members.
  bench::BenchHome home{"veltrin-bench-friends"};
  BenchShell shell;
  std::unique_ptr<DBHandlerUpdate> db;
  std::shared_ptr<AllContacts> picker;
};

// Built on first use and shared by all benchmarks here, so the users filed by the page benchmark
// are still stored when later ones run.
Picker& picker() {
  static Picker shared;
  return shared;
}

void BM_FriendsPageAmong5000(benchmark::State& state) {
  Picker& p = picker();
  int page = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Array users;
    for (int i = 0; i < 100; ++i) {
      // The page number goes into both name and id, so each iteration files users not seen before:
      // page 3, i = 27 gives "bpage3x27" with id 100000 + 300 + 27 = 100327. Neither these names
      // nor "Paged Friend" contain "st", so they add no search matches.
      const std::string name = friendName("page" + std::to_string(page) + "x", i);
      users.push_back(Value(Dictionary{{"id", Decimal{std::to_string(100000 + page * 100 + i)}}, {"screen_name", name},
                                       {"name", "Paged Friend"}, {"profile_image_url", ""}, {"statuses_count", 1}}));
    }
    auto reply = std::make_shared<Value>(Dictionary{{"users", std::move(users)}, {"next_cursor", 0}});
    // The handler takes a client argument; this one has no owner and a callback that does nothing.
    auto client = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
    ++page;
    state.ResumeTiming();
    p.picker->friendsDidReceive(*client, reply);
  }
}
// Each iteration enlarges the store, so the count is fixed: 20 pages of 100 take it from 5,000 to
// 7,000 friends.
BENCHMARK(BM_FriendsPageAmong5000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchKeystrokeAmong5000(benchmark::State& state) {
  Picker& p = picker();
  for (auto _ : state) p.picker->textDidChange(*p.picker->searchBar(), "st");
}
BENCHMARK(BM_SearchKeystrokeAmong5000)->Unit(benchmark::kMillisecond);

// The store's part of a keystroke: the query and a friend object per row.
void BM_SearchStoreQueryAmong5000(benchmark::State& state) {
  Picker& p = picker();
  for (auto _ : state) benchmark::DoNotOptimize(p.db->returnFilteredContacts("st", kAccount));
}
BENCHMARK(BM_SearchStoreQueryAmong5000)->Unit(benchmark::kMillisecond);

void BM_SearchSelectFloor(benchmark::State& state) {
  // Called only for its side effect: the home and the filled cache file must exist before the
  // database is opened by path.
  picker();
  SQLDatabase db(DBHandlerUpdate::cacheFilePath());
  db.open();
  // The placeholders are the account and then the same pattern twice, for screen name and name.
  // All 5,000 stored friends match "%st%", but the limit ends the result at 2,000 rows.
  const std::string sql =
      "SELECT screenname, name, imageurl, bio, user_url,user_location,created_at,statuses_count,friends_count,"
      "followers_count,favorites_count, userID, verified from friends where account = ? AND (screenname LIKE ? "
      "ESCAPE '\\' OR name LIKE ? ESCAPE '\\') ORDER BY UPPER(screenname) limit 2000";
  for (auto _ : state) {
    auto rows = db.executeQuery(sql, {Value(kAccount), Value("%st%"), Value("%st%")});
    std::size_t n = 0;
    while (rows && rows->next()) {
      // Reads each of the 13 selected columns as text, so the floor includes fetching the values
      // and not just stepping through the rows.
      for (int column = 0; column < 13; ++column) n += rows->stringForColumnIndex(column).has_value();
    }
    if (rows) rows->close();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SearchSelectFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
