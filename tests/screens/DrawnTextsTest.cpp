// The gallery's record of the drawn texts, on a display list replayed as the display replays it.
#include <gtest/gtest.h>

#include "DrawnTexts.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin::gallery {
namespace {

using namespace platform::graphics;

// While a record of the drawn texts is open, each text a display list draws is noted with where it lands
// on the device, in the order drawn, and those asked for are left undrawn; the rest of the picture is as
// without the record.
TEST(DrawnTexts, NoteEachTextWhereItLandsAndLeaveTheOneAskedUndrawn) {
  GraphicsContext context(Size{200, 80});
  context.setFillColor(Color::black());
  StringDrawing::drawInRect(context, "first", Rect(10, 5, 150, 30), Font::systemFont(18));
  context.translateCTM(20, 40);
  StringDrawing::drawInRect(context, "second", Rect(0, 0, 150, 30), Font::systemFont(18));
  auto inked = [](const Image& image, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < image.pixelWidth(); ++x) count += image.pixel(x, y).a > 64;
    return count;
  };
  const Image whole = context.makeImage();
  ASSERT_GT(inked(whole, 0, 38), 20);
  ASSERT_GT(inked(whole, 40, 80), 20);
  DrawnTexts record([](const DrawCommand& c) { return c.text == "second"; });
  const Image firstOnly = context.makeImage();
  ASSERT_EQ(record.texts().size(), 2u);
  EXPECT_EQ(record.texts()[0].command.text, "first");
  EXPECT_EQ(record.texts()[1].command.text, "second");
  EXPECT_EQ(record.texts()[0].toDevice.apply(record.texts()[0].command.rect), Rect(10, 5, 150, 30));
  EXPECT_EQ(record.texts()[1].toDevice.apply(record.texts()[1].command.rect), Rect(20, 40, 150, 30));
  EXPECT_EQ(inked(firstOnly, 0, 38), inked(whole, 0, 38));
  EXPECT_EQ(inked(firstOnly, 40, 80), 0);
}

}  // namespace
}  // namespace veltrin::gallery
