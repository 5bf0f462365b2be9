#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <pango/pango.h>

#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Framesetter.h"
#include "platform/graphics/GraphicsContext.h"
#include "support/BidiReference.h"

using namespace platform::graphics;
using platform::foundation::Range;

namespace {

AttributedString tweet(const std::string& text, double size = 17) {
  TextAttributes base;
  base.font = Font("Helvetica", size);
  base.foregroundColor = Color::fromWhite(0.2);
  return AttributedString(text, base);
}

// The text height the timelines use: every line's ascent + descent + leading, plus 4.
double textHeight(const TextLayout& frame) {
  double total = 0;
  for (const TextLine& line : frame.lines()) total += line.ascent() + line.descent() + line.leading() + 4;
  return total;
}

}  // namespace

TEST(AttributedString, LaterAttributesReplaceEarlierOnes) {
  AttributedString s = tweet("@alice see http://x.y/@bob now");
  s.setAttribute({11, 14}, "isLink", "http://x.y/@bob");
  s.setForegroundColor({11, 14}, Color::blue());
  s.setAttribute({21, 4}, "isUsername", "@bob");
  s.setForegroundColor({21, 4}, Color::red());
  Range effective;
  const TextAttributes& inName = s.attributesAt(22, &effective);
  EXPECT_EQ(effective, (Range{21, 4}));
  EXPECT_EQ(*inName.value("isLink"), "http://x.y/@bob");  // both markers, the later colour
  EXPECT_EQ(*inName.value("isUsername"), "@bob");
  EXPECT_EQ(inName.foregroundColor, Color::red());
  const TextAttributes& inLink = s.attributesAt(12, &effective);
  EXPECT_EQ(effective, (Range{11, 10}));
  EXPECT_EQ(inLink.foregroundColor, Color::blue());
  EXPECT_EQ(inLink.value("isUsername"), nullptr);
  EXPECT_EQ(s.attributesAt(0, &effective).font, Font("Helvetica", 17));
  EXPECT_EQ(effective, (Range{0, 11}));
  // Ranges past the end are clamped; equal neighbours merge.
  s.setAttribute({28, 100}, "tail", "x");
  EXPECT_EQ(s.attributesAt(29, &effective).value("tail")->size(), 1u);
  EXPECT_EQ(effective, (Range{28, 2}));
  s.removeAttribute({0, 100}, "tail");
  EXPECT_EQ(s.runs().back().range.end(), s.length());
  EXPECT_EQ(s.attributesAt(30).value("tail"), nullptr);
}

TEST(AttributedString, CountsUtf16AcrossEmojiAndCombiningMarks) {
  // "a", U+1F600 (two units), "e" + U+0301, "#tag"
  AttributedString s = tweet("a\xF0\x9F\x98\x80" "e\xCC\x81 #tag");
  EXPECT_EQ(s.length(), 10u);
  EXPECT_EQ(s.byteOffset(1), 1u);
  EXPECT_EQ(s.byteOffset(2), 1u);  // inside the pair: the emoji's start
  EXPECT_EQ(s.byteOffset(3), 5u);
  EXPECT_EQ(s.utf16Offset(6), 4u);  // the combining mark
  EXPECT_EQ(s.utf16Offset(7), 4u);
  AttributedString broken("x\xFFy");
  EXPECT_EQ(broken.string(), "x\xEF\xBF\xBDy");
  EXPECT_EQ(broken.length(), 3u);
}

