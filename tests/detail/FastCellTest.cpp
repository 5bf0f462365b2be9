// The fast-drawn row: what it paints where for each flag combination, the highlight per theme, the
// avatar steps, and its own avatar downloads from the stand-in service.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "DetailTestShell.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/net/ConnectionPool.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::graphics::DrawCommand;
using platform::graphics::Image;
using platform::ui::Rect;
using Cell = FirstLastExampleTableViewCell;

// The painted area the expected rectangles are measured in, 540 by 92. The cell in drawn() is one
// point taller, and the full-row backgrounds must still end at 92.
constexpr double kWidth = 540;
constexpr double kHeight = 92;

// Repaints the row and picks the commands of one kind, in paint order. The pointers lead into the
// view's last drawing and are not copies, so a caller fetches them anew after anything that paints
// again. Without a drawing the result is empty.
std::vector<const DrawCommand*> drawn(Cell& cell, DrawCommand::Kind kind) {
  cell.setFrame(Rect(0, 0, kWidth, kHeight + 1));
  // Marked by hand so that displayIfNeeded() paints even when nothing has changed since the last
  // call.
  cell.drawingView()->setNeedsDisplay();
  cell.drawingView()->displayIfNeeded();
  std::vector<const DrawCommand*> out;
  auto drawing = cell.drawingView()->lastDrawing();
  if (drawing)
    for (const auto& command : drawing->commands())
      if (command.kind == kind) out.push_back(&command);
  return out;
}
// Copies the rectangles, so unlike the pointers from drawn() they outlast the next repaint.
std::vector<Rect> imageRects(Cell& cell) {
  std::vector<Rect> rects;
  for (const auto* command : drawn(cell, DrawCommand::Kind::DrawImage)) rects.push_back(command->rect);
  return rects;
}
// Looks for an exactly equal rectangle wherever it stands, for checks where the paint order does
// not matter.
bool has(const std::vector<Rect>& rects, const Rect& rect) {
  return std::find(rects.begin(), rects.end(), rect) != rects.end();
}

TEST(FastCellTest, IconsAndAgeMoveWithTheFlags) {
  testing::DetailTestShell shell;
  struct Case {
    bool unread, attachment, reply, geo;
  } cases[] = {
      {false, false, false, false}, {true, false, false, false}, {false, true, true, true}, {true, true, true, true},
      {false, false, true, true},   {true, true, false, true},   {false, true, false, false}, {false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.unread << c.attachment << c.reply << c.geo);
    // A new cell per case, so no flag or text is left over from the case before.
    Cell cell(Rect(), "row");
    cell.setIsUnread(c.unread);
    cell.setHasAttachments(c.attachment);
    cell.setIsReply(c.reply);
    cell.setIsGeo(c.geo);
    cell.setFirstText("name");
    cell.setTimePosted("5 m");
    // R is the distance of the age text from the right edge, and the icons are placed from it. The
    // unread marker in the corner pushes it from 46 to 55.
    double R = c.unread ? 55 : 46;
    // Painted in order: two backgrounds, the unread marker, then the icons right to left.
    std::vector<Rect> expected(2, Rect(0, 0, kWidth, kHeight));
    if (c.unread) expected.push_back(Rect(kWidth - 17, 0, 17, 17));
    // With R = 46 the icon runs from 540 - 71 = 469 to 492, two points short of the age text at
    // 494.
    if (c.attachment) expected.push_back(Rect(kWidth - (R + 25), 0, 23, 18));
    // Next to the attachment icon it runs from 449 to 469 with R = 46 and so touches it; without
    // one it runs from 474 to 494 and ends where the age text begins.
    if (c.reply) expected.push_back(Rect(kWidth - (c.attachment ? R + 45 : R + 20), 0, 20, 20));
    int before = c.attachment + c.reply;
    // Only the number of icons already placed counts here, not which they are: each moves this one
    // further left, so with R = 46 it starts at 474, 449 or 429.
    double geoX = before == 2 ? R + 65 : before == 1 ? R + 45 : R + 20;
    if (c.geo) expected.push_back(Rect(kWidth - geoX, 0, 20, 20));
    // Compares count and order as well as places, so an extra image or a changed paint order fails
    // too.
    EXPECT_EQ(imageRects(cell), expected);
    auto texts = drawn(cell, DrawCommand::Kind::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->rect, Rect(kWidth - R, 0, 56, 22));
  }
}

