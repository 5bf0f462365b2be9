/*
 * Checks the HTML that StatusPageRenderer builds for a status on the home and search panes, for
 * its mail body, and for the age line below the text. The tests pass in a text, a source, a time,
 * a retweeter and a pair of numbers, then compare the returned string or look for exact fragments
 * of it. Ages are measured from the present time, so the fixture holds a virtual clock set to one
 * fixed second. Pages with links, thumbnails or awkward texts also go through expectSafe, which
 * parses them and checks the addresses and scripts they contain.
 */
#include "Classes/timeline/StatusPageRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "PageChecks.h"
#include "Classes/api/ServiceHosts.h"
#include "Classes/store/PageFonts.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using Pane = StatusPageRenderer::Pane;

// The clock stands at Sun Mar 13 07:06:40 2011 (GMT).
constexpr const char* kNinetySecondsAgo = "Sun Mar 13 07:05:10 +0000 2011";
// The search format puts a comma after the weekday, the day before the month and the zone last, so
// the two panes need different time strings for the same instant.
constexpr const char* kSearchNinetySecondsAgo = "Sun, 13 Mar 2011 07:05:10 +0000";

// The members are built before SetUp and destroyed after TearDown, so both resets of the defaults
// run while the temporary home and the virtual clock are in place.
class StatusPageRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { veltrin::testing::resetStandardUserDefaults(); }
  void TearDown() override { veltrin::testing::resetStandardUserDefaults(); }
  // Checks the links, image sources and scripts of a finished page. The ASSERT leaves only this
  // helper when the page does not parse, and the calling test goes on. The message with front() is
  // evaluated only when the expectation fails, so an empty script list is never read.
  void expectSafe(const std::string& html) {
    auto page = addressesOf(html);
    ASSERT_TRUE(page.parsed);
    for (const auto& href : page.hrefs) EXPECT_TRUE(allowedAddress(href)) << href;
    for (const auto& src : page.sources) EXPECT_TRUE(allowedAddress(src)) << src;
    EXPECT_TRUE(page.scripts.empty()) << page.scripts.front();
  }
  TempHome home;
  VirtualClock clock{1300000000};
};

// Compares the whole page, so a changed blank or line break in the template fails here. The time
// is 90 seconds before the clock, and 90 / 60 rounds down to the "1 minute ago" at the end.
TEST_F(StatusPageRendererTest, HomePlainPageKeepsItsTemplate) {
  const std::string html = StatusPageRenderer::parseWebContent(Pane::Home, "hi @bob", "web", kNinetySecondsAgo, false,
                                                               "", {0, 0});
  EXPECT_EQ(html,
            "<html><meta name='viewport' content='width=device-width;initial-scale=1.0;'><head>\n<style "
            "type=\"text/css\"> \n"
            ".added-marks::before {content: attr(data-marks);}\n"
            "body {font-family: \"Helvetica\", \"Joined Letters\";font-size: 17pt; word-wrap: break-word; overflow-wrap: "
            "break-word; color: rgb(200, 200, 200); "
            "background-color: rgb(26,26,26); padding: 6px;}\n a:link {color: rgb(111, 128, 168); text-decoration: "
            "none;}\n img.special {border: 1px gray solid;}\n .divOuter{display:inline; text-align:center;}\n .box { "
            "display:inline; position:absolute; width:72px; height:72px;}</style>\n</head>\n<body>" + std::string(page_fonts::kParagraphOpen) + "hi <a href = "
            "'profile://bob'><span dir=\"auto\">@bob</span></a></div><p style=\"font-size:15px; color:#777777;\">1 minute ago . web</p></body></html>");
  expectSafe(html);
}

// Covers both panes with and without a retweeter, four pages in all. The age is not looked at, so
// the home time format serves for both panes.
TEST_F(StatusPageRendererTest, EveryPanePageWrapsALongWord) {
  const std::string word(60, 'w');
  for (Pane pane : {Pane::Home, Pane::Search}) {
    for (bool retweet : {false, true}) {
      const std::string html =
          StatusPageRenderer::parseWebContent(pane, word, "web", kNinetySecondsAgo, retweet, "carol", {0, 0});
      const auto body = html.find("body {");
      ASSERT_NE(body, std::string::npos);
      // Cuts out the text from "body {" up to its closing brace, so the property counts only when
      // it stands in the body rule itself and not in another rule of the style sheet.
      EXPECT_NE(html.substr(body, html.find('}', body) - body).find("overflow-wrap: break-word;"), std::string::npos)
          << "pane " << int(pane) << (retweet ? ", retweet" : "");
    }
  }
}

