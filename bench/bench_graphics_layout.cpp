// Laying out and measuring tweets: 10,000 texts of 140 UTF-16 units in mixed scripts, each laid out at
// the three row widths (601, 345 and 857 points) in a 1,000-point-high frame and measured line by line,
// with links, names and tags marked as the timelines mark them. The floor lays the same text out with a
// plain Pango layout on the same fonts and sums its line heights.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics/Framesetter.h"
#include "platform/graphics/TextEngine.h"

using namespace platform::graphics;
using platform::foundation::Range;

namespace {

// Both benchmarks run over one shared set of texts, built on first use from a fixed seed, so the
// engine and its floor measure identical input. The generator records marks beside each text; the
// first benchmark turns them into attributes, while the floor ignores them. Texts are made before
// the timed loops start, and the summed heights exist to keep the layout work from being optimised
// away.
struct Tweet {
  std::string text;
  // Ranges count UTF-16 units, not bytes of the UTF-8 text. The names point at string literals, so
  // they outlive any copy or move of the tweet.
  std::vector<std::pair<Range, const char*>> marks;
};

// Argument 0: mixed scripts; 1: Latin only.
std::vector<Tweet> makeTweets(bool latinOnly) {
  {
    const std::vector<std::string> mixed = {
        "morning", "coffee", "river", "walk", "the", "and", "tonight", "weather", "Привет", "город",
        "καλημέρα", "θάλασσα", "שלום", "עולם", "مرحبا", "صديق", "東京", "天気", "ありがとう", "좋아요",
        "café", "naïve", "\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89", "e\xCC\x81t\xC3\xA9"};
    const std::vector<std::string> latin = {"morning", "coffee", "river", "walk", "the", "and", "tonight",
                                            "weather", "friends", "across", "town", "café", "naïve"};
    const std::vector<std::string>& words = latinOnly ? latin : mixed;
    std::mt19937 random(7);
    std::vector<Tweet> out;
    // Counts UTF-16 units from UTF-8 bytes: continuation bytes add nothing, a lead byte adds one,
    // and a lead of 0xF0 or more adds two for its surrogate pair. The four bytes of an emoji thus
    // give 2.
    auto units = [](const std::string& s) {
      std::size_t n = 0;
      for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? ((c >= 0xF0) ? 2 : 1) : 0;
      return n;
    };
    for (int i = 0; i < 10000; ++i) {
      Tweet t;
      std::size_t length = 0;
      while (length < 140) {
        std::string word;
        const char* mark = nullptr;
        switch (random() % 12) {
          case 0: word = "http://example.com/p/" + std::to_string(random() % 10000); mark = "isLink"; break;
          case 1: word = "@user" + std::to_string(random() % 1000); mark = "isUsername"; break;
          case 2: word = "#tag" + std::to_string(random() % 100); mark = "isHashtag"; break;
          default: word = words[random() % words.size()];
        }
        std::string piece = (t.text.empty() ? "" : " ") + word;
        std::size_t n = units(piece);
        // A piece that would overflow is replaced by filler, so every text ends at exactly 140
        // units. At length 135, " weather" (8 units) becomes "xxxxx". The filler is ASCII, so its
        // byte count is its unit count, and it loses its mark because it is no longer a link, name
        // or tag.
        if (length + n > 140) {
          piece = std::string(140 - length, 'x');
          n = piece.size();
          mark = nullptr;
        }
        // The mark skips the leading space: at length 7, " #tag5" has 6 units and gives {8, 5}.
        // This must run before the text grows, since an empty text is what tells that no space was
        // added.
        if (mark) t.marks.push_back({Range{length + (t.text.empty() ? 0 : 1), n - (t.text.empty() ? 0 : 1)}, mark});
        t.text += piece;
        length += n;
      }
      out.push_back(std::move(t));
    }
    return out;
  }
}

const std::vector<Tweet>& tweets(benchmark::State& state) {
  static const std::vector<Tweet> mixed = makeTweets(false), latin = makeTweets(true);
  return state.range(0) == 1 ? latin : mixed;
}

const double kWidths[] = {601, 345, 857};

void BM_TweetLayout(benchmark::State& state) {
  const auto& all = tweets(state);
  Font font("Helvetica", 17);
  Color linkColour(0.43530, 0.50196, 0.65882), text = Color::fromWhite(0.2);
  double total = 0;
  for (auto _ : state) {
    for (const Tweet& t : all) {
      TextAttributes base;
      base.font = font;
      base.foregroundColor = text;
      AttributedString s(t.text, base);
      for (const auto& [range, name] : t.marks) {
        s.setAttribute(range, name, "x");
        s.setForegroundColor(range, linkColour);
      }
      // One framesetter serves all three widths, so the attributed string is built once per tweet,
      // inside the timed part.
      Framesetter setter(std::move(s));
      for (double width : kWidths) {
        auto frame = setter.createFrame({0, 0}, Rect(0, 0, width, 1000));
        for (const TextLine& line : frame->lines()) total += line.ascent() + line.descent() + line.leading() + 4;
      }
    }
  }
  benchmark::DoNotOptimize(total);
  // The factor 3 is the number of entries in kWidths and must change with it; here and in the
  // floor, one item is one tweet at one width.
  state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()) * 3);
}

void BM_TweetLayoutFloorPlainPango(benchmark::State& state) {
  const auto& all = tweets(state);
  TextEngine& engine = TextEngine::shared();
  PangoFontDescription* d = engine.describe(Font("Helvetica", 17));
  double total = 0;
  for (auto _ : state) {
    // The engine's context is shared, so its lock is held for the whole pass and released when the
    // iteration ends.
    auto lock = engine.lock();
    for (const Tweet& t : all) {
      for (double width : kWidths) {
        PangoLayout* layout = pango_layout_new(engine.context());
        pango_layout_set_font_description(layout, d);
        pango_layout_set_text(layout, t.text.data(), int(t.text.size()));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // Pango takes widths in its own units, 1024 to the point: 601 becomes 615424.
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
          PangoRectangle logical;
          pango_layout_iter_get_line_extents(iter, nullptr, &logical);
          total += double(logical.height) / PANGO_SCALE + 4;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        g_object_unref(layout);
      }
    }
  }
  // Each layout keeps its own copy of the description, so this one is freed once, after the last
  // pass.
  pango_font_description_free(d);
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()) * 3);
}

}  // namespace

BENCHMARK(BM_TweetLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TweetLayoutFloorPlainPango)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