TEST(FastCellTest, RetweetFaveAndHighlightPerTheme) {
  testing::DetailTestShell shell;
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    // The look is shared by the cells, not held by one, so it is reset after the shell's theme
    // changes and before the row is drawn; otherwise the second pass could paint with the first
    // theme's colours.
    Cell::resetTheme();
    Cell cell(Rect(), "row");
    cell.setFirstText("name");
    cell.setLastText("text");
    cell.setIsRT(true);
    cell.setIsFave(true);
    cell.setRetweetedBy("Retweeted by someone");
    cell.setRtImage(Image::create(36, 36));
    auto rects = imageRects(cell);
    EXPECT_TRUE(has(rects, Rect(4, 91, 26, 26)));
    EXPECT_TRUE(has(rects, Rect(32, 83, 26, 26)));
    EXPECT_TRUE(has(rects, Rect(1, 2, 20, 20)));
    auto texts = drawn(cell, DrawCommand::Kind::DrawText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->color, shell.CellFontColor());
    EXPECT_NE(texts[0]->color, shell.CellFontColor2()) << "the list text colour, not the tweet text's";
    EXPECT_EQ(texts[2]->rect, Rect(92, kHeight - 18, kWidth - 84, 24));
    EXPECT_EQ(texts[0]->value, 18) << "the name font after a theme change";

    // drawn() marks the view itself, so what follows checks how a highlighted row is painted and
    // not who asks for the repaint.
    cell.setHighlighted(true, false);
    rects = imageRects(cell);
    // The two backgrounds of a plain row and one more image over the whole row for the highlight.
    EXPECT_EQ(std::count(rects.begin(), rects.end(), Rect(0, 0, kWidth, kHeight)), 3);
    texts = drawn(cell, DrawCommand::Kind::DrawText);
    auto expected = theme == 0 ? platform::graphics::Color::white() : platform::graphics::Color::black();
    EXPECT_EQ(texts[0]->color, expected);
    EXPECT_EQ(texts[1]->color, expected);
    EXPECT_EQ(texts[2]->color, Cell::look().ageColor) << "the retweet line keeps the age colour";
  }
}

TEST(FastCellTest, AvatarSteps) {
  // Left and right thirds red, the middle green.
  auto striped = [](int width, int height) {
    // Four bytes a pixel in the order red, green, blue, alpha, row after row from the top.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
        // Integer arithmetic: at width 150 the red bands are columns 0 to 17 and 132 to 149; at
        // width 40 the band is 40 * 18 / 150 = 4 columns on each side.
        bool middle = x >= width * 18 / 150 && x < width - width * 18 / 150;
        p[0] = middle ? 0 : 255, p[1] = middle ? 255 : 0, p[2] = 0, p[3] = 255;
      }
    return Image::fromRGBA(width, height, rgba.data());
  };
  // A picture smaller than the target keeps its size on a canvas of 72 by 72. Pixel (20, 15) lies
  // within the 40 by 30 picture and is opaque, while (60, 50) lies outside and stays clear.
  Image small = Cell::convertImage(Cell::resizeImage(striped(40, 30), 72), 72);
  EXPECT_EQ(small.pixelWidth(), 72);
  EXPECT_GT(small.pixel(20, 15).a, 200) << "drawn unscaled at the top left";
  EXPECT_LT(small.pixel(60, 50).a, 10);
  // Cutting 18 columns from each side leaves the 114 green ones, which are scaled to 72 by 72.
  // Pixels next to both edges are read, so a cut made on one side only would leave red and fail.
  Image wide = Cell::resizeImage(striped(150, 100), 72);
  EXPECT_EQ(wide.pixelWidth(), 72);
  EXPECT_EQ(wide.pixelHeight(), 72);
  EXPECT_GT(wide.pixel(1, 36).g, 200) << "18 columns of each side cut off";
  EXPECT_GT(wide.pixel(70, 36).g, 200);
  // The retweeter's picture takes the same two steps at half the size: resized first, then
  // converted, which rounds the corners.
  Image retweeter = Cell::convertImage(Cell::resizeImage(striped(150, 100), 36), 36);
  EXPECT_EQ(retweeter.pixelWidth(), 36);
  EXPECT_LT(retweeter.pixel(0, 0).a, 32) << "a rounded corner";
}