// Letters the main font lacks come from the fallback fonts, never as empty boxes; a combining accent
// stays with its letter.
TEST(TextLayout, EveryScriptOfATweetHasGlyphs) {
  const std::string texts[] = {"\xE6\x9D\xB1\xE4\xBA\xAC #\xE6\x9D\xB1\xE4\xBA\xAC",             // Tokyo
                               "\xEC\x98\xA4\xEB\x8A\x98\xEB\x8F\x84 \xED\x99\x94\xEC\x9D\xB4\xED\x8C\x85",  // Korean
                               "\xE3\x81\x8B\xE3\x81\xAA \xE3\x82\xAB\xE3\x83\x8A",          // kana
                               "\xE2\x9D\xA4 \xF0\x9F\x8E\x89 \xF0\x9F\x8D\x9C \xF0\x9F\x93\xB7",  // symbols
                               "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 caf" "e\xCC\x81 na\xC3\xAFve",
                               "مرحبا بالعالم",        // Arabic
                               "שָׁלוֹם עולם",           // Hebrew, with points
                               "नमस्ते दुनिया",          // Devanagari
                               "হ্যালো ਸਤ ਸ੍ਰੀ ਅਕਾਲ નમસ્તે",  // Bengali, Gurmukhi, Gujarati
                               "ନମସ୍କାର வணக்கம் నమస్కారం",  // Oriya, Tamil, Telugu
                               "ನಮಸ್ಕಾರ നമസ്കാരം ආයුබෝවන්",  // Kannada, Malayalam, Sinhala
                               "สวัสดีครับ",             // Thai
                               "Hi مرحبا, שלום and नमस्ते #東京 🎉"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Framesetter setter(tweet(text));
    auto frame = setter.createFrame({0, 0}, Rect(0, 0, 600, 1000));
    ASSERT_EQ(frame->lines().size(), 1u);
    std::size_t glyphs = 0;
    for (const TextRun& run : frame->lines()[0].runs()) {
      PangoGlyphString view = run.glyphView();
      for (int g = 0; g < view.num_glyphs; ++g) {
        EXPECT_EQ(view.glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG, 0u) << "no glyph at " << run.stringRange().location;
        ++glyphs;
      }
    }
    EXPECT_GT(glyphs, 0u);
  }
  // "cafe" with a combining accent is one run of one font, composed into its accented letter.
  Framesetter accented(tweet("caf" "e\xCC\x81"));
  auto frame = accented.createFrame({0, 0}, Rect(0, 0, 600, 1000));
  ASSERT_EQ(frame->lines()[0].runs().size(), 1u);
  EXPECT_EQ(frame->lines()[0].runs()[0].glyphCount(), 4u);
}

