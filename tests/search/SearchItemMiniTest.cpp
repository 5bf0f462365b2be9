// The compact search result built from reply fixtures: its fields, position, flags and page.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>


#include "Classes/api/KWJSON.h"
#include "Classes/search/SearchItemMini.h"
#include "SearchTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Value;

// Builds compact search results from JSON text and checks what is derived from them: fields,
// position, mention flag, HTML page and order. The helpers turn a JSON string, or just a tweet
// text, into an item, while the clock and model members supply the current time and the active
// account. Pages are checked by searching for fragments and by parsing them again to look for
// links inside links.
class SearchItemMiniTest : public ::testing::Test {
 protected:
  SearchItemMini make(const std::string& json) {
    auto parsed = KWJSON().objectWithString(json);
    EXPECT_TRUE(parsed) << json;
    // A failed parse is reported above and then replaced by a null value, so the test fails
    // without dereferencing an empty result.
    return SearchItemMini(parsed ? *parsed : Value());
  }
  SearchItemMini withText(const std::string& text) { return make(resultJSON(7, "carol", text)); }
  // This is 59 seconds past 10:00:00 UTC, which gives the "59 seconds ago" expected in the pages.
  VirtualClock clock{1265104800 + 59};
  SearchModelShell model;
};

// Counts anchors opened while another is still open, with libxml2's HTML parser.
int nestedAnchors(const std::string& page) {
  htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  // The callers compare with 0, so a page that cannot be parsed fails the check instead of passing
  // as free of nested links.
  if (!doc) return -1;
  int nested = 0;
  // The lambda has to be a std::function held by reference, because it calls itself for the
  // children.
  std::function<void(xmlNodePtr, int)> walk = [&](xmlNodePtr node, int depth) {
    for (; node; node = node->next) {
      // Depth is the number of anchors open above this node. The copy is raised for the node's
      // children only, so a sibling that follows an anchor is not taken as nested in it.
      int d = depth;
      if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "a") == 0) {
        if (depth > 0) ++nested;
        d = depth + 1;
      }
      walk(node->children, d);
    }
  };
  walk(xmlDocGetRootElement(doc), 0);
  // The nodes belong to the document, so it is freed only after the walk.
  xmlFreeDoc(doc);
  return nested;
}

TEST_F(SearchItemMiniTest, FieldsFromTheResult) {
  // The id is the largest unsigned 64-bit value, which neither a signed integer nor a double could
  // carry exactly.
  SearchItemMini item = make(resultJSON(18446744073709551615ull, "alice", "a &lt;b&gt; &amp; c"));
  EXPECT_EQ(item.ID(), 18446744073709551615ull);
  EXPECT_EQ(item.tweetText(), "a <b> & c");
  EXPECT_EQ(item.screenname(), "alice");
  EXPECT_EQ(item.pImageURL(), "http://img.test/alice_bigger.png");
  EXPECT_TRUE(item.isMyPost());
  // Without a position the text offset is 56; the position cases below expect 76 when there is
  // one.
  EXPECT_EQ(item.textOffSet(), 56);
  EXPECT_FALSE(make(resultJSON(1, "Alice")).isMyPost());
  // No id, or a null one.
  EXPECT_EQ(make(R"({"text":"x","from_user":"b","profile_image_url":"u","created_at":"c","source":"s"})").ID(), 0u);
  EXPECT_EQ(make(R"({"id_str":null,"text":"x","from_user":"b","profile_image_url":"u","created_at":"c","source":"s"})").ID(), 0u);
  // Nulls where texts belong build an empty result, without a crash.
  SearchItemMini empty = make(R"({"id_str":"5","text":null,"from_user":null,"profile_image_url":null,"created_at":null,"source":null})");
  EXPECT_EQ(empty.ID(), 5u);
  EXPECT_EQ(empty.tweetText(), "");
  EXPECT_EQ(nestedAnchors(empty.webText()), 0);
}

struct GeoCase {
  const char* extra;
  const char* lat;
  const char* longt;
  bool geo;
  int offset;
};

