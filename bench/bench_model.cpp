// Tweets as the timelines build them: 200 statuses of a decoded timeline reply (a fifth of them retweets)
// become MyStatus objects with their flags, marked and laid-out text and the three row heights (three
// layouts by the text engine); the compact objects are built beside them; and 10,000 status pages are
// rendered.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Classes/api/KWJSON.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "tests/store/FakeModelApp.h"

using platform::foundation::Value;

namespace {

// Words are added until the text reaches 110 bytes, and the index is appended after that, so no
// two statuses share a text. About one word in five is a link, a mention or a tag. Sizes are UTF-8
// bytes of the raw text: "&amp;" counts as five and "é" as two.
std::string tweetText(std::mt19937& random, int index) {
  static const std::vector<std::string> words = {"morning", "coffee", "river", "walk", "the", "and", "tonight",
                                                 "weather", "friends", "across", "town", "café", "naïve", "&amp;"};
  static const std::vector<std::string> extras = {"http://example.com/a/b?c=d", "@bob", "@alice_99", "#news",
                                                  "www.example.org/x", "http://twitpic.com/abc" };
  std::string text;
  while (text.size() < 110) {
    if (!text.empty()) text += ' ';
    text += (random() % 5 == 0) ? extras[random() % extras.size()] : words[random() % words.size()];
  }
  return text + " " + std::to_string(index);
}

// Users repeat every 37 statuses, so 0 and 37 both belong to "user0". The tweet text goes into the
// JSON without escaping, which holds only as long as no word in the lists above contains a quote
// or a backslash.
std::string statusJSON(std::mt19937& random, int index) {
  std::string user = R"({"screen_name":"user)" + std::to_string(index % 37) +
                     R"(","name":"User","profile_image_url":"http://img.example/u_normal.png","url":null,)"
                     R"("location":"Town","description":"about me","friends_count":12,"followers_count":34,)"
                     R"("statuses_count":56,"verified":false,"favourites_count":7,)"
                     R"("created_at":"Mon Jan 05 10:00:00 +0000 2009","geo_enabled":true})";
  // The ids need the 64-bit literal, since 100000000000 does not fit in 32 bits. They are written
  // as strings, under the id_str key.
  std::string status = R"({"id_str":")" + std::to_string(100000000000LL + index) + R"(","text":")" +
                       tweetText(random, index) +
                       R"(","created_at":"Wed Aug 27 13:08:45 +0000 2008","favorited":false,)"
                       R"("source":"<a href=\"http://client.example/\" rel=\"nofollow\">Client</a>",)"
                       R"("in_reply_to_status_id_str":null,"in_reply_to_screen_name":null,)"
                       R"("geo":{"coordinates":[52.5,13.4]},"user":)" +
                       user + "}";
  // Every fifth index is wrapped as a retweet: 0, 5, 10 up to 195, which makes 40 of the 200. The
  // wrapper counts from 200000000000 and the inner status from 100000000000, so status 5 yields
  // two distinct ids.
  if (index % 5 != 0) return status;
  return R"({"id_str":")" + std::to_string(200000000000LL + index) +
         R"(","in_reply_to_status_id_str":null,"user":{"screen_name":"rt","profile_image_url":"http://i/r_normal.png"},)"
         R"("retweeted_status":)" +
         status + "}";
}

// The reply is generated and decoded once, from a fixed seed, and then shared by the benchmarks
// below, so decoding stays out of their loops. They dereference asArray() directly, so the text
// built here must remain one valid JSON array.
const Value& timelineReply() {
  static const Value reply = [] {
    std::mt19937 random(11);
    std::string json = "[";
    for (int i = 0; i < 200; ++i) json += (i ? "," : "") + statusJSON(random, i);
    json += "]";
    veltrin::KWJSON reader;
    return reader.objectWithString(json).value_or(Value());
  }();
  return reply;
}

// Each status is built, measured and destroyed within its turn of the inner loop, so the time
// covers its whole life, with no object reused between passes.
void BM_TimelineStatuses(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  const Value& reply = timelineReply();
  for (auto _ : state) {
    for (const Value& json : *reply.asArray()) {
      veltrin::MyStatus status(json);
      // Adding the three heights into one value that must be kept forces each getter to run;
      // dropping one from the sum would drop its work from the measurement.
      benchmark::DoNotOptimize(status.portraitHeight() + status.landscapeHeight() + status.landscapeHeightList());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(reply.count()));
}
BENCHMARK(BM_TimelineStatuses)->Unit(benchmark::kMillisecond);

// The same without the row heights: the part that does not wait for the text engine's three layouts.
void BM_TimelineStatusesWithoutHeights(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  const Value& reply = timelineReply();
  for (auto _ : state) {
    for (const Value& json : *reply.asArray()) {
      veltrin::MyStatus status(json);
      // Asking for the frame setter takes the text side of a status without calling a height
      // getter, so the gap to the benchmark above is the cost of the heights.
      benchmark::DoNotOptimize(status.getFrameSetter());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(reply.count()));
}
BENCHMARK(BM_TimelineStatusesWithoutHeights)->Unit(benchmark::kMillisecond);

void BM_CompactStatuses(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  const Value& reply = timelineReply();
  for (auto _ : state) {
    // The same 200 JSON values feed the compact type, so its time per item compares directly with
    // that of the full statuses.
    for (const Value& json : *reply.asArray()) {
      veltrin::MyStatusMini status(json);
      benchmark::DoNotOptimize(status.ID());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(reply.count()));
}
BENCHMARK(BM_CompactStatuses)->Unit(benchmark::kMillisecond);

// 10,000 pages: each of the 200 tweets renders its page 50 times.
template <typename Status>
void BM_StatusPages(benchmark::State& state) {
  veltrin::testing::FakeModelApp app;
  std::vector<Status> statuses;
  // The statuses are built ahead of the timed loop, so only getWebText() is measured. They are
  // declared after the app and are therefore destroyed before it.
  for (const Value& json : *timelineReply().asArray()) statuses.emplace_back(json);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int round = 0; round < 50; ++round) {
      for (Status& status : statuses) bytes += status.getWebText().size();
    }
  }
  // Items are counted per pass, 200 statuses times 50 rounds, and multiplied by the passes. The
  // byte sum already runs over all passes, so it must not be multiplied again.
  state.SetItemsProcessed(state.iterations() * 10000);
  state.SetBytesProcessed(static_cast<long long>(bytes));
}
BENCHMARK_TEMPLATE(BM_StatusPages, veltrin::MyStatus)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_StatusPages, veltrin::MyStatusMini)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