// A status mixing scripts lays each run out in its own direction: Latin and Devanagari left to right, the
// Arabic and the Hebrew right to left (their glyphs stand in reverse order of their characters, and the
// first word of a phrase right of the second), while the phrases keep their order in the line.
TEST(TextLayout, MixedDirectionTextRunsEachWayAndKeepsItsPlace) {
  struct Case {
    const char* what;
    std::string firstWord, secondWord;  // of a phrase in one direction
    bool rightToLeft;
  };
  const std::string mixed = "Hi مرحبا بالعالم and שלום עולם then नमस्ते दुनिया";
  const Case cases[] = {
      {"Arabic", "مرحبا", "بالعالم", true},
      {"Hebrew", "שלום", "עולם", true},
      {"Devanagari", "नमस्ते", "दुनिया", false},
      {"Latin", "Hi", "and", false},
  };
  Framesetter setter(tweet(mixed));
  auto frame = setter.createFrame({0, 0}, Rect(0, 0, 1000, 1000));
  ASSERT_EQ(frame->lines().size(), 1u);
  const TextLine& line = frame->lines()[0];
  auto indexOf = [&](const std::string& word) { return AttributedString(mixed.substr(0, mixed.find(word))).length(); };
  auto at = [&](const std::string& word) { return line.offsetForStringIndex(indexOf(word)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextRun* run = nullptr;
    for (const TextRun& candidate : line.runs())
      if (candidate.stringRange().location <= indexOf(c.firstWord) && indexOf(c.firstWord) < candidate.stringRange().end())
        run = &candidate;
    ASSERT_NE(run, nullptr);
    PangoGlyphString glyphs = run->glyphView();
    ASSERT_GT(glyphs.num_glyphs, 1);
    for (int g = 0; g < glyphs.num_glyphs; ++g) EXPECT_EQ(glyphs.glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG, 0u);
    EXPECT_GT(run->width(), 0);
    // Glyphs come in drawing order: their characters run backwards in a right-to-left run.
    int leftmost = glyphs.log_clusters[0], rightmost = glyphs.log_clusters[glyphs.num_glyphs - 1];
    if (c.rightToLeft) {
      EXPECT_GT(leftmost, rightmost);
      EXPECT_GT(at(c.firstWord), at(c.secondWord));
    } else {
      EXPECT_LT(leftmost, rightmost);
      EXPECT_LT(at(c.firstWord), at(c.secondWord));
    }
  }
  EXPECT_LT(at("Hi"), at("بالعالم"));
  EXPECT_LT(at("مرحبا"), at("and"));
  EXPECT_LT(at("and"), at("עולם"));
  EXPECT_LT(at("שלום"), at("then"));
  EXPECT_LT(at("then"), at("नमस्ते"));
  // A paragraph that starts right to left is set against the right edge.
  Framesetter arabic(tweet("مرحبا بالعالم"));
  auto rightAligned = arabic.createFrame({0, 0}, Rect(0, 0, 1000, 1000));
  ASSERT_EQ(rightAligned->lines().size(), 1u);
  EXPECT_NEAR(rightAligned->lineOrigins()[0].x + rightAligned->lines()[0].width(), 1000, 0.5);
}

// Each run of the order the bidirectional algorithm gives a line (ICU's, each paragraph in the direction of
// its first strong letter outside its isolated tags, mentions and links) is painted a colour of its own; on
// the drawn picture the colours' ink must stand left to right in that order, each run in one piece: a "#"
// on its tag's reading side, a link whole, whatever script the status starts with, on every line of a
// wrapped paragraph; and a paragraph that reads right to left stands against the right edge.
TEST(TextLayout, MixedDirectionRunsLandInTheOrderOfTheBidirectionalAlgorithm) {
  const Color palette[] = {Color(0.9, 0, 0), Color(0, 0.6, 0), Color(0, 0, 0.9),
                           Color(0.8, 0, 0.8), Color(0, 0.6, 0.7), Color(0.9, 0.5, 0),
                           Color(0.4, 0.4, 0.4), Color(0.55, 0.3, 0.1), Color(0.5, 0.85, 0.2)};
  constexpr int kColours = 9;
  struct Case {
    const char* text;
    std::vector<std::string> entities;  // isolated, as a status's tags, mentions and links are
    double width;
    std::size_t minimumLines;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"مرحبا بالعالم، كيف حالكم اليوم؟", {}, 1000, 1, true},
      {"שלום עולם, מה שלומכם היום?", {}, 1000, 1, true},
      {"مرحبا بالعالم #naïve http://127.0.0.1:8080/pages/195", {"#naïve", "http://127.0.0.1:8080/pages/195"}, 1000, 1, true},
      {"مرحبا بالعالم #naïve http://127.0.0.1:8080/pages/195", {"#naïve", "http://127.0.0.1:8080/pages/195"}, 440, 2, true},
      {"שלום עולם @dana_k ראה http://x.example/a?b=1 #טיול 2024", {"@dana_k", "http://x.example/a?b=1", "#טיול"}, 1000, 1, true},
      {"שלום עולם @dana_k ראה http://x.example/a?b=1 #טיול 2024", {"@dana_k", "http://x.example/a?b=1", "#טיול"}, 330, 2, true},
      {"Visiting القاهرة 2010 with @farah #مصر today", {"@farah", "#مصر"}, 1000, 1, false},
      {"@farah مرحبا بكم", {"@farah"}, 1000, 1, true},
      {"\"مرحبا!\" قالت (سارة).", {}, 1000, 1, true},
      {"(Hello, world!)", {}, 1000, 1, false},
      {"الساعة 10:30 في المدينة! see www.example.com/x", {"www.example.com/x"}, 1000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(int(c.width)));
    const Rect box(0, 0, c.width, 1000);
    const auto isolated = veltrin::testing::BidiReference::rangesOf(c.text, c.entities);
    ASSERT_EQ(isolated.size(), c.entities.size());
    auto marked = [&] {
      AttributedString s = tweet(c.text, 24);
      for (std::size_t i = 0; i < isolated.size(); ++i) s.setAttribute(isolated[i], TextAttributes::kIsolate, std::to_string(i));
      return s;
    };
    auto plain = Framesetter(marked()).createFrame({0, 0}, box);
    ASSERT_GE(plain->lines().size(), c.minimumLines);
    EXPECT_EQ(veltrin::testing::BidiReference::paragraphRightToLeft(c.text, plain->lines()[0].stringRange(), isolated),
              c.rightToLeft);
    for (std::size_t l = 0; l < plain->lines().size(); ++l) {
      const double right = plain->lineOrigins()[l].x + plain->lines()[l].width();
      if (c.rightToLeft) {
        EXPECT_NEAR(right, c.width, 0.5) << "line " << l << " stands off the right edge";
      } else {
        EXPECT_NEAR(plain->lineOrigins()[l].x, 0, 0.5) << "line " << l << " stands off the left edge";
      }
    }

    // The reference order of each line, one colour per run.
    AttributedString painted = marked();
    std::vector<std::vector<veltrin::testing::BidiReference::Run>> reference;
    for (const TextLine& line : plain->lines()) {
      reference.push_back(veltrin::testing::BidiReference::visualRuns(c.text, line.stringRange(), isolated));
      ASSERT_FALSE(reference.back().empty());
      ASSERT_LE(reference.back().size(), std::size_t(kColours)) << "more runs than colours";
      for (std::size_t i = 0; i < reference.back().size(); ++i)
        painted.setForegroundColor(reference.back()[i].range, palette[i]);
    }
    auto frame = Framesetter(painted).createFrame({0, 0}, box);
    ASSERT_EQ(frame->lines().size(), plain->lines().size());

    const int width = int(c.width) + 20, height = 40 * int(frame->lines().size()) + 20;
    GraphicsContext context(Size{double(width), double(height)});
    context.translateCTM(0, 1000);
    context.scaleCTM(1, -1);
    context.drawTextLayout(frame);
    Image picture = context.makeImage();

    for (std::size_t l = 0; l < frame->lines().size(); ++l) {
      SCOPED_TRACE("line " + std::to_string(l));
      const TextLine& line = frame->lines()[l];
      const int top = int(1000 - frame->lineOrigins()[l].y - line.ascent());
      const int bottom = int(std::ceil(1000 - frame->lineOrigins()[l].y + line.descent()));
      // Where each colour's solid ink lies on this line.
      double minX[kColours], maxX[kColours];
      std::fill(minX, minX + kColours, 1e9);
      std::fill(maxX, maxX + kColours, -1e9);
      for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
        for (int x = 0; x < width; ++x) {
          Image::RGBA p = picture.pixel(x, y);
          if (p.a < 160) continue;
          for (int k = 0; k < kColours; ++k) {
            const Color& want = palette[k];
            double distance = std::fabs(p.r / 255.0 - want.redComponent()) + std::fabs(p.g / 255.0 - want.greenComponent()) +
                              std::fabs(p.b / 255.0 - want.blueComponent());
            if (distance < 0.3) {
              minX[k] = std::min(minX[k], double(x));
              maxX[k] = std::max(maxX[k], double(x));
            }
          }
        }
      const auto& runs = reference[l];
      int previous = -1;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        std::string piece = platform::foundation::text::substring(c.text, runs[i].range);
        bool blank = piece.find_first_not_of(" ") == std::string::npos;
        if (blank) continue;
        ASSERT_LT(minX[i], 1e8) << "no ink for \"" << piece << "\"";
        if (previous >= 0) {
          EXPECT_LE(maxX[previous], minX[i] + 1) << "\"" << piece << "\" lands left of the run before it";
        }
        previous = int(i);
      }
    }
  }
}

