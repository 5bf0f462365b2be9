#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "support/InkMask.h"

using namespace platform::ui;
using platform::graphics::GraphicsContext;
using veltrin::testing::InkMask;

namespace {

// The label's own drawing laid on a canvas with room around its frame, and the opaque pixels it leaves
// there, in the label's bounds' space.
Rect drawnPixels(const Label& label) {
  constexpr double kMargin = 60;
  const Rect bounds = label.bounds();
  GraphicsContext canvas(Size{bounds.width() + 2 * kMargin, bounds.height() + 2 * kMargin});
  canvas.translateCTM(kMargin, kMargin);
  for (const auto& command : label.lastDrawing()->commands()) canvas.record(command);
  const Rect pixels =
      InkMask::opaque(canvas.makeImage(), Rect(0, 0, canvas.size().width, canvas.size().height)).inkBounds();
  return pixels.isEmpty() ? pixels : pixels.offsetBy(-kMargin, -kMargin);
}

}  // namespace

// A label's ink is where its drawing's glyphs land, in its bounds' space, for each way it draws its text:
// one line cut at its frame's edge with descenders below a short frame, lines wrapped over the height,
// shrunk to fit, and a text too long to lay out whole. Emptied, it inks nothing any more.
TEST(LabelInk, TheInkIsWhereTheLabelsGlyphsLand) {
  struct Case {
    const char* name;
    std::function<void(Label&)> set;
  };
  const Case cases[] = {
      {"one line, descenders below a short frame",
       [](Label& l) {
         l.setFrame(Rect(0, 0, 160, 14));
         l.setFont(Font::systemFont(20));
         l.setText("Jaqueline's gypsy quipping over the bay");
       }},
      {"right to left, natural",
       [](Label& l) {
         l.setTextAlignment(TextAlignment::Natural);
         l.setText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D");
       }},
      {"wrapped over its height",
       [](Label& l) {
         l.setNumberOfLines(0);
         l.setLineBreakMode(LineBreakMode::WordWrap);
         l.setFrame(Rect(0, 0, 120, 70));
         l.setText("words wrapped over the lines a label's height holds, the last one cut");
       }},
      {"shrunk to fit",
       [](Label& l) {
         l.setAdjustsFontSizeToFitWidth(true);
         l.setMinimumFontSize(10);
         l.setText("an age of three weeks and more");
       }},
      {"too long to lay out whole",
       [](Label& l) {
         l.setNumberOfLines(2);
         l.setLineBreakMode(LineBreakMode::WordWrap);
         l.setFrame(Rect(0, 0, 200, 44));
         std::string text;
         while (text.size() < 200000) text += "quietly gardening ";
         l.setText(text);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto label = std::make_shared<Label>(Rect(0, 0, 200, 24));
    c.set(*label);
    label->displayIfNeeded();
    const Rect pixels = drawnPixels(*label);
    ASSERT_FALSE(pixels.isEmpty()) << "nothing drawn";
    const Rect& ink = label->textInk();
    // Anti-aliasing keeps a glyph's faintest edge pixels out of the opaque ones: a pixel either way.
    EXPECT_NEAR(ink.minX(), pixels.minX(), 1.5);
    EXPECT_NEAR(ink.maxX(), pixels.maxX(), 1.5);
    EXPECT_NEAR(ink.minY(), pixels.minY(), 1.5);
    EXPECT_NEAR(ink.maxY(), pixels.maxY(), 1.5);

    label->setText("");
    label->displayIfNeeded();
    EXPECT_TRUE(label->textInk().isEmpty()) << "ink of the text it no longer has";
  }
}
