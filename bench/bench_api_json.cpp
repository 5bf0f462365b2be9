// Reading timeline replies: our reader beside RapidJSON's DOM parser (the floor) and nlohmann::json on the
// same generated texts (a 630 KB reply of about 200 statuses, a 5 MB one and a 20 MB one, so the cost per
// byte can be compared across sizes), with the memory the resulting tree holds. The label names the allocator
// the program was linked with (all three readers use it).
// Two more pairs say where our reader's time goes: reading apart from releasing the tree (RapidJSON's pool
// releases in one step), and an arena tree (RapidJSON's pool: strings and nodes in blocks the document owns)
// turned into Values, which is what a reader that keeps an arena behind the Value interface would pay.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <rapidjson/document.h>
#include <string>

#include "Classes/api/JSONCategories.h"

// --- Allocation accounting (the whole program's heap, so a tree's size can be read off) ---
// Counting is switched on only around the one read that measures memory, so the timed reads pay nothing
// for it (RapidJSON's allocator calls malloc directly and would not pay either).
namespace {

std::atomic<bool> accounting{false};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* countedAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  if (accounting.load(std::memory_order_relaxed)) {
    auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
    std::int64_t now = liveBytes.fetch_add(bytes) + bytes;
    std::int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
  }
  return block;
}

void countedFree(void* p) {
  if (!p) return;
  if (accounting.load(std::memory_order_relaxed)) {
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  }
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return countedAllocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

// --- A timeline reply shaped like the service's ---
class TimelineGenerator {
 public:
  explicit TimelineGenerator(std::uint32_t seed) : random_(seed) {}

  std::string reply(std::size_t targetBytes) {
    nlohmann::ordered_json statuses = nlohmann::ordered_json::array();
    std::size_t approximate = 2;
    while (approximate < targetBytes) {
      nlohmann::ordered_json status = makeStatus(true);
      approximate += status.dump().size() + 1;
      statuses.push_back(std::move(status));
    }
    return statuses.dump();
  }

 private:
  std::uint64_t number(std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random_);
  }
  std::string word() {
    static const char* words[] = {"morning", "train", "coffee", "release", "weekend", "caf\xc3\xa9", "music", "rain",
                                  "meeting", "\xe6\x9d\xb1\xe4\xba\xac", "photo", "link", "dinner", "match", "\xf0\x9f\x98\x80"};
    return words[number(0, std::size(words) - 1)];
  }
  std::string sentence(int words) {
    std::string text;
    for (int i = 0; i < words; ++i) text += (i ? " " : "") + word();
    return text;
  }
  std::string screenName() { return "user_" + std::to_string(number(1, 500)); }

  nlohmann::ordered_json makeUser() {
    std::uint64_t id = number(10000, 900000000);
    std::string name = screenName();
    nlohmann::ordered_json user;
    user["id"] = id;
    user["id_str"] = std::to_string(id);
    user["name"] = "The " + word() + " " + name;
    user["screen_name"] = name;
    user["location"] = word() + ", " + word();
    user["description"] = sentence(static_cast<int>(number(4, 18)));
    user["url"] = "http://example.org/~" + name;
    user["profile_image_url"] = "http://127.0.0.1:8080/avatars/" + name + "_normal.png";
    user["protected"] = false;
    user["followers_count"] = number(0, 100000);
    user["friends_count"] = number(0, 5000);
    user["listed_count"] = number(0, 300);
    user["created_at"] = "Tue Mar 02 09:15:27 +0000 2010";
    user["favourites_count"] = number(0, 3000);
    user["utc_offset"] = 3600;
    user["time_zone"] = "Berlin";
    user["geo_enabled"] = number(0, 1) == 1;
    user["verified"] = false;
    user["statuses_count"] = number(1, 40000);
    user["lang"] = "en";
    user["profile_background_color"] = "C0DEED";
    user["profile_text_color"] = "333333";
    user["profile_link_color"] = "0084B4";
    user["profile_sidebar_fill_color"] = "DDEEF6";
    user["profile_sidebar_border_color"] = "C0DEED";
    user["profile_background_tile"] = false;
    user["profile_use_background_image"] = true;
    user["following"] = nullptr;
    user["notifications"] = nullptr;
    return user;
  }

  nlohmann::ordered_json makeStatus(bool mayRetweet) {
    std::uint64_t id = number(1000000000000000000ull, 9000000000000000000ull);
    std::string text = sentence(static_cast<int>(number(3, 14))) + " #" + word() + " @" + screenName() +
                       " http://example.org/p/" + std::to_string(number(1, 99999));
    nlohmann::ordered_json status;
    status["created_at"] = "Wed Nov 18 18:54:12 +0000 2009";
    status["id"] = id;
    status["id_str"] = std::to_string(id);
    status["text"] = text;
    status["source"] = "<a href=\"http://example.org/app\" rel=\"nofollow\">Veltrin</a>";
    status["truncated"] = false;
    bool reply = number(0, 3) == 0;
    status["in_reply_to_status_id"] = reply ? nlohmann::ordered_json(id - 1000) : nlohmann::ordered_json(nullptr);
    status["in_reply_to_status_id_str"] = reply ? nlohmann::ordered_json(std::to_string(id - 1000)) : nlohmann::ordered_json(nullptr);
    status["in_reply_to_screen_name"] = reply ? nlohmann::ordered_json(screenName()) : nlohmann::ordered_json(nullptr);
    status["user"] = makeUser();
    if (number(0, 4) == 0) {
      status["geo"] = {{"type", "Point"}, {"coordinates", {52.520008, 13.404954}}};
    } else {
      status["geo"] = nullptr;
    }
    status["coordinates"] = nullptr;
    status["place"] = nullptr;
    status["retweet_count"] = number(0, 50);
    status["favorited"] = false;
    status["retweeted"] = false;
    nlohmann::ordered_json entities;
    entities["hashtags"] = nlohmann::ordered_json::array({{{"text", word()}, {"indices", {10, 18}}}});
    entities["urls"] = nlohmann::ordered_json::array(
        {{{"url", "http://example.org/p/1"}, {"expanded_url", nullptr}, {"indices", {30, 52}}}});
    entities["user_mentions"] = nlohmann::ordered_json::array(
        {{{"screen_name", screenName()}, {"name", word()}, {"id", number(1, 1000000)}, {"indices", {20, 29}}}});
    status["entities"] = std::move(entities);
    if (mayRetweet && number(0, 2) == 0) status["retweeted_status"] = makeStatus(false);
    return status;
  }

  std::mt19937 random_;
};