TEST(TextLayout, RunsCarryAttributesOverTheRightUtf16Ranges) {
  AttributedString s = tweet("hi \xF0\x9F\x98\x80\xF0\x9F\x98\x80 caf" "e\xCC\x81 #tag");
  // Units: h0 i1 _2 😀3-4 😀5-6 _7 c8 a9 f10 e11 ◌́12 _13 #14 t15 a16 g17
  s.setAttribute({3, 2}, "isLink", "first emoji");
  s.setAttribute({8, 5}, "isUsername", "café");
  s.setAttribute({13, 5}, "isHashtag", " #tag");
  Framesetter setter(s);
  auto frame = setter.createFrame({0, 0}, Rect(0, 0, 600, 1000));
  ASSERT_EQ(frame->lines().size(), 1u);
  const TextLine& line = frame->lines()[0];
  EXPECT_EQ(line.stringRange(), (Range{0, 18}));
  auto runWith = [&](const char* name) -> const TextRun* {
    for (const TextRun& run : line.runs())
      if (run.attributes().value(name)) return &run;
    return nullptr;
  };
  ASSERT_NE(runWith("isLink"), nullptr);
  EXPECT_EQ(runWith("isLink")->stringRange(), (Range{3, 2}));
  EXPECT_EQ(runWith("isUsername")->stringRange(), (Range{8, 5}));
  EXPECT_EQ(runWith("isHashtag")->stringRange(), (Range{13, 5}));
  EXPECT_EQ(*runWith("isUsername")->attributes().value("isUsername"), "café");
  // Runs cover the line in order without gaps, each starting where its glyphs are.
  std::size_t next = 0;
  double x = 0;
  for (const TextRun& run : line.runs()) {
    EXPECT_EQ(run.stringRange().location, next);
    next = run.stringRange().end();
    EXPECT_NEAR(run.x(), x, 1e-6);
    x += run.width();
  }
  EXPECT_EQ(next, 18u);
  EXPECT_NEAR(x, line.width(), 1e-3);
  // A marked run's caret offset is where the run starts.
  EXPECT_NEAR(line.offsetForStringIndex(8), runWith("isUsername")->x(), 1e-3);
}

