#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Framesetter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/StringLayout.h"
#include "platform/graphics/TextEngine.h"
#include "platform/foundation/Text.h"

using namespace platform::graphics;

namespace {
const std::string kTweet =
    "Reading the morning paper at the cafe on the corner, where the coffee is strong and the croissants "
    "are warm; later a walk along the river with friends.";
}

TEST(Fonts, PlatformNamesResolveToTheBundledFaces) {
  struct Case {
    const char* name;
    bool bold;
  } cases[] = {{"Helvetica", false},     {"Helvetica-Bold", true}, {"HelveticaNeue", false},
               {"HelveticaNeue-Bold", true}, {Font::kSystemFontName, false}, {Font::kBoldSystemFontName, true},
               {"NoSuchFace", false}};
  for (const Case& c : cases) {
    Font font(c.name, 17);
    EXPECT_EQ(font.resolvedFamily(), "Liberation Sans") << c.name;
    EXPECT_EQ(font.resolvesToBold(), c.bold) << c.name;
  }
  // The face's own metrics (2048 units per em), scaled linearly: the same on every machine.
  Font helvetica("Helvetica", 17);
  EXPECT_NEAR(helvetica.ascender(), 17.0 * 1854 / 2048, 1e-3);
  EXPECT_NEAR(helvetica.descender(), -17.0 * 434 / 2048, 1e-3);
  EXPECT_NEAR(helvetica.leading(), 17.0 * 67 / 2048, 1e-3);
  EXPECT_NEAR(helvetica.lineHeight(), helvetica.ascender() - helvetica.descender() + helvetica.leading(), 1e-9);
  EXPECT_NEAR(Font("Helvetica", 34).lineHeight(), 2 * helvetica.lineHeight(), 1e-6);
}

TEST(StringDrawing, MoreTextNeverMeasuresSmaller) {
  Font font = Font::systemFont(18);
  Size previousBox, previousLine;
  for (std::size_t n = 0; n <= kTweet.size(); n += 3) {
    std::string text = kTweet.substr(0, n);
    Size box = StringDrawing::sizeWithFont(text, font, Size{440, 1000});
    Size line = StringDrawing::sizeWithFont(text, font);
    EXPECT_GE(box.height, previousBox.height) << n;
    EXPECT_GE(line.width, previousLine.width) << n;
    EXPECT_LE(box.width, 440);
    EXPECT_EQ(std::fmod(box.height, 1.0), 0) << "whole points";
    previousBox = box;
    previousLine = line;
  }
}

TEST(StringDrawing, WrapsAtWordsAndKeepsWholeLines) {
  Font font("Helvetica", 15);
  const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
  std::string text;
  double widest = 0;
  for (const char* w : words) {
    text += (text.empty() ? "" : " ") + std::string(w);
    widest = std::max(widest, StringDrawing::sizeWithFont(w, font).width);
  }
  double lineHeight = font.lineHeight();
  // Wide enough for any one word, too narrow for two: one line per word.
  Size oneWordPerLine = StringDrawing::sizeWithFont(text, font, Size{widest + 2, 1000});
  EXPECT_EQ(oneWordPerLine.height, std::ceil(5 * lineHeight));
  EXPECT_LE(oneWordPerLine.width, widest + 2);
  // A box two and a half lines high keeps two.
  EXPECT_EQ(StringDrawing::sizeWithFont(text, font, Size{widest + 2, 2.5 * lineHeight}).height, std::ceil(2 * lineHeight));
  // A word longer than the width breaks between characters.
  Size longWord = StringDrawing::sizeWithFont("abcdefghijklmnopqrstuvwxyz", font, Size{40, 1000});
  EXPECT_GT(longWord.height, 3 * lineHeight);
  EXPECT_LE(longWord.width, 40);
  // Line breaks start lines.
  EXPECT_EQ(StringDrawing::sizeWithFont("a\nb\n\nc", font, Size{300, 1000}).height, std::ceil(4 * lineHeight));
  EXPECT_EQ(StringDrawing::sizeWithFont("", font, Size{300, 1000}), (Size{0, 0}));
}

