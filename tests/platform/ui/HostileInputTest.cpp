// Hostile markup through the link scanner: whatever the page holds, the scan returns UTF-8 text, keeps
// the readable part of every link and costs time in proportion to the page.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/ui/HTMLLinkScanner.h"

namespace platform::ui {
namespace {

struct HostilePage {
  const char* name;
  std::string html;
  std::string hrefPrefix;  // what the first link's address starts with
  std::string hrefSuffix;
};

void PrintTo(const HostilePage& page, std::ostream* out) { *out << page.name; }

class HTMLLinkScannerHostileTest : public ::testing::TestWithParam<HostilePage> {};

TEST_P(HTMLLinkScannerHostileTest, LinksAreUtf8AndKeepTheirReadablePart) {
  const HostilePage& page = GetParam();
  auto result = HTMLLinkScanner::scan(page.html);
  ASSERT_FALSE(result.links.empty());
  for (const auto& link : result.links) {
    EXPECT_TRUE(foundation::text::isValidUtf8(link.href)) << link.href;
    EXPECT_TRUE(foundation::text::isValidUtf8(link.text)) << link.text;
  }
  EXPECT_TRUE(foundation::text::isValidUtf8(result.baseHref));
  const std::string& href = result.links.front().href;
  EXPECT_EQ(href.substr(0, page.hrefPrefix.size()), page.hrefPrefix);
  ASSERT_GE(href.size(), page.hrefSuffix.size());
  EXPECT_EQ(href.substr(href.size() - page.hrefSuffix.size()), page.hrefSuffix);
}

std::string deeplyNested(int depth) {
  std::string html;
  for (int i = 0; i < depth; ++i) html += "<div><span>";
  return html + "<a href=\"/deep\">deep</a>";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HTMLLinkScannerHostileTest,
    ::testing::Values(
        // Bytes that are not UTF-8 after an ampersand used to come through as they were.
        HostilePage{"LatinBytesAfterAmpersand", "<a href=\"/x?a=2&\xff\xff\xff\xff" "amp;b\">one</a>", "/x?a=2&", "amp;b"},
        HostilePage{"LatinBytesInText", "<a href=\"/t\">\xfe\xfe text \xc3</a>", "/t", "/t"},
        HostilePage{"BrokenEntity", "<a href=\"&\xff;q\">x</a><base href=\"&\xfe\">", "&", ";q"},
        HostilePage{"TruncatedSequenceAtEnd", "<a href=\"/end\">x\xf0\x9f\x98", "/end", "/end"},
        HostilePage{"ZeroBytes", std::string("<a href=\"/z\0ero\">z</a>", 22), "/z", ""},
        HostilePage{"UnclosedEverything", "<html><<a href=\"/u?x=1&amp;y<table><a name=z></body", "/u?x=1&", ""},
        // Past 256 levels the parser used to stop and drop every later link.
        HostilePage{"DeepNesting", deeplyNested(20000), "/deep", "/deep"}),
    [](const auto& info) { return std::string(info.param.name); });

// Anchors left open nest in one another; each link's text is its own, not all that follows it again
// (which cost time and memory by the square of the page's length).
TEST(HTMLLinkScannerNestingTest, UnclosedAnchorsKeepOnlyTheirOwnText) {
  constexpr int kAnchors = 20000;
  std::string html;
  for (int i = 0; i < kAnchors; ++i) html += "<a href=\"/n\"><div>t ";
  auto result = HTMLLinkScanner::scan(html);
  ASSERT_EQ(result.links.size(), std::size_t(kAnchors));
  for (const auto& link : result.links) {
    ASSERT_EQ(link.href, "/n");
    ASSERT_EQ(link.text, "t");
  }
}

TEST(HTMLLinkScannerNestingTest, TextOfInnerElementsStillCounts) {
  auto result = HTMLLinkScanner::scan("<p><a href=\"/x\">one <b>two<i> three</i></b>\n four</a>"
                                      "<a href=\"/y\"><![CDATA[c]]>d</a></p>");
  ASSERT_EQ(result.links.size(), 2u);
  EXPECT_EQ(result.links[0].text, "one two three four");
  EXPECT_EQ(result.links[1].href, "/y");
}

}  // namespace
}  // namespace platform::ui