TEST(TextLayout, LinesHaveTheFontsMetricsAndStackFromTheTop) {
  std::string text = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  Framesetter setter(tweet(text));
  auto frame = setter.createFrame({0, 0}, Rect(0, 0, 150, 1000));
  Font font("Helvetica", 17);
  ASSERT_GE(frame->lines().size(), 4u);
  std::size_t next = 0;
  for (std::size_t i = 0; i < frame->lines().size(); ++i) {
    const TextLine& line = frame->lines()[i];
    EXPECT_NEAR(line.ascent(), font.ascender(), 1e-3);
    EXPECT_NEAR(line.descent(), -font.descender(), 1e-3);
    EXPECT_NEAR(line.leading(), font.leading(), 1e-3);
    EXPECT_LE(line.width(), 150 + 1e-6);
    EXPECT_EQ(line.stringRange().location, next);  // trailing blanks belong to the line before
    next = line.stringRange().end();
    EXPECT_NEAR(frame->lineOrigins()[i].y, 1000 - font.ascender() - double(i) * font.lineHeight(), 0.01);
    EXPECT_EQ(frame->lineOrigins()[i].x, 0);
    double a = 0, d = 0, l = 0;
    EXPECT_EQ(line.typographicBounds(&a, &d, &l), line.width());
    EXPECT_EQ(a + d + l, line.ascent() + line.descent() + line.leading());
  }
  EXPECT_EQ(next, text.size());
  EXPECT_EQ(frame->visibleStringRange(), (Range{0, text.size()}));
  EXPECT_NEAR(textHeight(*frame), double(frame->lines().size()) * (font.lineHeight() + 4), 0.01);
}

TEST(TextLayout, OneWordPerLineAndLinesStopAtTheFrameHeight) {
  Framesetter setter(tweet("alpha beta gamma delta epsilon zeta"));
  auto narrow = setter.createFrame({0, 0}, Rect(0, 0, 75, 1000));
  ASSERT_EQ(narrow->lines().size(), 6u);
  EXPECT_EQ(narrow->lines()[1].stringRange(), (Range{6, 5}));  // "beta "
  Font font("Helvetica", 17);
  auto shallow = setter.createFrame({0, 0}, Rect(0, 0, 75, 2.5 * font.lineHeight()));
  EXPECT_EQ(shallow->lines().size(), 2u);
  EXPECT_EQ(shallow->visibleStringRange(), (Range{0, 11}));
  // Part of the text, and no text.
  auto part = setter.createFrame({6, 10}, Rect(0, 0, 500, 1000));
  ASSERT_EQ(part->lines().size(), 1u);
  EXPECT_EQ(part->lines()[0].stringRange(), (Range{6, 10}));
  EXPECT_TRUE(Framesetter(tweet("")).createFrame({0, 0}, Rect(0, 0, 100, 1000))->lines().empty());
  // Line breaks start lines; an empty paragraph still has the font's height.
  auto paragraphs = Framesetter(tweet("a\n\nb")).createFrame({0, 0}, Rect(0, 0, 100, 1000));
  ASSERT_EQ(paragraphs->lines().size(), 3u);
  EXPECT_EQ(paragraphs->lines()[0].stringRange(), (Range{0, 2}));
  EXPECT_NEAR(paragraphs->lines()[1].ascent(), font.ascender(), 1e-3);
}