TEST(StringDrawing, SingleLineModesStayWithinTheWidth) {
  Font font = Font::boldSystemFont(19);
  double natural = StringDrawing::sizeWithFont(kTweet, font).width;
  ASSERT_GT(natural, 300);
  for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharacterWrap, LineBreakMode::Clip,
                             LineBreakMode::HeadTruncation, LineBreakMode::TailTruncation, LineBreakMode::MiddleTruncation}) {
    Size size = StringDrawing::sizeWithFont(kTweet, font, 120, mode);
    EXPECT_LE(size.width, 120) << int(mode);
    EXPECT_GT(size.width, 60) << int(mode);
    EXPECT_EQ(size.height, std::ceil(font.lineHeight())) << int(mode);
  }
  // Truncating the last line of a box keeps it within the width.
  Size box = StringDrawing::sizeWithFont(kTweet, font, Size{150, 2 * font.lineHeight()}, LineBreakMode::TailTruncation);
  EXPECT_LE(box.width, 150);
  EXPECT_EQ(box.height, std::ceil(2 * font.lineHeight()));
}

TEST(StringDrawing, ShrinksToTheMinimumFontSize) {
  Font age("HelveticaNeue-Bold", 15);
  double actual = 0;
  Size fits = StringDrawing::sizeWithFont("5 m ", age, 12, &actual, 56, LineBreakMode::TailTruncation);
  EXPECT_EQ(actual, 15);
  EXPECT_LE(fits.width, 56);

  double natural = StringDrawing::sizeWithFont("3 weeks", age).width;
  ASSERT_GT(natural, 56);
  Size shrunk = StringDrawing::sizeWithFont("3 weeks", age, 12, &actual, 56, LineBreakMode::TailTruncation);
  EXPECT_LT(actual, 15);
  EXPECT_GE(actual, 12);
  EXPECT_LE(shrunk.width, 56);

  Size floor = StringDrawing::sizeWithFont(kTweet, age, 12, &actual, 56, LineBreakMode::TailTruncation);
  EXPECT_EQ(actual, 12);  // no smaller than asked; the rest is truncated
  EXPECT_LE(floor.width, 56);
}

TEST(StringDrawing, DrawingRecordsAndRendersTheText) {
  GraphicsContext context(Size{200, 60});
  context.setFillColor(Color::red());
  Font font("Helvetica", 15);
  Size drawn = StringDrawing::drawInRect(context, "one two three four five six seven eight nine ten", Rect(10, 5, 100, 40), font);
  ASSERT_EQ(context.commands().back().kind, DrawCommand::Kind::DrawText);
  const DrawCommand& text = context.commands().back();
  EXPECT_EQ(text.rect, Rect(10, 5, 100, 40));
  EXPECT_EQ(text.color, Color::red());
  EXPECT_FALSE(text.singleLine);
  EXPECT_EQ(drawn.height, std::ceil(2 * font.lineHeight()));  // two whole lines fit in 40
  Image image = context.makeImage();
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      Image::RGBA p = image.pixel(x, y);
      if (p.a == 0) continue;
      EXPECT_EQ(p.r, 255);
      EXPECT_EQ(p.g, 0);
      bool inRect = x >= 10 && x < 110 && y >= 5 && y < 45;
      (inRect ? inside : outside)++;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  // Shrunk text keeps its baseline where the asked-for font would have put it.
  GraphicsContext cell(Size{100, 40});
  double actual = 0;
  Font ageFont("HelveticaNeue-Bold", 15);
  StringDrawing::drawAtPoint(cell, "3 weeks", Point{0, 10}, 56, ageFont, 12, &actual, LineBreakMode::TailTruncation,
                             BaselineAdjustment::AlignBaselines);
  const DrawCommand& age = cell.commands().back();
  EXPECT_EQ(age.font.pointSize(), actual);
  EXPECT_EQ(age.value, 15);
  EXPECT_NEAR(age.rect.origin.y + age.font.ascender(), 10 + ageFont.ascender(), 1e-9);
}

