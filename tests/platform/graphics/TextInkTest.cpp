#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "support/InkMask.h"

using namespace platform::graphics;
using veltrin::testing::InkMask;

namespace {

// A text drawn in the middle of a canvas big enough for what reaches past its box, and what the drawing
// call said it inks.
struct Drawn {
  Rect said;
  Rect pixels;       // the opaque pixels, whole
  Rect recordedInk;  // the recorded entry's ink, as a reader of the display list finds it
};

constexpr double kCanvas = 300;

enum class Call { InRect, ShrinkingAtPoint };

struct InkCase {
  const char* name;
  std::string text;
  Font font;
  Rect box;
  LineBreakMode mode;
  TextAlignment alignment;
  Call call;
};

Drawn draw(const InkCase& c) {
  GraphicsContext context(Size{kCanvas, kCanvas});
  context.setFillColor(Color::black());
  Rect said;
  if (c.call == Call::InRect) {
    StringDrawing::drawInRect(context, c.text, c.box, c.font, c.mode, c.alignment, {}, &said);
  } else {
    double actual = 0;
    StringDrawing::drawAtPoint(context, c.text, c.box.origin, c.box.width(), c.font, 9, &actual, c.mode,
                               BaselineAdjustment::AlignBaselines, &said);
  }
  const Rect recorded = StringDrawing::inkOf(context.commands().back());
  return {said, InkMask::opaque(context.makeImage(), Rect(0, 0, kCanvas, kCanvas)).inkBounds(), recorded};
}

}  // namespace

// What a drawing call says its text inks is where the text's pixels land, edge by edge: the glyphs whole,
// past the box where they reach beyond it, placed by the alignment and the paragraph's direction, and only
// what a cut line keeps. A label's picture is sized by it, so a box too small cuts glyphs and one too large
// costs memory. Each case also shows what makes it a case (the glyphs do reach past the box, the text does
// sit at the right), so a box measured in the wrong place fails it even where the pixels were read wrong.
TEST(TextInk, TheInkSaidIsWhereTheTextsPixelsLand) {
  const Font body = Font::systemFont(20);
  const std::string tooLong = "a line far too long for the narrow box it is given";
  struct Case {
    InkCase drawn;
    std::function<void(const Rect& ink, const Rect& box)> shows;
  };
  const Case cases[] = {
      // A one-line frame shorter than the line: the descenders hang below it.
      {{"descenders under a short frame", "gypsy quipping", body, Rect(40, 100, 220, 14),
        LineBreakMode::TailTruncation, TextAlignment::Left, Call::InRect},
       [](const Rect& ink, const Rect& box) { EXPECT_GT(ink.maxY(), box.maxY() + 3); }},
      // Right-to-left text sits at the right of its box under natural alignment.
      {{"right to left, natural", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", body,
        Rect(40, 100, 220, 24), LineBreakMode::TailTruncation, TextAlignment::Natural, Call::InRect},
       [](const Rect& ink, const Rect& box) {
         EXPECT_GT(ink.minX(), box.midX()) << "not at the right of its box";
         EXPECT_NEAR(ink.maxX(), box.maxX(), 3);
       }},
      {{"centred", "centred words", body, Rect(40, 100, 220, 24), LineBreakMode::TailTruncation,
        TextAlignment::Center, Call::InRect},
       [](const Rect& ink, const Rect& box) { EXPECT_NEAR(ink.midX(), box.midX(), 3); }},
      // A line cut with an ellipsis inks only what it keeps; a clipped one no further than its box.
      {{"tail truncated", tooLong, body, Rect(40, 100, 120, 24), LineBreakMode::TailTruncation, TextAlignment::Left,
        Call::InRect},
       [](const Rect& ink, const Rect& box) {
         EXPECT_LE(ink.maxX(), box.maxX() + 1);
         EXPECT_GT(ink.maxX(), box.maxX() - 12);
       }},
      {{"clipped", "abcdefghijklmnopqrstuvwxyz", body, Rect(40, 100, 120, 24), LineBreakMode::Clip,
        TextAlignment::Left, Call::InRect},
       [](const Rect& ink, const Rect& box) {
         EXPECT_LE(ink.maxX(), box.maxX());
         EXPECT_GT(ink.maxX(), box.maxX() - 20) << "cut short";
       }},
      // Wrapped over the lines the box holds, the last one cut.
      {{"wrapped and cut", "the first line, a second line, and a third that the box has no room for", body,
        Rect(40, 100, 140, 48), LineBreakMode::TailTruncation, TextAlignment::Left, Call::InRect},
       [&](const Rect& ink, const Rect& box) {
         EXPECT_GT(ink.maxY(), box.minY() + body.lineHeight() + 5) << "one line";
         EXPECT_LT(ink.maxY(), box.minY() + 2 * body.lineHeight() + 6) << "more lines than the box holds";
       }},
      // Shrunk to fit its width, on the baseline the font asked for would have.
      {{"shrunk to fit", "three weeks ago", body, Rect(40, 100, 90, 24), LineBreakMode::TailTruncation,
        TextAlignment::Left, Call::ShrinkingAtPoint},
       [&](const Rect& ink, const Rect& box) {
         EXPECT_LE(ink.maxX(), box.maxX() + 1);
         EXPECT_LT(ink.height(), body.lineHeight() * 0.8) << "not shrunk";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn.name);
    const Drawn d = draw(c.drawn);
    ASSERT_FALSE(d.pixels.isEmpty()) << "nothing drawn";
    EXPECT_EQ(d.recordedInk, d.said) << "the recorded entry inks elsewhere than the call said";
    // Anti-aliasing keeps a glyph's faintest edge pixels out of the opaque ones: a pixel either way.
    EXPECT_NEAR(d.said.minX(), d.pixels.minX(), 1.5);
    EXPECT_NEAR(d.said.maxX(), d.pixels.maxX(), 1.5);
    EXPECT_NEAR(d.said.minY(), d.pixels.minY(), 1.5);
    EXPECT_NEAR(d.said.maxY(), d.pixels.maxY(), 1.5);
    c.shows(d.said, c.drawn.box);
  }
}

// No text, nothing inked, by either call.
TEST(TextInk, NoTextInksNothing) {
  for (const Call call : {Call::InRect, Call::ShrinkingAtPoint}) {
    const Drawn d = draw({"", "", Font::systemFont(20), Rect(40, 100, 120, 24), LineBreakMode::TailTruncation,
                          TextAlignment::Left, call});
    EXPECT_TRUE(d.said.isEmpty());
    EXPECT_TRUE(d.recordedInk.isEmpty());
    EXPECT_TRUE(d.pixels.isEmpty());
  }
}