TEST(TextLayout, CaretOffsetsAndIndexesAgree) {
  const std::string texts[] = {"Plain words in a line", "emoji \xF0\x9F\x98\x80 and caf" "e\xCC\x81 here",
                               "mixed \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D text"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    AttributedString s = tweet(text);
    auto frame = Framesetter(s).createFrame({0, 0}, Rect(0, 0, 1000, 1000));
    ASSERT_EQ(frame->lines().size(), 1u);
    const TextLine& line = frame->lines()[0];
    double previous = -1;
    for (std::size_t i = 0; i < s.length(); ++i) {
      // Only caret positions: not inside a surrogate pair or before a combining mark.
      if (i > 0 && s.byteOffset(i) == s.byteOffset(i - 1)) continue;
      if (text.find("\xCC\x81") != std::string::npos && s.byteOffset(i) == text.find("\xCC\x81")) continue;
      // Where the direction changes, two indexes share one caret position.
      if (text.find("\xD7") != std::string::npos && (i == 6 || i == 10)) continue;
      double x = line.offsetForStringIndex(i);
      EXPECT_EQ(line.stringIndexForPosition(Point{x, 0}), i) << "index " << i;
      if (text.find("\xD7") == std::string::npos) {
        EXPECT_GT(x, previous);  // left to right
        previous = x;
      }
    }
    EXPECT_NEAR(line.offsetForStringIndex(s.length()), line.width(), 1e-3);
    EXPECT_EQ(line.stringIndexForPosition(Point{-20, 0}), 0u);
    EXPECT_EQ(line.stringIndexForPosition(Point{line.width() + 50, 0}), s.length());
  }
}

TEST(TextLayout, DrawsUprightInAFlippedContextWithRunColours) {
  AttributedString s = tweet("plain LINKLINK");
  s.setForegroundColor({6, 8}, Color::red());
  s.setAttribute({6, 8}, "isLink", "LINKLINK");
  auto frame = Framesetter(s).createFrame({0, 0}, Rect(0, 0, 300, 1000));
  GraphicsContext context(Size{300, 40});
  context.translateCTM(0, 1000);
  context.scaleCTM(1, -1);
  context.drawTextLayout(frame);
  EXPECT_EQ(context.commands().back().kind, DrawCommand::Kind::DrawTextLayout);
  Image image = context.makeImage();
  const TextRun& link = frame->lines()[0].runs().back();
  ASSERT_TRUE(link.attributes().value("isLink"));
  double baseline = 1000 - frame->lineOrigins()[0].y;  // from the top of the picture
  int red = 0, dark = 0, aboveBaseline = 0, belowBaseline = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      Image::RGBA p = image.pixel(x, y);
      if (p.a < 200) continue;
      (y < baseline ? aboveBaseline : belowBaseline)++;
      if (p.r > 200 && p.g < 60) {
        ++red;
        EXPECT_GE(x, int(link.x()) - 1);
      } else if (p.r < 80) {
        ++dark;
        EXPECT_LT(x, int(link.x()) + 1);
      }
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(dark, 30);
  // Upright glyphs stand on the baseline: only the descender of "p" reaches below it.
  EXPECT_GT(aboveBaseline, 10 * belowBaseline);
}

// Lines stand as far apart in every script: the spacing is the text's own font's, not that of the taller
// fallback faces that draw Arabic, Hebrew or Chinese letters, so a row's first line does not stand apart.
TEST(TextLayout, LinesAreSpacedByTheTextsFontWhateverFaceDrawsThem) {
  const Font font("Helvetica", 17);
  const std::string texts[] = {
      "one two three four five six seven eight nine ten eleven twelve",
      "مرحبا بالعالم كيف حالكم اليوم يا أصدقائي الأعزاء في كل مكان",
      "שלום עולם מה שלומכם היום חברים יקרים בכל מקום ובכל זמן",
      "مرحبا بالعالم then some Latin words and more words to wrap",
      "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAF\xE4\xBB\x8A\xE6\x97\xA5\xE3\x82\x82\xE6\x99\xB4\xE3\x82\x8C\xE3\x81\xA7\xE3\x81\x99 "
      "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAF\xE4\xBB\x8A\xE6\x97\xA5\xE3\x82\x82\xE6\x99\xB4\xE3\x82\x8C\xE3\x81\xA7\xE3\x81\x99",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto frame = Framesetter(tweet(text)).createFrame({0, 0}, Rect(0, 0, 150, 1000));
    ASSERT_GE(frame->lines().size(), 2u);
    for (std::size_t i = 0; i < frame->lines().size(); ++i) {
      EXPECT_NEAR(frame->lines()[i].ascent(), font.ascender(), 1e-3);
      EXPECT_NEAR(frame->lines()[i].descent(), -font.descender(), 1e-3);
      EXPECT_NEAR(frame->lineOrigins()[i].y, 1000 - font.ascender() - double(i) * font.lineHeight(), 0.01) << "line " << i;
    }
    EXPECT_NEAR(textHeight(*frame), double(frame->lines().size()) * (font.lineHeight() + 4), 0.01);
  }
}