// Each size is made on first use only, so a run filtered to one size does not make the others.
const std::string& reply(std::size_t bytes) {
  if (bytes < 1024 * 1024) {
    static const std::string small = TimelineGenerator(7).reply(630 * 1024);
    return small;
  }
  if (bytes < 10 * 1024 * 1024) {
    static const std::string large = TimelineGenerator(11).reply(5 * 1024 * 1024);
    return large;
  }
  static const std::string huge = TimelineGenerator(13).reply(20 * 1024 * 1024);
  return huge;
}

// Bytes held after a read, and the high-water mark during it, per byte of input.
template <typename Read>
void reportMemory(benchmark::State& state, const std::string& text, Read read) {
  std::int64_t before = liveBytes.load();
  peakBytes.store(before);
  accounting.store(true);
  auto tree = read(text);
  std::int64_t held = liveBytes.load() - before;
  std::int64_t peak = peakBytes.load() - before;
  accounting.store(false);
  benchmark::DoNotOptimize(tree);
  state.counters["tree_x_input"] = static_cast<double>(held) / static_cast<double>(text.size());
  state.counters["peak_x_input"] = static_cast<double>(peak) / static_cast<double>(text.size());
  state.counters["input_KB"] = static_cast<double>(text.size()) / 1024.0;
}

#ifdef VELTRIN_FAST_ALLOCATOR_NAME
constexpr const char* kAllocator = VELTRIN_FAST_ALLOCATOR_NAME;
#else
constexpr const char* kAllocator = "system malloc";
#endif

void BM_VeltrinJSON(benchmark::State& state) {
  state.SetLabel(kAllocator);
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto tree = veltrin::JSONValue(text);
    if (!tree) state.SkipWithError("reply did not read");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  reportMemory(state, text, [](const std::string& t) { return veltrin::JSONValue(t); });
}

void BM_NlohmannJSON(benchmark::State& state) {
  state.SetLabel(kAllocator);
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto tree = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  reportMemory(state, text, [](const std::string& t) { return nlohmann::json::parse(t); });
}

void BM_RapidJSON(benchmark::State& state) {
  state.SetLabel(kAllocator);
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document tree;
    tree.Parse(text.data(), text.size());
    if (tree.HasParseError()) state.SkipWithError("reply did not read");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Reading alone: the tree is released outside the timing.
void BM_VeltrinJSONReadOnly(benchmark::State& state) {
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto tree = std::make_unique<std::optional<Value>>(veltrin::JSONValue(text));
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Releasing alone: the tree is read outside the timing.
void BM_VeltrinJSONReleaseOnly(benchmark::State& state) {
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<std::optional<Value>>(veltrin::JSONValue(text));
    state.ResumeTiming();
    tree.reset();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

Value valueOf(const rapidjson::Value& node) {
  switch (node.GetType()) {
    case rapidjson::kNullType: return Value();
    case rapidjson::kFalseType: return Value(false);
    case rapidjson::kTrueType: return Value(true);
    case rapidjson::kStringType: return Value(std::string(node.GetString(), node.GetStringLength()));
    case rapidjson::kNumberType:
      if (node.IsInt64()) return Value(static_cast<long long>(node.GetInt64()));
      if (node.IsUint64()) return Value(static_cast<unsigned long long>(node.GetUint64()));
      return Value(node.GetDouble());
    case rapidjson::kArrayType: {
      Array array;
      array.reserve(node.Size());
      for (const auto& element : node.GetArray()) array.push_back(valueOf(element));
      return Value(std::move(array));
    }
    case rapidjson::kObjectType: {
      std::vector<Dictionary::Entry> entries;
      entries.reserve(node.MemberCount());
      for (const auto& member : node.GetObject())
        entries.emplace_back(std::string(member.name.GetString(), member.name.GetStringLength()), valueOf(member.value));
      return Value(Dictionary::fromEntries(std::move(entries)));
    }
  }
  return Value();
}

// An arena tree with Values made from it: the interface's strings, arrays and entries are the Values' own,
// so each has to be built again out of the arena.
void BM_ArenaTreeIntoValues(benchmark::State& state) {
  state.SetLabel(kAllocator);
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document arena;
    arena.Parse(text.data(), text.size());
    if (arena.HasParseError()) state.SkipWithError("reply did not read");
    Value tree = valueOf(arena);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

#define READ_SIZES ->Arg(630 * 1024)->Arg(5 * 1024 * 1024)->Arg(20 * 1024 * 1024)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_VeltrinJSON) READ_SIZES;
BENCHMARK(BM_RapidJSON) READ_SIZES;
BENCHMARK(BM_NlohmannJSON) READ_SIZES;
BENCHMARK(BM_VeltrinJSONReadOnly) READ_SIZES;
BENCHMARK(BM_VeltrinJSONReleaseOnly) READ_SIZES;
BENCHMARK(BM_ArenaTreeIntoValues) READ_SIZES;

}  // namespace

BENCHMARK_MAIN();