TEST(StringDrawing, HostileTextMeasuresWithoutHarm) {
  Font font("Helvetica", 14);
  std::string broken = "abc\xFF\xFE def \xC3 \xE2\x82 ghi";
  broken += std::string(1, '\0') + "after nul";
  Size size = StringDrawing::sizeWithFont(broken, font, Size{100, 1000});
  EXPECT_GT(size.height, 0);
  EXPECT_GT(StringDrawing::sizeWithFont(std::string(5000, 'W'), font, Size{300, 1000}).height, 0);
  EXPECT_EQ(StringDrawing::sizeWithFont("text", Font("Helvetica", 0), Size{100, 100}), (Size{0, 0}));
}

// Isolated stretches move what they hold where the text has something that reads right to left; those
// that do not fit the text (reversed, past its end, overlapping the one before, parting a character, or
// given for a text that had to be mended) are left out, and the text draws as it does plainly.
TEST(StringDrawing, IsolatedStretchesThatDoNotFitTheTextAreLeftOut) {
  const Font font("Helvetica", 16);
  auto render = [&](const std::string& text, const IsolatedStretches& isolated) {
    GraphicsContext context(Size{300, 30});
    context.setFillColor(Color::black());
    StringDrawing::drawInRect(context, text, Rect(0, 0, 300, 30), font, LineBreakMode::WordWrap,
                              TextAlignment::Left, isolated);
    return context.makeImage();
  };
  auto same = [](const Image& a, const Image& b) {
    for (int y = 0; y < a.pixelHeight(); ++y)
      for (int x = 0; x < a.pixelWidth(); ++x)
        if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight();
  };
  const std::string text = "\u0645\u0631\u062D\u0628\u0627 @farah \u0645\u0635\u0631";  // Arabic, a mention, Arabic
  const std::size_t at = text.find('@'), end = at + std::string("@farah").size();
  const Image plain = render(text, {});
  EXPECT_FALSE(same(render(text, {{at, end}}), plain)) << "a mention in Arabic reads as typed once isolated";
  const struct {
    const char* what;
    IsolatedStretches isolated;
  } misfits[] = {
      {"reversed", {{end, at}}},
      {"past the end", {{at, text.size() + 1}}},
      {"parting a character", {{1, at}}},
      {"overlapping the one before", {{0, 2}, {1, end}}},
  };
  for (const auto& misfit : misfits) {
    SCOPED_TRACE(misfit.what);
    IsolatedStretches kept;  // what fits of it
    if (std::string(misfit.what) == "overlapping the one before") kept = {{0, 2}};
    EXPECT_TRUE(same(render(text, misfit.isolated), render(text, kept)));
  }
  const std::string broken = "\xFF" + text;  // mended before it is laid out: the stretch no longer says where
  EXPECT_TRUE(same(render(broken, {{at + 1, end + 1}}), render(broken, {})));
}

