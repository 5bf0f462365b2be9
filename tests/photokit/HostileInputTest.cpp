// Hostile markup: nothing crashes or overflows the stack, each input gives its chunks, tree or infos, and
// the work done (steps counted by the parser, not time) grows linearly with the input.
#include <gtest/gtest.h>

#include <functional>

#include "DocumentRoot.h"
#include "Element.h"
#include "HTMLString.h"
#include "MarkupParser.h"
#include "MarkupWorkMeter.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;

class QuietParser : public MarkupParser {
 public:
  void info(const std::string&, int) override { ++infos; }
  void warning(std::int32_t, const std::string&, const Chunk&) override { ++warnings; }
  int infos = 0;
  int warnings = 0;
};

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

MarkupText units(const std::string& utf8) { return std::make_shared<std::u16string>(text::toUtf16(utf8)); }

std::size_t countElements(const std::shared_ptr<DocumentRoot>& root) {
  std::size_t n = 0;
  for (Element* e = root->nextElement().get(); e; e = e->nextElement().get()) ++n;
  return n;
}

TEST(HostileInputTest, EachInputGivesItsTree) {
  struct Case {
    const char* name;
    std::string source;
    std::size_t elements;
    int warnings;
    int infos;
  };
  const std::vector<Case> cases = {
      // Every element is left open; the last span also ends empty, where the last chunk (its text) begins.
      {"unclosed tags", repeat("<div><p><span>x", 1000), 3000, 3001, 0},
      {"comment never closed", "<p>a<!--" + repeat("x", 5000), 1, 1, 1},
      {"comments inside comments", repeat("<!-- a <!-- b --> c -->", 1000) + "<i>", 1, 1, 0},
      {"runs of < and &", repeat("<", 10000) + repeat("&", 10000) + "<b>x</b>", 1, 0, 20000},
      {"entity storm", repeat("&amp;&#x1F600;&eacute;&nosuch;&#0;", 20000), 0, 0, 0},
      {"stray closing tags", repeat("</div></p>", 50000) + "<b>x</b>", 1, 0, 0},
      // A tag longer than a scan window ends the scan at its '<', which the scan reports.
      {"a one-megabyte attribute value", "<a title='" + repeat("v", 1 << 20) + "'>x</a>", 0, 0, 1},
      {"zero unit", std::string("<a>x") + '\0' + "<b>y</b>", 1, 2, 1},
  };
  for (const auto& c : cases) {
    QuietParser parser;
    auto root = parser.parseHTML(units(c.source));
    ASSERT_TRUE(root) << c.name;
    EXPECT_EQ(countElements(root), c.elements) << c.name;
    EXPECT_EQ(parser.warnings, c.warnings) << c.name;
    EXPECT_EQ(parser.infos, c.infos) << c.name;
  }
  // The attribute parser itself reads such a value whole.
  auto big = element("<a title='" + repeat("v", 1 << 20) + "'>");
  ASSERT_NE(big->attribute("title"), nullptr);
  EXPECT_EQ(big->attribute("title")->value().size(), std::size_t{1} << 20);
  EXPECT_EQ(stripTags(std::string_view(repeat("&amp;", 100000))), repeat("&", 100000));
}

TEST(HostileInputTest, DeepNestingBuildsSelectsAndFreesWithoutRecursion) {
  const std::size_t depth = 100000;
  std::string page = repeat("<div>", depth) + "x" + repeat("</div>", depth);
  {
    QuietParser parser;
    auto root = parser.parseHTML(units(page));
    EXPECT_EQ(countElements(root), depth);
    EXPECT_EQ(root->selectElements(std::string("div div")).size(), depth - 1);
    // An element that completes a match is a starting point too, so every level below the first matches.
    EXPECT_EQ(root->selectElements(std::string("div > div")).size(), depth - 1);
    EXPECT_EQ(root->selectElements(std::string("div div div")).size(), depth - 2);
    auto innermost = root->selectElements(std::string("div")).back();
    EXPECT_EQ(innermost->contentsText(), "x");
  }
  // Left open, the same depth is closed at the end with one warning each.
  QuietParser parser;
  auto root = parser.parseHTML(units(repeat("<div>", depth)));
  // Each is left open; the next to last also ends empty where the last chunk, the innermost tag, begins.
  EXPECT_EQ(parser.warnings, static_cast<int>(depth + 1));
}