// The first number of the pair picks the look: {1, 0} gives black text on light grey here, where
// {0, 0} gives light text on near black in the plain page test.
TEST_F(StatusPageRendererTest, RetweetPagesNameTheRetweeterWithTwoBlanks) {
  const std::string home = StatusPageRenderer::parseWebContent(Pane::Home, "x", "web", kNinetySecondsAgo, true,
                                                               "carol", {1, 0});
  EXPECT_NE(home.find("color: rgb(0, 0, 0); background-color: rgb(245,245,245); padding: 6px;}\n a:link {color: "
                      "rgb(111, 128, 168);"),
            std::string::npos);
  EXPECT_NE(home.find("Retweeted by  <a href = 'profile://carol'>@carol</a>, 1 minute ago . web</p></body></html>"),
            std::string::npos);
  // The search pane's retweet page is transparent and takes its link colour from the look.
  const std::string search = StatusPageRenderer::parseWebContent(Pane::Search, "x", "web", kSearchNinetySecondsAgo,
                                                                 true, "carol", {1, 0});
  EXPECT_NE(search.find("color: rgb(0, 0, 0); background-color: transparent;}\n a:link {color: rgb(0, 134, 227);"),
            std::string::npos);
  expectSafe(home);
  expectSafe(search);
}

// Each photo address becomes a thumbnail address by its host's own pattern: twitpic.com/abc turns
// into twitpic.com/show/thumb/abc, while yfrog.com/xyz gets ".th.jpg" appended. The second number
// of the pair moves the home pane's bar, 89px for 0 and 265px for 1.
TEST_F(StatusPageRendererTest, PhotoThumbnailsStandInABarByOrientation) {
  const std::string text = "a http://twitpic.com/abc and http://yfrog.com/xyz";
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    const std::string html =
        StatusPageRenderer::parseWebContent(Pane::Home, text, "web", kNinetySecondsAgo, false, "", {1, orientation});
    EXPECT_NE(html.find(orientation == 0 ? "top: 89px;" : "top: 265px;"), std::string::npos);
    EXPECT_NE(html.find("<div id = \"0\" style="), std::string::npos);
    EXPECT_NE(html.find("margin-right:2 px;"), std::string::npos);
    EXPECT_NE(html.find("<div id = \"1\"  style="), std::string::npos) << "the yfrog box keeps its two blanks";
    EXPECT_NE(html.find("margin-right:110 px;"), std::string::npos);
    EXPECT_NE(html.find("url('http://twitpic.com/show/thumb/abc')"), std::string::npos);
    EXPECT_NE(html.find("url('http://yfrog.com/xyz.th.jpg')"), std::string::npos);
    expectSafe(html);
  }
  // The search pane's bar always opens at the portrait height.
  EXPECT_NE(StatusPageRenderer::parseWebContent(Pane::Search, text, "web", kSearchNinetySecondsAgo, false, "", {1, 1})
                .find("top: 89px;"),
            std::string::npos);
}

// Links must be placed by position and not by replacing equal texts: a replacement of "@bob" would
// also hit the start of "@bobby", and a repeated address would be wrapped twice.
TEST_F(StatusPageRendererTest, EachOccurrenceGetsItsOwnAnchor) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The table also fixes where no link starts: inside an address, on a tag that directly follows
  // another tag, on a "#" after "&" or "/", and on a one-letter name. A blank before a tag moves
  // into the anchor, so "go #tag" gets "%20" in its address and no blank outside it.
  const Case cases[] = {
      {"@bob @bobby", "<a href = 'profile://bob'><span dir=\"auto\">@bob</span></a> <a href = 'profile://bobby'><span dir=\"auto\">@bobby</span></a>"},
      {"@Bob @bob", "<a href = 'profile://Bob'><span dir=\"auto\">@Bob</span></a> <a href = 'profile://bob'><span dir=\"auto\">@bob</span></a>"},
      {"http://a.test/x http://a.test/x",
       "<a href = 'http://a.test/x'><span dir=\"auto\">http://a.test/x</span></a> <a href = 'http://a.test/x'><span dir=\"auto\">http://a.test/x</span></a>"},
      {"see http://a.test/@bob/#tag",
       "see <a href = 'http://a.test/@bob/#tag'><span dir=\"auto\">http://a.test/@bob/#tag</span></a>"},
      {"#one#two", "<a href = 'hash://#one'><span dir=\"auto\">#one</span></a>#two"},
      {"go #tag", "go<a href = 'hash://%20#tag'> <span dir=\"auto\">#tag</span></a>"},
      {"&#39; a/#b", "&amp;#39; a/#b"},
      {"@a x", "@a x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string html =
        StatusPageRenderer::parseWebContent(Pane::Home, c.text, "web", kNinetySecondsAgo, false, "", {0, 0});
    // The fragment runs from the opening of the body to the end of the paragraph, so extra text
    // before or after the expected links fails too.
    EXPECT_NE(html.find((std::string("<body>") + std::string(page_fonts::kParagraphOpen)) + c.expected + "</div><p"), std::string::npos) << html;
  }
}