TEST_F(SearchItemMiniTest, PositionsFromGeoOrLocation) {
  // Coordinates in "geo" keep their text even when they are refused: a latitude of 0, one beyond
  // 90, or one with trailing letters. A "location" is split at the colon and the comma, which
  // leaves the leading space in " 12.5"; if it is refused, as with 95, both texts stay empty.
  const GeoCase cases[] = {
      {R"("geo":{"coordinates":[0,12.5]})", "0", "12.5", false, 56},
      {R"("geo":{"coordinates":[51.5,-0.1]})", "51.5", "-0.1", true, 76},
      {R"("geo":{"coordinates":[91,10]})", "91", "10", false, 56},
      {R"("geo":{"coordinates":["12.5x",10]})", "12.5x", "10", false, 56},
      {R"("geo":null,"location":"T: 12.5,-3.25")", " 12.5", "-3.25", true, 76},
      {R"("location":"iPhone: 48.85,2.35")", " 48.85", "2.35", true, 76},
      {R"("location":"Berlin")", "", "", false, 56},
      {R"("location":"T: 12.5")", "", "", false, 56},
      {R"("location":"T: 95,3")", "", "", false, 56},
      {R"("location":null)", "", "", false, 56},
  };
  for (const GeoCase& c : cases) {
    SCOPED_TRACE(c.extra);
    SearchItemMini item = make(resultJSON(3, "bob", "", c.extra));
    EXPECT_EQ(item.lat().text(), c.lat);
    EXPECT_EQ(item.longt().text(), c.longt);
    EXPECT_EQ(item.geoEnabled(), c.geo);
    EXPECT_EQ(item.textOffSet(), c.offset);
  }
}

TEST_F(SearchItemMiniTest, MentionsOfTheActiveAccountAreExact) {
  model.username = "bob";
  // The exclamation mark ends the name, whereas the extra letters in "@bobby" make it a different
  // one.
  EXPECT_TRUE(withText("hi @bob!").isMentioned());
  EXPECT_FALSE(withText("hi @Bob").isMentioned());
  EXPECT_FALSE(withText("hi @bobby").isMentioned());
  // With no active account, no text can count as a mention.
  model.username.reset();
  EXPECT_FALSE(withText("hi @bob").isMentioned());
}

TEST_F(SearchItemMiniTest, PagesLinkEachSpanOnceAndEscapeEveryText) {
  struct PageCase {
    const char* text;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  // The repeated and overlapping spans matter most: "@ann" must not be linked again inside
  // "@annie" or inside a link already made. The other cases cover escaping, a script scheme that
  // must stay plain text, and a tag at the very start.
  const PageCase cases[] = {
      {"a<b", {"a&lt;b"}, {"a<b"}},
      {"@ann and @ann again",
       {"<a href = 'profile://ann'><span dir=\"auto\">@ann</span></a> and <a href = 'profile://ann'><span dir=\"auto\">@ann</span></a>"}, {}},
      {"@ann @annie", {"profile://ann'><span dir=\"auto\">@ann</span></a>", "profile://annie'><span dir=\"auto\">@annie</span></a>"}, {}},
      {"see http://x.test/a and http://x.test/a", {"<a href = 'http://x.test/a'>"}, {}},
      {"javascript://alert(1) here", {}, {"<a href = 'javascript"}},
      {"http://x.test/?q='\"><script>", {}, {"<script>", "'\"><"}},
      {"#tag start", {"hash://#tag"}, {}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string json;
    // Quotes are the only characters in these texts that JSON needs escaped; a new case with a
    // backslash or a control character would need more here.
    for (char ch : std::string(c.text)) json += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    SearchItemMini item = withText(json);
    const std::string page = item.webText();
    for (const char* part : c.present) EXPECT_NE(page.find(part), std::string::npos) << page;
    for (const char* part : c.absent) EXPECT_EQ(page.find(part), std::string::npos) << page;
    EXPECT_EQ(nestedAnchors(page), 0) << page;
    EXPECT_TRUE(page.ends_with("</p></body></html>")) << page;
    EXPECT_NE(page.find("59 seconds ago . web"), std::string::npos) << page;
  }
  // Repeated names are kept, in text order.
  EXPECT_EQ(withText("@ann twice @ann").contactsInTweet(), (std::vector<std::string>{"@ann", "@ann"}));
}

TEST_F(SearchItemMiniTest, OrderByUnsignedID) {
  // Read as signed, the larger id would be -1 and sort before 5.
  SearchItemMini a = make(resultJSON(5)), b = make(resultJSON(18446744073709551615ull));
  EXPECT_EQ(a.compare(b), -1);
  EXPECT_EQ(b.compare(a), 1);
  EXPECT_EQ(a.compare(a), 0);
}

}  // namespace
}  // namespace veltrin::testing