// The steps taken for an input ten times as large stay within fifteen times those for the smaller one.
void expectLinear(const char* name, const std::function<void(std::size_t)>& work, std::size_t n) {
  auto stepsFor = [&](std::size_t size) {
    MarkupWorkMeter::steps = 0;
    work(size);
    return MarkupWorkMeter::steps;
  };
  std::uint64_t small = stepsFor(n);
  std::uint64_t large = stepsFor(10 * n);
  ASSERT_GT(small, 0u) << name;
  EXPECT_LE(large, 15 * small) << name << ": " << small << " steps for " << n << ", " << large << " for " << 10 * n;
}

TEST(HostileInputTest, WorkGrowsLinearly) {
  expectLinear("scan and tree of nested elements", [](std::size_t n) {
    QuietParser parser;
    parser.parseHTML(units(repeat("<div>", n) + repeat("</div>", n)));
  }, 10000);
  expectLinear("teardown of nested elements", [](std::size_t n) {
    QuietParser parser;
    auto root = parser.parseHTML(units(repeat("<div>", n) + repeat("</div>", n)));
    parser.setRoot(nullptr);
    MarkupWorkMeter::steps = 0;
    root.reset();
  }, 10000);
  expectLinear("stray closing tags on a deep stack", [](std::size_t n) {
    QuietParser parser;
    parser.parseHTML(units(repeat("<div>", n) + repeat("</p>", n) + repeat("</div>", n)));
  }, 10000);
  expectLinear("div div on nested elements", [](std::size_t n) {
    QuietParser parser;
    auto root = parser.parseHTML(units(repeat("<div>", n) + repeat("</div>", n)));
    MarkupWorkMeter::steps = 0;
    root->selectElements(std::string("div div"));
  }, 10000);
  expectLinear("div div div and div > div on nested elements", [](std::size_t n) {
    QuietParser parser;
    auto root = parser.parseHTML(units(repeat("<div>", n) + repeat("</div>", n)));
    MarkupWorkMeter::steps = 0;
    EXPECT_EQ(root->selectElements(std::string("div div div")).size(), n - 2);
    EXPECT_EQ(root->selectElements(std::string("div > div")).size(), n - 1);
  }, 10000);
  expectLinear("b + b over siblings", [](std::size_t n) {
    QuietParser parser;
    auto root = parser.parseHTML(units(repeat("<b>x</b>", n)));
    MarkupWorkMeter::steps = 0;
    EXPECT_EQ(root->selectElements(std::string("b + b")).size(), n - 1);
  }, 1000);
  expectLinear("div p over divs then paragraphs", [](std::size_t n) {
    QuietParser parser;
    auto root = parser.parseHTML(units(repeat("<div>d</div>", n) + repeat("<p>p</p>", n)));
    MarkupWorkMeter::steps = 0;
    EXPECT_TRUE(root->selectElements(std::string("div p")).empty());
  }, 1000);
  expectLinear("div p with each p inside a div", [](std::size_t n) {
    QuietParser parser;
    auto root = parser.parseHTML(units(repeat("<div><p>p</p></div>", n)));
    MarkupWorkMeter::steps = 0;
    EXPECT_EQ(root->selectElements(std::string("div p")).size(), n);
  }, 1000);
  expectLinear("text utilities", [](std::size_t n) {
    stripTags(std::string_view(repeat("<p>a &amp; b</p>", n)));
  }, 1000);
}

}  // namespace
}  // namespace veltrin
