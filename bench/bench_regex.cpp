// The link, @name and #tag scans of tweet texts: the layer's componentsMatchedByRegex against the
// floor of direct ICU calls on precompiled patterns (UTF-8 in, UTF-8 matches out). Per-tweet time is
// the "ns_per_tweet" counter.
#include <benchmark/benchmark.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Classes/store/RegexLayer.h"

namespace {

// Builds one fixed set of 10,000 synthetic tweets and times regex scans over it in two ways:
// through componentsMatchedByRegex, and through ICU expressions opened before the timed loop. Each
// way has a benchmark that takes a pattern index and one that runs the three patterns over every
// tweet. An iteration walks the whole set and adds up the matches, and that sum goes to
// DoNotOptimize so the scans count as used. setPerTweet runs after the loop and turns the time
// into a per-tweet figure, which makes the two ways directly comparable.
constexpr const char* kLinkPattern =
    R"re((?i)\b((?:[a-z][\w-]+:(?:/{1,3}|[a-z0-9%])|www\d{0,3}[.]|[a-z0-9.\-]+[.][a-z]{2,4}/)(?:[^\s()<>]+|\(([^\s()<>]+|(\([^\s()<>]+\)))*\))+(?:\(([^\s()<>]+|(\([^\s()<>]+\)))*\)|[^\s`!()\[\]{};:'".,<>?«»“”‘’])))re";
// Needs at least two characters after the sign, so "@user7" matches and "@a" does not.
constexpr const char* kNamePattern = "@{1}([-A-Za-z0-9_]{2,})";
// The first group consumes the character before the sign, so a whole match can start with a space,
// as in " #tag7". ICU's \w covers letters of other scripts, which lets "＃タグ7" match too.
constexpr const char* kTagPattern = "(^|[^a-zA-Z0-9_&/])[#＃](\\w+)";
// The position here is the benchmark argument, so a reordering must also change the argument
// ranges and their legend at the registrations.
constexpr const char* kPatterns[] = {kLinkPattern, kNamePattern, kTagPattern};
constexpr int kTweets = 10000;

// Deterministic tweet-like texts: words in several scripts, emoji, links, names and tags.
const std::vector<std::string>& tweets() {
  // Built on the first call only. The benchmarks call tweets() before their loops, which keeps
  // generation out of the timings.
  static const std::vector<std::string> texts = [] {
    const char* words[] = {"the", "new", "release", "is", "out", "today", "great", "thanks", "for", "sharing",
                           "café", "naïve", "Привет", "мир", "日本語", "テスト", "مرحبا", "שלום", "😀", "🎉",
                           "👍🏽", "e\u0301te\u0301", "really", "love", "this", "check", "it", "now", "via", "RT"};
    const char* links[] = {"http://example.com/a/b?c=1", "https://t.co/Ab12Cd", "www.example.org/page",
                           "http://en.wikipedia.org/wiki/Foo_(bar)", "https://例え.jp/パス"};
    // The constant seed repeats the same texts on every run, so timings of separate runs compare.
    std::mt19937 random(20110601);
    std::vector<std::string> out;
    out.reserve(kTweets);
    for (int i = 0; i < kTweets; ++i) {
      std::string text;
      // Gives 8 to 21 pieces per tweet.
      const int length = 8 + static_cast<int>(random() % 14);
      for (int w = 0; w < length; ++w) {
        if (!text.empty()) text += ' ';
        // Links, names and tags each take one draw in twelve and plain words the other nine. The
        // moduli 5 and 30 below are the lengths of links and words and must change with them.
        switch (random() % 12) {
          case 0: text += links[random() % 5]; break;
          case 1: text += "@user" + std::to_string(random() % 500); break;
          case 2: text += (random() % 4 ? "#tag" : "＃タグ") + std::to_string(random() % 50); break;
          default: text += words[random() % 30];
        }
      }
      out.push_back(std::move(text));
    }
    return out;
  }();
  return texts;
}