TEST(FastCellTest, AvatarDownloads) {
  // Locals go in reverse order, so the cells below are destroyed before the shell, and the shell
  // before the service, the clock and the temporary home.
  testing::TempHome home;
  testing::VirtualClock clock;
  testing::ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  testing::DetailTestShell shell;
  const std::string base = "http://" + service.host() + "/images/avatars/";
  const std::string first = base + service.demoAccounts().at(0).userId + "/0_normal.png";
  const std::string second = base + service.demoAccounts().at(1).userId + "/0_normal.png";

  Cell cell(Rect(), "row");
  cell.setPimageUrl(first);
  EXPECT_TRUE(cell.isLoading());
  // Another address while the first loads: the first is dropped.
  cell.setPimageUrl(second);
  // Fails if the row is still loading after 30 seconds of the virtual clock. The cache is then
  // keyed by address, which shows which of the two downloads was kept.
  ASSERT_TRUE(clock.runUntil([&] { return !cell.isLoading(); }, 30));
  EXPECT_EQ(shell.images.count(first), 0u);
  ASSERT_EQ(shell.images.count(second), 1u);
  EXPECT_EQ(cell.pi().pixelWidth(), 72);

  // An equal address is no change; a cached one shows at once.
  shell.images.clear();
  // The cache was just emptied, so a setter that took this for a new address would have to start a
  // download. The fresh string makes the comparison go by value.
  cell.setPimageUrl(std::string(second));
  EXPECT_FALSE(cell.isLoading());
  Cell other(Rect(), "row");
  // Put into the cache by hand, so the other cell must find its picture there without a download.
  shell.images[first] = std::make_shared<const Image>(Image::create(72, 72));
  other.setPimageUrl(first);
  EXPECT_FALSE(other.isLoading());
  EXPECT_FALSE(other.pi().isNull());

  // Bodies that are no image, missing ones and unfetchable addresses cache nothing.
  for (std::string url : {"http://" + service.host() + "/1/help/test.json", base + "1/0_normal.png",
                          std::string("file:///etc/passwd"), std::string("data:image/png;base64,AAAA")}) {
    SCOPED_TRACE(url);
    Cell bad(Rect(), "row");
    bad.setPimageUrl(url);
    // The loading state has to end on failure as well, or the row would never take part in another
    // download.
    ASSERT_TRUE(clock.runUntil([&] { return !bad.isLoading(); }, 30));
    EXPECT_EQ(shell.images.count(url), 0u);
    EXPECT_TRUE(bad.pi().isNull());
  }

  // A retweet with neither avatar cached: the author's first, then the retweeter's.
  shell.images.clear();
  Cell retweet(Rect(), "row");
  retweet.setIsRT(true);
  retweet.setRtImageUrl(second);
  retweet.setPimageUrl(first);
  // Both conditions are needed: a cell that is not loading does not yet prove that the second
  // avatar was fetched, and two cached pictures do not prove that the cell is finished.
  ASSERT_TRUE(clock.runUntil([&] { return shell.images.size() == 2 && !retweet.isLoading(); }, 30));
  EXPECT_EQ(retweet.rtImage().pixelWidth(), 36);
  EXPECT_EQ(retweet.pi().pixelWidth(), 72);
  // The pool is reached through current() and is no local of this test, so its connections are
  // closed while the service they lead to still exists.
  platform::net::ConnectionPool::current().closeAll();
}

}  // namespace
}  // namespace veltrin
