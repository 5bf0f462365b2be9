// The detail screen's own pages: the long-text page (footer, retweet line, thumbnail boxes, one anchor per
// span), the tweet mail's body, the ages they show, and reading the long-text service's reply.
#include <gtest/gtest.h>

#include "Classes/api/ServiceHosts.h"
#include "Classes/detail/LongTextReader.h"
#include "Classes/detail/TweetViewController.h"
#include "DetailTestShell.h"
#include "ParsedPage.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using testing::ParsedPage;
using testing::VirtualClock;

// The same moment as kCreatedText in seconds since 1970. The two change together, because the
// tests set the clock from the number and hand the text to the code.
constexpr double kCreated = 1219842525;  // "Wed Aug 27 13:08:45 +0000 2008"
constexpr const char* kCreatedText = "Wed Aug 27 13:08:45 +0000 2008";

TEST(LongTextPageTest, FooterRetweetLineAndOneAnchorPerSpan) {
  testing::DetailTestShell shell;
  VirtualClock clock(kCreated + 120);
  // Holds one of each thing the page must tell apart: an address with an ampersand, two names that
  // differ only in case, a tag, markup, and a script address that must stay plain text.
  const std::string text = "Read http://a.example/x?y=1&z=2 by @Ann and @ann #Topic <b>\"q\"</b> javascript:alert(1)";
  for (bool retweet : {false, true}) {
    SCOPED_TRACE(retweet ? "retweet" : "plain");
    std::string html = TweetViewController::parseWebContent(text, "<a href=\"http://client.example/\">Client</a>",
                                                            kCreatedText, retweet, "carl");
    ParsedPage page(html);
    // Attribute values in document order as the parser decodes them, so an escaped ampersand in
    // the page compares as a plain one.
    auto links = page.all("//a/@href");
    // The text's four spans, the client, and for a retweet the retweeter; javascript: is no link.
    ASSERT_EQ(links.size(), retweet ? 6u : 5u) << html;
    EXPECT_EQ(links[0], "http://a.example/x?y=1&z=2");
    // The name keeps its case as typed, and the second mention gets its own anchor instead of
    // being merged with the first.
    EXPECT_EQ(links[1], "profile://Ann");
    EXPECT_EQ(links[2], "profile://ann");
    EXPECT_EQ(links[3], "hash:// #Topic") << "the sign's neighbour belongs to the tag's match";
    EXPECT_TRUE(page.all("//b").empty()) << "the text's markup stays text";
    auto footer = page.all("//p");
    ASSERT_EQ(footer.size(), 1u);
    if (retweet) {
      // The paragraph's text with its anchors flattened; the clock stands 120 seconds after the
      // creation time, hence the 2 minutes. The doubled space after "by" is part of the expected
      // page.
      EXPECT_EQ(footer[0], "Retweeted by  @carl, 2 minutes ago . Client");
      // These look at the raw page instead of the parsed one, so quoting and spacing count too.
      EXPECT_NE(html.find("Retweeted by  <a href = 'profile://carl'>@carl</a>, "), std::string::npos);
      EXPECT_NE(html.find("width=device-width;initial-scale=1.0;"), std::string::npos);
    } else {
      EXPECT_EQ(footer[0], "2 minutes ago . Client");
      EXPECT_NE(html.find("\n\n<p style=\"font-size:15px; color:#777777;\">"), std::string::npos);
      EXPECT_NE(html.find("maximum-scale=1.0;"), std::string::npos);
    }
    EXPECT_NE(html.find("width:96px"), std::string::npos);
    // The two closing tags are 7 characters each, so nothing may follow them in the page.
    EXPECT_EQ(html.substr(html.size() - 14), "</body></html>");
  }
}

TEST(LongTextPageTest, PhotoLinksGiveNumberedBoxesAfterTheFooter) {
  testing::DetailTestShell shell;
  VirtualClock clock(kCreated);
  std::string html = TweetViewController::parseWebContent("two http://twitpic.com/abc and http://img.ly/def", "web",
                                                          kCreatedText, false, "");
  auto footer = html.find("<p style=");
  auto outer = html.find("<div class='divOuter'>");
  ASSERT_NE(outer, std::string::npos) << html;
  // A missing footer gives npos, the largest value, so this comparison fails in that case as well.
  EXPECT_LT(footer, outer);
  ParsedPage page(html);
  // The boxes are numbered from 0 in the order in which the photo links appear in the text.
  EXPECT_EQ(page.all("//div[@class='divOuter']/div/@id"), (std::vector<std::string>{"0", "1"}));
  auto styles = page.all("//div[@class='divOuter']/div/@style");
  ASSERT_EQ(styles.size(), 2u);
  // The margin depends on the box's place: 2 px after the first, and 110 px after the second,
  // which ends the row.
  EXPECT_NE(styles[0].find("margin-right:2 px"), std::string::npos) << styles[0];
  EXPECT_NE(styles[1].find("margin-right:110 px"), std::string::npos) << styles[1];
  EXPECT_EQ(page.all("//div[@class='divOuter']/div/a/@href"),
            (std::vector<std::string>{"http://twitpic.com/abc", "http://img.ly/def"}));
}