// The text, the source and the retweeter's name carry quotes and tags at once, because each lands
// in a different place of the page: body text, attribute values and the line below. No raw tag
// from them may show up in the result.
TEST_F(StatusPageRendererTest, HostileTextsAreEscapedWhereTheyLand) {
  const char* hostile[] = {
      "it's \"quoted\" <b>bold</b> & more",
      "javascript:alert(1) and http://x.test/a'onmouseover='alert(1)",
      "data:text/html,<script>alert(1)</script> file:///etc/passwd",
      "@a'b #c'd http://x.test/\"><script>",
  };
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    const std::string html = StatusPageRenderer::parseWebContent(Pane::Home, text, "<script>x</script>",
                                                                 kNinetySecondsAgo, true, "e'v\"il", {0, 0});
    expectSafe(html);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    const std::string mail = StatusPageRenderer::parseWebContentEmail(Pane::Home, text, kNinetySecondsAgo, 0, "web.test");
    expectSafe(mail);
    EXPECT_EQ(mail.find("<script"), std::string::npos);
  }
  // The posting client's anchor is rebuilt; the search service's escaped form is read first.
  const std::string search = StatusPageRenderer::parseWebContent(
      Pane::Search, "x", "&lt;a href=&quot;http://c.test/&quot; rel=&quot;nofollow&quot;&gt;Client&lt;/a&gt;",
      kSearchNinetySecondsAgo, false, "", {0, 0});
  // The source arrives with "&lt;" and "&quot;", is unescaped once, and comes out as a new anchor
  // with its address and rel kept.
  EXPECT_NE(search.find(" . <a href=\"http://c.test/\" rel=\"nofollow\">Client</a></p>"), std::string::npos) << search;
}

// Mail links lead to the web host passed as the last argument, where a tag becomes a search with
// "#" written as %23. The time is printed as given with "+0000" taken out, which leaves two blanks
// before the year.
TEST_F(StatusPageRendererTest, MailHTMLLinksTheWebSite) {
  const std::string mail = StatusPageRenderer::parseWebContentEmail(Pane::Home, "hi @bob #tag http://a.test/",
                                                                    "Sun Mar 13 07:05:10 +0000 2011", 1, "web.test");
  EXPECT_EQ(mail,
            "<html><meta name='viewport' content='width=device-width; initial-scale=1.0; maximum-scale=1.0;'><head>\n"
            "<style type=\"text/css\"> \n" +
                std::string(page_fonts::kAddedMarksRule) +
                "body {font-family: \"Helvetica\", \"Joined Letters\"; font-size: 19; word-wrap: break-word; "
                "overflow-wrap: break-word; overflow-wrap: anywhere; color: #000000;}\n a:link "
                "{color: rgb(0, 134, 227); text-decoration: none; font-weight: bold;}</style> \n</head> \n"
                "<body>" + std::string(page_fonts::kParagraphOpen) + "hi <a href = 'http://web.test/bob'><span dir=\"auto\">@bob</span></a>"
                "<a href = 'http://web.test/#search?q=%23tag'> <span dir=\"auto\">#tag</span></a> "
                "<a href = 'http://a.test/'><span dir=\"auto\">http://a.test/</span></a></div>\n\n"
                "<p style=\"color:#777777;\">Sun Mar 13 07:05:10  2011</p></body> \n</html>");
  const std::string dark = StatusPageRenderer::parseWebContentEmail(Pane::Search, "x", "t", 0, "web.test");
  EXPECT_NE(dark.find("color: rgb(0, 0, 0);}\n a:link {color: rgb(57, 153, 189);"), std::string::npos);
  expectSafe(mail);
}

// Ages round down and never go below zero: a time 60 seconds ahead gives "0 seconds ago", and 7199
// seconds give "1 hour ago". Exactly 28 days reads "months ago", while one second less is still "3
// weeks ago". A search time without a zone counts as GMT.
TEST_F(StatusPageRendererTest, AgesReadBothFormatsWithoutTheProcessZone) {
  const char* zone = std::getenv("TZ");
  // Copied into a string, because the pointer from getenv may no longer be valid once the
  // environment changes.
  const std::string zoneBefore = zone ? zone : "(unset)";
  struct Case {
    Pane pane;
    const char* time;
    const char* expected;
  };
  const Case cases[] = {
      {Pane::Home, "Sun Mar 13 07:05:10 +0000 2011", "1 minute ago"},
      {Pane::Home, "Sun Mar 13 07:07:40 +0000 2011", "0 seconds ago"},
      {Pane::Home, "Sun Feb 13 07:06:40 +0000 2011", "months ago"},
      {Pane::Home, "Sun Feb 13 07:06:41 +0000 2011", "3 weeks ago"},
      {Pane::Home, "Sun Mar 13 05:06:41 +0000 2011", "1 hour ago"},
      {Pane::Search, "Sun, 13 Mar 2011 07:05:10 +0000", "1 minute ago"},
      {Pane::Search, "Sun, 13 Mar 2011 07:05:10", "1 minute ago"},
      {Pane::Search, "Sun, 13 Mar 2011 07:06:39 +0000", "1 second ago"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(StatusPageRenderer::getPostedTime(c.pane, c.time), c.expected);
  }
  zone = std::getenv("TZ");
  EXPECT_EQ(zone ? zone : "(unset)", zoneBefore) << "the process zone is never touched";
}

}  // namespace
}  // namespace veltrin::testing
