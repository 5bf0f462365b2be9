// A status page in the real web engine reads as the status's row does: its text in the direction of its
// first strong letter outside its links, names and tags, each of those an isolated run, and set against
// the right edge when it reads right to left. Read from the page's own layout: where the engine puts each
// run of the order the bidirectional algorithm gives the status, on the home pane's page and the detail's.
#include <sstream>
#include <string>
#include <vector>

#include "Classes/store/StatusPageBuilder.h"
#include "platform/foundation/Text.h"
#include "support/BidiCases.h"
#include "support/BidiReference.h"
#include "support/EnginePageTest.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Range;

// What the page's script reports of the status's paragraph.
struct PageText {
  std::string direction;          // as the engine resolved it
  std::size_t length = 0;         // UTF-16 units of its text
  double boxLeft = 0, boxRight = 0;    // of the paragraph's box
  double textLeft = 0, textRight = 0;  // of its text
  std::vector<std::pair<double, double>> spans;  // left and right of each range asked about
};

class StatusPageDirectionTest : public EnginePageTest {
 protected:
  // Loads `html` and reads where the text of its status paragraph lands, with the left and right of each
  // of `ranges` (UTF-16 units of the status's text).
  bool read(const std::string& html, const std::vector<Range>& ranges, PageText& page) {
    if (!load(html, 900)) return false;
    std::string asked;
    for (const Range& r : ranges)
      asked += (asked.empty() ? "" : ",") + ("[" + std::to_string(r.location) + "," + std::to_string(r.end()) + "]");
    const std::string script =
        "(function () {"
        // Laid out at the width of the view that shows it, as the screens show it.
        " document.documentElement.style.width = '900px';"
        " var div = document.querySelector('div[dir=auto]'); if (!div) return '';"
        " var nodes = [], walk = document.createTreeWalker(div, NodeFilter.SHOW_TEXT), n;"
        " while ((n = walk.nextNode())) nodes.push(n);"
        " function at(offset, isEnd) {"
        "  for (var i = 0; i < nodes.length; ++i) {"
        "   var length = nodes[i].data.length;"
        "   if (offset < length || (isEnd && offset == length)) return [nodes[i], offset];"
        "   offset -= length; }"
        "  var last = nodes[nodes.length - 1]; return [last, last.data.length]; }"
        " var box = div.getBoundingClientRect(), whole = document.createRange(); whole.selectNodeContents(div);"
        " var text = whole.getBoundingClientRect();"
        " var out = [getComputedStyle(div).direction, div.textContent.length, box.left, box.right, text.left, text.right];"
        " [" + asked + "].forEach(function (r) {"
        "  var a = at(r[0], false), b = at(r[1], true), range = document.createRange();"
        "  range.setStart(a[0], a[1]); range.setEnd(b[0], b[1]);"
        "  var rects = range.getClientRects(), left = 1e9, right = -1e9;"
        "  for (var k = 0; k < rects.length; ++k) { if (rects[k].width <= 0) continue;"
        "   left = Math.min(left, rects[k].left); right = Math.max(right, rects[k].right); }"
        "  out.push(left, right); });"
        " return out.join(' '); })()";
    std::istringstream in(view().stringByEvaluatingJavaScriptFromString(script));
    if (!(in >> page.direction >> page.length >> page.boxLeft >> page.boxRight >> page.textLeft >> page.textRight))
      return false;
    page.spans.clear();
    double left = 0, right = 0;
    while (in >> left >> right) page.spans.push_back({left, right});
    return page.spans.size() == ranges.size();
  }
};

TEST_F(StatusPageDirectionTest, TheStatusReadsInTheDirectionOfItsFirstStrongLetterWithItsEntitiesIsolated) {
  const std::pair<const char*, StatusPageBuilder::Style> styles[] = {{"home pane", StatusPageBuilder::Style::Timeline},
                                                                     {"detail", StatusPageBuilder::Style::Compact}};
  for (const BidiCase& c : bidiCases()) {
    for (const auto& [where, style] : styles) {
      SCOPED_TRACE(std::string(c.name) + " on the " + where);
      StatusPageBuilder::Input input;
      input.text = c.text;
      input.age = "5 minutes ago";
      const Range whole{0, platform::foundation::text::utf16Length(c.text)};
      const auto isolated = BidiReference::rangesOf(c.text, c.entities);
      ASSERT_EQ(isolated.size(), c.entities.size());
      const auto runs = BidiReference::visualRuns(c.text, whole, isolated);
      ASSERT_FALSE(runs.empty());
      std::vector<Range> asked;
      for (const auto& run : runs) asked.push_back(run.range);
      PageText page;
      ASSERT_TRUE(read(StatusPageBuilder::build(style, input).html, asked, page)) << loadFailure();
      ASSERT_EQ(page.length, whole.length) << "the paragraph holds the status's text alone";
      EXPECT_EQ(page.direction, c.rightToLeft ? "rtl" : "ltr");
      if (c.rightToLeft) {
        EXPECT_NEAR(page.textRight, page.boxRight, 2) << "off the right edge";
      } else {
        EXPECT_NEAR(page.textLeft, page.boxLeft, 2) << "off the left edge";
      }
      // The runs stand left to right on the page in the algorithm's order.
      int previous = -1;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string piece = platform::foundation::text::substring(c.text, runs[i].range);
        if (piece.find_first_not_of(' ') == std::string::npos) continue;
        ASSERT_LT(page.spans[i].first, 1e8) << "\"" << piece << "\" is not on the page";
        if (previous >= 0) {
          EXPECT_LE(page.spans[std::size_t(previous)].second, page.spans[i].first + 1)
              << "\"" << piece << "\" lands left of the run before it";
        }
        previous = int(i);
      }
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