TEST(LongTextPageTest, Ages) {
  // Seconds from the creation time to the clock. A time in the future counts as 0 seconds, one is
  // singular, and parts are cut off: 2419199 is one second short of 28 days and still gives 3
  // weeks. From 28 days on no number is shown.
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{-30, "0 seconds ago"},   {1, "1 second ago"},        {59, "59 seconds ago"},
               {60, "1 minute ago"},     {7200, "2 hours ago"},      {86400, "1 day ago"},
               {2419199, "3 weeks ago"}, {2419200, "months ago"}};
  for (const Case& c : cases) {
    VirtualClock clock(kCreated + c.seconds);
    EXPECT_EQ(TweetViewController::getPostedTime(kCreatedText), c.text) << c.seconds;
  }
  // An offset other than +0000 is honoured, whatever zone the process runs in.
  VirtualClock clock(kCreated + 60);
  // 15:08:45 at +0200 is 13:08:45 at +0000, one minute before the clock.
  EXPECT_EQ(TweetViewController::getPostedTime("Wed Aug 27 15:08:45 +0200 2008"), "1 minute ago");
}

TEST(LongTextPageTest, TheTweetMailBody) {
  for (int theme : {0, 1}) {
    testing::DetailTestShell shell;
    shell.theme = theme;
    std::string html = TweetViewController::parseWebContentEmail("hi @bob #news http://x.example/a <i>x</i>", kCreatedText);
    ParsedPage page(html);
    // Asked for instead of written out, so the expected links follow whichever host is configured.
    const std::string web = ServiceHosts::current().web;
    auto links = page.all("//a/@href");
    ASSERT_EQ(links.size(), 3u) << html;
    EXPECT_EQ(links[0], "http://" + web + "/bob");
    // A search from the end limited to position 0 is a prefix test; the encoding of the tag after
    // "q=" is left open.
    EXPECT_EQ(links[1].rfind("http://" + web + "/#search?q=", 0), 0u) << links[1];
    EXPECT_EQ(links[2], "http://x.example/a");
    EXPECT_TRUE(page.all("//i").empty());
    // The mail carries the date and not an age, so this test sets no clock. The zone offset is
    // taken out of the text, and the spaces on both sides of it remain.
    EXPECT_EQ(page.all("//p"), std::vector<std::string>{"Wed Aug 27 13:08:45  2008"});
    EXPECT_NE(html.find(theme == 1 ? "rgb(0, 134, 227)" : "rgb(57, 153, 189)"), std::string::npos);
  }
}

TEST(LongTextReaderTest, ContentOfReplies) {
  // An empty optional means there is no usable content, an empty string means there is content
  // with nothing in it. The element must be closed to count: text cut off inside it is lost, but a
  // reply cut off after it still gives the text. An external entity adds nothing, so the file it
  // names never shows up in the result.
  struct Case {
    const char* xml;
    std::optional<std::string> content;
  } cases[] = {
      {"<twitlonger><post><content>the full text</content></post></twitlonger>", "the full text"},
      {"<twitlonger><post><content>a &amp; b &lt;c&gt; &#233;</content></post></twitlonger>", "a & b <c> \xC3\xA9"},
      {"<r><content><![CDATA[<b>kept</b>]]></content></r>", "<b>kept</b>"},
      {"<r><content>cut off", std::nullopt},
      {"<r><content>ended</content><more>cut", "ended"},
      {"<r><other>no content</other></r>", std::nullopt},
      {"<r><content/></r>", ""},
      {"not xml", std::nullopt},
      {"", std::nullopt},
      {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><content>&x;</content></r>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongTextReader::contentOf(c.xml), c.content) << c.xml;
  }
}

}  // namespace
}  // namespace veltrin