// A word broken across lines shows only its own characters: no hyphen is added at the break, whether the
// text is set plainly (labels, text views, fields) or framed (the status text). Each case is drawn wrapped
// and drawn again with its lines broken by hand: each line's ink must end where the hand-broken line's
// does (an added hyphen reaches further right).
TEST(StringDrawing, AWordBrokenAcrossLinesShowsNoAddedHyphen) {
  struct Case {
    const char* what;
    Font font;
    std::string text;
    std::vector<std::string> lines;  // what each line shows
    double width;                    // of the box; ≤ 0: just wide enough for the text given below
    std::string fits = {};
  };
  const Case cases[] = {
      {"a list form's label", Font("HelveticaNeue-Bold", 13), "description", {"descriptio", "n"}, 70},
      {"a composer's long word", Font("Helvetica", 17), "abcdefgh", {"abcd", "efgh"}, 0, "abcd"},
      {"a long word after a short one", Font("Helvetica", 15), "go abcdefghijkl", {"go", "abcdefgh", "ijkl"}, 0,
       "abcdefgh"},
      {"a text with its own hyphen", Font("Helvetica", 15), "well-known", {"well-", "known"}, 0, "known"},
  };
  constexpr int kWidth = 200, kHeight = 120;
  const Rect box(4, 4, 0, 110);
  auto render = [](auto draw) {
    GraphicsContext context(Size{kWidth, kHeight});
    context.setFillColor(Color::black());
    draw(context);
    return context.makeImage();
  };
  // The rightmost inked column of each line's band; −1 where a band has no ink.
  auto lineEnds = [&](const Image& image, const Case& c) {
    std::vector<int> ends;
    for (std::size_t line = 0; line < c.lines.size(); ++line) {
      int end = -1;
      const int top = int(box.minY() + double(line) * c.font.lineHeight());
      const int bottom = std::min(kHeight, int(box.minY() + double(line + 1) * c.font.lineHeight()));
      for (int y = top; y < bottom; ++y)
        for (int x = kWidth - 1; x > end; --x)
          if (image.pixel(x, y).a > 96) end = x;
      ends.push_back(end);
    }
    return ends;
  };
  auto expectSameEnds = [&](const Image& wrapped, const Image& byHand, const Case& c, const char* how) {
    std::vector<int> shown = lineEnds(wrapped, c), expected = lineEnds(byHand, c);
    for (std::size_t line = 0; line < c.lines.size(); ++line) {
      ASSERT_GE(expected[line], 0) << how << ": nothing drawn on line " << line;
      EXPECT_NEAR(shown[line], expected[line], 1) << how << ": line " << line << " shows more than \"" << c.lines[line] << "\"";
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string byHand;
    for (const std::string& line : c.lines) byHand += (byHand.empty() ? "" : "\n") + line;
    const double width = c.width > 0 ? c.width : StringDrawing::sizeWithFont(c.fits, c.font).width + 0.5;
    const Rect frame(box.minX(), box.minY(), width, box.height());
    ASSERT_EQ(StringDrawing::sizeWithFont(c.text, c.font, frame.size).height,
              std::ceil(double(c.lines.size()) * c.font.lineHeight()))
        << "the text does not wrap into the case's lines";
    expectSameEnds(render([&](GraphicsContext& g) { StringDrawing::drawInRect(g, c.text, frame, c.font); }),
                   render([&](GraphicsContext& g) { StringDrawing::drawInRect(g, byHand, frame, c.font); }), c,
                   "set plainly");

    auto framed = [&](const std::string& text) {
      TextAttributes attributes;
      attributes.font = c.font;
      attributes.foregroundColor = Color::black();
      auto layout = Framesetter(AttributedString(text, attributes)).createFrame({0, 0}, frame);
      EXPECT_EQ(layout->lines().size(), c.lines.size());
      // Frames are set bottom up, for a flipped context.
      return render([&](GraphicsContext& g) {
        g.translateCTM(0, frame.maxY() + frame.minY());
        g.scaleCTM(1, -1);
        g.drawTextLayout(layout);
      });
    };
    expectSameEnds(framed(c.text), framed(byHand), c, "framed");
  }
}

// The caret places of a drawn text and the points of its lines agree both ways: the place found under a
// caret's middle has its caret there (two places may share one where the direction changes), carets stay
// inside the box on the line that holds them, and the whole text selected covers each line's letters.
// Isolated stretches move the places as they move the letters.
TEST(StringLayout, CaretPlacesAndPointsAgree) {
  struct Case {
    const char* name;
    std::string text;
    TextAlignment alignment;
    IsolatedStretches isolated;
    bool endsLeft;  // the caret after the last letter stands left of the one before the first
  };
  const std::vector<Case> cases = {
      {"left to right", kTweet, TextAlignment::Left, {}, false},
      {"centred", "short centred words", TextAlignment::Center, {}, false},
      {"right to left", "مرحبا بكم في البيت، هذا نص طويل بما يكفي ليلتف على عدة أسطر في هذا الصندوق الضيق",
       TextAlignment::Left, {}, true},
      {"mixed with a tag", "سافرنا إلى القاهرة #travel مع الأصدقاء", TextAlignment::Left, {{35, 42}}, true},
      {"paragraphs", "first paragraph\nالفقرة الثانية\n\nlast", TextAlignment::Left, {}, false},
  };
  const Font font = Font::systemFont(18);
  const double width = 260;
  const Point topLeft{8, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringLayout layout(c.text, font, width, LineBreakMode::WordWrap, 0, false, c.isolated);
    ASSERT_GT(layout.lineCount(), 0u);
    const double bottom = topLeft.y + double(layout.lineCount()) * layout.lineHeight();
    for (std::size_t i = 0; i <= c.text.size(); ++i) {
      if (i < c.text.size() && (static_cast<unsigned char>(c.text[i]) & 0xC0) == 0x80) continue;
      SCOPED_TRACE(i);
      const Rect caret = layout.caretRect(i, topLeft, c.alignment, width);
      EXPECT_GE(caret.minX(), topLeft.x - 0.5);
      EXPECT_LE(caret.minX(), topLeft.x + width + 0.5);
      EXPECT_GE(caret.minY(), topLeft.y);
      EXPECT_LE(caret.maxY(), bottom + 0.01);
      EXPECT_NEAR(caret.height(), layout.lineHeight(), 1e-9);
      const std::size_t found = layout.indexAtPoint({caret.minX(), caret.midY()}, topLeft, c.alignment, width);
      const Rect back = layout.caretRect(found, topLeft, c.alignment, width);
      EXPECT_NEAR(back.minX(), caret.minX(), 0.5) << "found " << found;
      EXPECT_NEAR(back.minY(), caret.minY(), 0.01) << "found " << found;
    }
    const Rect first = layout.caretRect(0, topLeft, c.alignment, width);
    const Rect last = layout.caretRect(c.text.size(), topLeft, c.alignment, width);
    if (layout.lineCount() == 1) {
      EXPECT_EQ(last.minX() < first.minX(), c.endsLeft);
    }
    // A point beyond the text's ends finds its ends.
    EXPECT_EQ(layout.indexAtPoint({first.minX(), topLeft.y - 30}, topLeft, c.alignment, width), 0u);
    EXPECT_EQ(layout.indexAtPoint({last.minX(), bottom + 30}, topLeft, c.alignment, width), c.text.size());
    const std::vector<Rect> all = layout.selectionRects(0, c.text.size(), topLeft, c.alignment, width);
    double covered = 0;
    for (const Rect& r : all) covered += r.width();
    EXPECT_GE(covered, layout.naturalWidth() - 0.5);
    EXPECT_LE(covered, double(layout.lineCount()) * width + 1);
    EXPECT_TRUE(layout.selectionRects(3, 3, topLeft, c.alignment, width).empty());
  }
}

// The caret after a character a person sees as one (a family joined by ZWJ, set as three faces where the
// font has no glyph for the whole; a flag; a letter with its accent) stands past all of its glyphs: last in
// the text, before a letter that follows it, and on the left of it where the paragraph reads right to left.
// Selected alone, it is covered whole.
TEST(StringLayout, TheCaretAfterAWholeCharacterStandsPastAllItsGlyphs) {
  const struct {
    const char* name;
    std::string shown;
    bool neutral;  // takes the direction of the paragraph around it
  } characters[] = {
      {"a family joined by ZWJ", "\U0001F468\u200D\U0001F469\u200D\U0001F467", true},
      {"a flag", "\U0001F1EB\U0001F1F7", false},
      {"a letter with a combining accent", "e\u0301", false},
  };
  const Font font = Font::systemFont(18);
  const Point topLeft{8, 8};
  const double width = 500;
  auto measured = [&](const std::string& text) { return StringLayout(text, font, 0, LineBreakMode::WordWrap, 1, true).naturalWidth(); };
  for (const auto& character : characters) {
    SCOPED_TRACE(character.name);
    for (const std::string after : {"", "cd"}) {
      SCOPED_TRACE(after.empty() ? "last" : "before \"cd\"");
      const std::string before = "ab ", text = before + character.shown + after;
      StringLayout layout(text, font, width, LineBreakMode::WordWrap, 0, false);
      const std::size_t end = before.size() + character.shown.size();
      EXPECT_NEAR(layout.caretRect(end, topLeft, TextAlignment::Left, width).minX(),
                  topLeft.x + measured(before + character.shown), 0.5);
      double covered = 0;
      for (const Rect& r : layout.selectionRects(before.size(), end, topLeft, TextAlignment::Left, width)) covered += r.width();
      EXPECT_NEAR(covered, measured(before + character.shown) - measured(before), 0.5);
    }
    // Last in a paragraph that reads right to left, set from the left: its caret at the line's left end.
    if (!character.neutral) continue;
    const std::string rightToLeft = "\u05E9\u05DC\u05D5\u05DD " + character.shown;
    StringLayout layout(rightToLeft, font, width, LineBreakMode::WordWrap, 0, false);
    EXPECT_NEAR(layout.caretRect(rightToLeft.size(), topLeft, TextAlignment::Left, width).minX(), topLeft.x, 0.5);
  }
}

namespace {

// A selection found the slow, plain way: each character's two edges asked of the line on their own (its
// leading edge of Pango, its trailing edge past every glyph of the clusters it holds), the stretches
// between them joined where they touch. `width` 0 sets one line.
std::vector<Rect> selectedCharacterByCharacter(const std::string& text, const Font& font, double width,
                                               std::size_t from, std::size_t to) {
  TextEngine& engine = TextEngine::shared();
  auto lock = engine.lock();
  PangoLayout* layout = engine.newLayout();
  PangoFontDescription* description = engine.describe(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  engine.placeMarks(layout, text, font, [](std::size_t at) { return at; });
  if (width > 0) {
    pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  const TextEngine::Metrics metrics = engine.metrics(font);
  const double lineHeight = metrics.ascent + metrics.descent + metrics.leading;
  std::vector<Rect> rects;
  const int lines = width > 0 ? pango_layout_get_line_count(layout) : 1;
  for (int i = 0; i < lines; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    const std::size_t lineStart = std::size_t(line->start_index), lineEnd = lineStart + std::size_t(line->length);
    std::vector<std::size_t> starts = platform::foundation::text::characterStarts(text.substr(lineStart, line->length));
    for (std::size_t& at : starts) at += lineStart;
    // The line's glyphs from left to right: the byte their cluster starts at, their edges, their direction.
    struct Glyph {
      std::size_t at;
      int left, right;
      bool rightToLeft;
    };
    std::vector<Glyph> glyphs;
    for (GSList* runs = line->runs; runs; runs = runs->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(runs->data);
      for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
        const int left = glyphs.empty() ? 0 : glyphs.back().right;
        glyphs.push_back({std::size_t(run->item->offset + run->glyphs->log_clusters[g]), left,
                          left + run->glyphs->glyphs[g].geometry.width, run->item->analysis.level % 2 == 1});
      }
    }
    std::vector<std::pair<double, double>> spans;
    for (std::size_t c = 0; c < starts.size(); ++c) {
      const std::size_t begin = starts[c], end = c + 1 < starts.size() ? starts[c + 1] : lineEnd;
      if (begin < std::max(from, lineStart) || begin >= std::min(to, lineEnd)) continue;
      int lead = 0, trail = 0;
      pango_layout_line_index_to_x(line, int(begin), FALSE, &lead);
      bool found = false;
      for (const Glyph& glyph : glyphs) {
        if (glyph.at < begin || glyph.at >= end) continue;
        const int side = glyph.rightToLeft ? glyph.left : glyph.right;
        if (!found || (glyph.rightToLeft ? side < trail : side > trail)) trail = side;
        found = true;
      }
      if (!found) pango_layout_line_index_to_x(line, int(begin), TRUE, &trail);
      const double a = double(lead) / PANGO_SCALE, b = double(trail) / PANGO_SCALE;
      if (a != b) spans.push_back({std::min(a, b), std::max(a, b)});
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t s = 0; s < spans.size();) {
      double x0 = spans[s].first, x1 = spans[s].second;
      for (++s; s < spans.size() && spans[s].first <= x1 + 0.5; ++s) x1 = std::max(x1, spans[s].second);
      rects.push_back(Rect(x0, double(i) * lineHeight, x1 - x0, lineHeight));
    }
  }
  g_object_unref(layout);
  return rects;
}

}  // namespace

// A selection covers on screen exactly what each of its characters covers, whatever the text mixes:
// directions, ligatures of two letters, characters of several code points set as one cluster or as several
// (a family joined by ZWJ, each face alone), marks on letters, digits in right-to-left text. Every stretch
// between two character boundaries of each text, on one line and wrapped, is compared with the same
// selection found character by character.
TEST(StringLayout, ASelectionCoversWhatItsCharactersCoverOneByOne) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"Latin with ligatures", "fine office flow, fifty affluent waffles"},
      {"Hebrew in Latin", "Dana \u05D3\u05E0\u05D4 42 said \u05E9\u05DC\u05D5\u05DD to all"},
      {"Arabic with lam-alef and digits", "\u0644\u0627 \u0645\u0631\u062D\u0628\u0627 123 \u0627\u0644\u0633\u0644\u0627\u0645 abc"},
      {"Arabic paragraph with Latin and marks", "\u0633\u0627\u0641\u0631\u0646\u0627 cafe\u0301 na\u00EFve \u0627\u0644\u0649 #travel \u0645\u0639"},
      {"joined family, flag and accents", "ab \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7 e\u0301\u0302 \u05D0\u05B8 cd"},
  };
  const Font font = Font::systemFont(18);
  for (const auto& c : cases) {
    const std::vector<std::size_t> boundaries = [&] {
      std::vector<std::size_t> starts = platform::foundation::text::characterStarts(c.text);
      starts.push_back(c.text.size());
      return starts;
    }();
    for (double width : {0.0, 150.0}) {
      SCOPED_TRACE(std::string(c.name) + (width > 0 ? ", wrapped" : ", one line"));
      StringLayout layout(c.text, font, width, LineBreakMode::WordWrap, 0, width == 0);
      for (std::size_t f = 0; f < boundaries.size(); ++f) {
        for (std::size_t t = f + 1; t < boundaries.size(); ++t) {
          const std::size_t from = boundaries[f], to = boundaries[t];
          const std::vector<Rect> expected = selectedCharacterByCharacter(c.text, font, width, from, to);
          const std::vector<Rect> found = layout.selectionRects(from, to, {0, 0}, TextAlignment::Left, width);
          ASSERT_EQ(found.size(), expected.size()) << "bytes " << from << " to " << to;
          for (std::size_t r = 0; r < found.size(); ++r) {
            EXPECT_DOUBLE_EQ(found[r].minX(), expected[r].minX()) << "bytes " << from << " to " << to;
            EXPECT_DOUBLE_EQ(found[r].maxX(), expected[r].maxX()) << "bytes " << from << " to " << to;
            EXPECT_DOUBLE_EQ(found[r].minY(), expected[r].minY()) << "bytes " << from << " to " << to;
          }
        }
      }
    }
  }
}