// The rate is tweets times 1e-9 per second of one iteration, and kInvert flips it into nanoseconds
// per tweet. With 10,000 tweets and 20 ms an iteration, 1e-5 / 0.02 = 0.0005, which inverts to
// 2,000 ns.
void setPerTweet(benchmark::State& state, int tweetsPerIteration) {
  state.SetItemsProcessed(state.iterations() * tweetsPerIteration);
  state.counters["ns_per_tweet"] = benchmark::Counter(
      static_cast<double>(tweetsPerIteration) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Layer(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  const auto& texts = tweets();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto matches = veltrin::rx::componentsMatchedByRegex(text, pattern);
      found += matches->size();
    }
  }
  benchmark::DoNotOptimize(found);
  setPerTweet(state, kTweets);
}

// The floor: a precompiled expression, the text converted once, every match converted back.
std::u16string toUnits(const std::string& text) {
  // One unit per UTF-8 byte is always enough: sequences of one to three bytes become one unit and
  // four bytes become two. "café" reserves 5 units and is cut to 4 below.
  std::u16string units(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length,
                       text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  units.resize(static_cast<std::size_t>(length));
  return units;
}

// Owns one ICU expression from construction to destruction, so compiling the pattern stays outside
// the timed loops.
struct DirectScanner {
  URegularExpression* regex = nullptr;

  explicit DirectScanner(const char* pattern) {
    std::u16string patternUnits = toUnits(pattern);
    UErrorCode status = U_ZERO_ERROR;
    regex = uregex_open(reinterpret_cast<const UChar*>(patternUnits.data()), static_cast<int32_t>(patternUnits.size()),
                        0, nullptr, &status);
  }
  ~DirectScanner() { uregex_close(regex); }

  std::vector<std::string> scan(const std::u16string& units) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU keeps a pointer to this text instead of copying it, so units must stay alive and
    // unchanged until the scan ends. Setting the text also restarts the search, which lets one
    // expression serve all tweets.
    uregex_setText(regex, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
    std::vector<std::string> matches;
    while (uregex_findNext(regex, &status)) {
      const int32_t start = uregex_start(regex, 0, &status);
      const int32_t end = uregex_end(regex, 0, &status);
      // A UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
      // units. "＃タグ5" is 4 units, so 12 bytes are reserved and 10 remain after the resize.
      std::string match((end - start) * 3, '\0');
      int32_t written = 0;
      u_strToUTF8WithSub(match.data(), static_cast<int32_t>(match.size()), &written,
                         reinterpret_cast<const UChar*>(units.data()) + start, end - start, 0xFFFD, nullptr, &status);
      match.resize(static_cast<std::size_t>(written));
      matches.push_back(std::move(match));
    }
    return matches;
  }
};

void BM_DirectICU(benchmark::State& state) {
  DirectScanner scanner(kPatterns[state.range(0)]);
  const auto& texts = tweets();
  std::size_t found = 0;
  for (auto _ : state) {
    // The conversion to UTF-16 is timed on purpose, because the layer is handed UTF-8 as well.
    for (const std::string& text : texts) found += scanner.scan(toUnits(text)).size();
  }
  benchmark::DoNotOptimize(found);
  setPerTweet(state, kTweets);
}

// All three scans of each tweet, as the tweet text layout does them.
void BM_LayerAllThree(benchmark::State& state) {
  const auto& texts = tweets();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      for (const char* pattern : kPatterns) found += veltrin::rx::componentsMatchedByRegex(text, pattern)->size();
    }
  }
  benchmark::DoNotOptimize(found);
  setPerTweet(state, kTweets);
}

void BM_DirectICUAllThree(benchmark::State& state) {
  DirectScanner link(kLinkPattern), name(kNamePattern), tag(kTagPattern);
  const auto& texts = tweets();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      // Converted once for the three scans, as the layer's subject buffer is.
      std::u16string units = toUnits(text);
      found += link.scan(units).size() + name.scan(units).size() + tag.scan(units).size();
    }
  }
  benchmark::DoNotOptimize(found);
  setPerTweet(state, kTweets);
}

}  // namespace

// Argument: 0 links, 1 @names, 2 #tags.
BENCHMARK(BM_Layer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectICU)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerAllThree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectICUAllThree)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
