// What shows of an area under rectangles drawn over it: every point of the area that no cover holds is in
// exactly one part, and no part reaches under a cover or out of the area.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/display/UncoveredParts.h"

namespace {

using platform::display::UncoveredParts;
using platform::graphics::Point;
using platform::graphics::Rect;

std::string describe(const std::vector<Rect>& parts) {
  std::string text;
  for (const Rect& r : parts)
    text += "(" + std::to_string(int(r.minX())) + "," + std::to_string(int(r.minY())) + " " +
            std::to_string(int(r.width())) + "x" + std::to_string(int(r.height())) + ") ";
  return text;
}

TEST(UncoveredPartsTest, LeavesEveryUncoveredPointInExactlyOnePart) {
  const Rect area(100, 100, 400, 300);  // x 100..500, y 100..400
  struct Case {
    const char* what;
    std::vector<Rect> covers;
    std::vector<Rect> parts;  // in the order made
  };
  const Case cases[] = {
      {"no cover", {}, {area}},
      {"a cover beside it", {Rect(600, 100, 50, 50)}, {area}},
      {"a cover touching its edge", {Rect(500, 100, 50, 300)}, {area}},
      {"a cover over a corner", {Rect(450, 350, 200, 100)},
       {Rect(100, 100, 400, 250), Rect(100, 350, 350, 50)}},
      {"a cover in its middle", {Rect(200, 150, 100, 100)},
       {Rect(100, 100, 400, 50), Rect(100, 150, 100, 100), Rect(300, 150, 200, 100), Rect(100, 250, 400, 150)}},
      // The row's sheet over the left of a pane: the start of every line above and below it still shows.
      {"a cover over its left edge's middle", {Rect(50, 200, 272, 150)},
       {Rect(100, 100, 400, 100), Rect(322, 200, 178, 150), Rect(100, 350, 400, 50)}},
      {"a band across it", {Rect(0, 200, 1024, 50)}, {Rect(100, 100, 400, 100), Rect(100, 250, 400, 150)}},
      {"a strip down it", {Rect(250, 0, 50, 768)}, {Rect(100, 100, 150, 300), Rect(300, 100, 200, 300)}},
      {"a cover along its foot", {Rect(0, 350, 1024, 44)}, {Rect(100, 100, 400, 250), Rect(100, 394, 400, 6)}},
      {"a cover over all of it", {Rect(50, 50, 600, 500)}, {}},
      {"exactly its own frame", {area}, {}},
      {"an empty cover", {Rect(200, 200, 0, 50)}, {area}},
      {"a cover given from its far corner", {Rect(500, 400, -50, -50)},
       {Rect(100, 100, 400, 250), Rect(100, 350, 350, 50)}},
      {"two covers, the second inside the first", {Rect(200, 150, 100, 100), Rect(220, 170, 20, 20)},
       {Rect(100, 100, 400, 50), Rect(100, 150, 100, 100), Rect(300, 150, 200, 100), Rect(100, 250, 400, 150)}},
      {"two covers side by side", {Rect(100, 100, 200, 100), Rect(300, 100, 200, 100)}, {Rect(100, 200, 400, 200)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rect> parts = UncoveredParts::of(area, c.covers);
    EXPECT_EQ(parts, c.parts) << describe(parts);
    // Sampled on a grid: a point lies in one part exactly when it is in the area and under no cover.
    for (double x = 90.5; x < 520; x += 10) {
      for (double y = 90.5; y < 420; y += 10) {
        const Point p{x, y};
        bool covered = std::any_of(c.covers.begin(), c.covers.end(), [&](const Rect& r) { return r.standardized().contains(p); });
        auto holding = std::count_if(parts.begin(), parts.end(), [&](const Rect& r) { return r.contains(p); });
        ASSERT_EQ(holding, area.contains(p) && !covered ? 1 : 0) << x << "," << y << ": " << describe(parts);
      }
    }
  }
  EXPECT_TRUE(UncoveredParts::of(Rect(), {}).empty());
}

TEST(UncoveredPartsTest, BoundsHoldEveryPart) {
  EXPECT_EQ(UncoveredParts::bounds({}), Rect());
  EXPECT_EQ(UncoveredParts::bounds({Rect(100, 100, 400, 50), Rect(100, 250, 400, 150)}), Rect(100, 100, 400, 300));
  EXPECT_EQ(UncoveredParts::bounds({Rect(322, 200, 178, 150), Rect(100, 350, 400, 50)}), Rect(100, 200, 400, 200));
}

}  // namespace
