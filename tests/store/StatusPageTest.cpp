/*
 * Checks the HTML pages built by the status types, both as exact text and as parsed documents. The
 * fixture makes status and search JSON under a fixed clock, and the tests turn it into status
 * objects and take their pages. expectGolden compares a page with a stored file, while
 * expectSafePage sends it through parse, which uses collect to gather links, text and script
 * counts from the libxml2 tree. One test calls PageEscaping directly to check the closing of
 * text-direction marks.
 */
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "Classes/api/StringUtils.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/NearByStatus.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PageFonts.h"
#include "Classes/store/SearchItem.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/store/TweetTextScanner.h"
#include "FakeModelApp.h"
#include "ModelFixtures.h"
#include "support/VirtualClock.h"
#include "platform/foundation/ServiceTime.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::ServiceTime;
using platform::foundation::Value;
using testing::FakeModelApp;
using testing::fixture;

constexpr const char* kClient = "<a href=\"http://client.example/\" rel=\"nofollow\">Client</a>";

// Statuses written five minutes before the virtual now.
class StatusPageTest : public ::testing::Test {
 protected:
  // The clock stands at 13:13:45, so pages can't vary with the time of the run. clock_ is declared
  // before app_ and is therefore constructed first, which means the virtual time is set before
  // FakeModelApp starts.
  StatusPageTest() : clock_(ServiceTime::parseCreatedAt(kWritten).value_or(0) + 300) {}

  static constexpr const char* kWritten = "Wed Aug 27 13:08:45 +0000 2008";

  static Value status(const std::string& text, const std::string& author = "alice") {
    return Value(Dictionary{{"id_str", "10"},
                            {"text", text},
                            {"created_at", kWritten},
                            {"source", kClient},
                            {"user", Value(Dictionary{{"screen_name", author}})}});
  }
  // A search result is flat where a status nests its user, writes the date in another format and
  // carries its source escaped. Keys in extra replace the defaults.
  static Value searchResult(const std::string& text, Dictionary extra = {}) {
    Dictionary result{{"id_str", "11"},
                      {"text", text},
                      {"from_user", "alice"},
                      {"created_at", "Wed, 27 Aug 2008 13:08:45 +0000"},
                      {"source", "&lt;a href=&quot;http://client.example/&quot;&gt;Client&lt;/a&gt;"}};
    for (const auto& [key, value] : extra) result.set(key, value);
    return Value(std::move(result));
  }

  testing::VirtualClock clock_;
  FakeModelApp app_;
};

// Compares with the golden file; VELTRIN_UPDATE_GOLDEN=1 rewrites it instead.
void expectGolden(const std::string& html, const std::string& name) {
  const std::string path = testing::storeDataPath("pages/" + name);
  // Only the presence of the variable counts, so an empty value also switches to writing. In that
  // mode nothing is compared.
  if (std::getenv("VELTRIN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << html;
    return;
  }
  EXPECT_EQ(html, testing::readStoreData("pages/" + name)) << name;
}

struct ParsedPage {
  int errors = 0;
  std::vector<std::string> hrefs;
  std::string text;  // the visible text of the body
  // Counts script elements and also attributes whose names begin with "on", such as onclick.
  int scripts = 0;
};

// The loop handles siblings and recursion handles children, so call depth follows the nesting of
// the page, not its length. A null node ends the walk at once.
void collect(xmlNode* node, ParsedPage& page) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      const std::string name = reinterpret_cast<const char*>(node->name);
      if (name == "script") ++page.scripts;
      for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        const std::string attributeName = reinterpret_cast<const char*>(attribute->name);
        if (attributeName.starts_with("on")) ++page.scripts;
        if (name == "a" && attributeName == "href") {
          // This is a new string that must be released with xmlFree, and it can be null for an
          // empty attribute. Entities are already resolved in it, so hrefs hold the real link
          // targets.
          xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
          page.hrefs.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
          xmlFree(value);
        }
      }
    } else if (node->type == XML_TEXT_NODE && node->parent && xmlStrcmp(node->parent->name, BAD_CAST "style") != 0) {
      // Style content is left out so that a search of the text can't match CSS.
      page.text += reinterpret_cast<const char*>(node->content);
    }
    collect(node->children, page);
  }
}

// libxml2 recovers from bad markup and still returns a tree, so the error handler, not the result,
// tells whether a page is well formed. Each error it doesn't ignore is counted and also raised as
// a test failure with its message.
ParsedPage parse(const std::string& html) {
  ParsedPage page;
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  xmlSetStructuredErrorFunc(&page, [](void* counted, xmlErrorPtr error) {
    const std::string message = error && error->message ? error->message : "?";
    // The compact and nearby templates put their viewport meta before <head>, as the screens expect.
    if (message.find("misplaced <head> tag") != std::string::npos) return;
    ++static_cast<ParsedPage*>(counted)->errors;
    ADD_FAILURE() << "HTML error: " << message;
  });
  htmlDocPtr document = htmlCtxtReadMemory(context, html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                                           HTML_PARSE_NONET);
  // The handler holds a pointer to the local page, so it must be removed before this function
  // returns, or a later parse could write through a dangling pointer.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (document == nullptr) {
    ++page.errors;
  } else {
    collect(xmlDocGetRootElement(document), page);
    // The tree doesn't belong to the parser context; each has to be freed on its own.
    xmlFreeDoc(document);
  }
  htmlFreeParserCtxt(context);
  return page;
}

// Parses without errors, runs nothing, and links only by the allowed schemes (or relatively).
void expectSafePage(const std::string& html) {
  const ParsedPage page = parse(html);
  EXPECT_EQ(page.errors, 0) << html;
  EXPECT_EQ(page.scripts, 0) << html;
  static const std::set<std::string> kAllowed = {"http", "https", "ftp", "profile", "hash"};
  for (const std::string& href : page.hrefs) {
    const std::size_t colon = href.find(':');
    const std::size_t slash = href.find('/');
    // No colon, or a slash before the first one, means there is no scheme: a/b:c has its slash at
    // 1 and its colon at 3 and is skipped as relative. In javascript:x there is no slash, so
    // javascript is looked up and refused.
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon)) continue;
    std::string scheme = href.substr(0, colon);
    // Schemes ignore case, so they are lowered before the lookup. The cast is needed because
    // tolower is undefined for negative char values.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(kAllowed.count(scheme)) << href;
  }
}

TEST_F(StatusPageTest, GoldenPages) {
  struct Case {
    const char* file;
    std::string html;
  };
  MyStatus plain(fixture("statuses.json", "plain"));
  MyStatus retweet(fixture("statuses.json", "retweet"));
  MyStatus photos(status("shots http://twitpic.com/abc12 http://yfrog.com/xyz "
                         "http://img.ly/q9 and http://tweetphoto.com/55"));
  MyStatus repeated(status("http://a.example/x and http://a.example/x www.b.example/x www.b.example/x"));
  MyStatus names(status("@bob @bobby @Bob #bob"));
  MyStatusMini compactPhotos(status("two http://twitpic.com/p1 http://twitpic.com/p2 www.c.example"));
  MyStatusMini compactRetweet(fixture("statuses.json", "retweet"));
  SearchItem search(searchResult("near @bob http://twitpic.com/p1 #here"));
  NearByStatus place(searchResult("here I am", {{"geo", nullptr}, {"location", "ÜT: 52.52,13.40"}}));
  const Case cases[] = {
      {"plain.html", plain.getWebText()},
      {"retweet.html", retweet.getWebText()},
      {"photos.html", photos.getWebText()},
      {"repeated-links.html", repeated.getWebText()},
      {"names.html", names.getWebText()},
      {"compact-photos.html", compactPhotos.getWebText()},
      {"compact-retweet.html", compactRetweet.getWebText()},
      {"search.html", search.webText()},
      {"place.html", place.webText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    expectGolden(c.html, c.file);
    expectSafePage(c.html);
  }
  // Names that differ only in case are separate contacts, kept in text order, and #bob adds none.
  EXPECT_EQ(names.contactsInTweet(), (std::vector<std::string>{"@bob", "@bobby", "@Bob"}));
}

TEST_F(StatusPageTest, EachSpanIsWrappedOnce) {
  MyStatus repeated(status("http://a.example/x http://a.example/x"));
  const std::string page = repeated.getWebText();
  const std::string anchor = "<a href = 'http://a.example/x'><span dir=\"auto\">http://a.example/x</span></a>";
  // Replacing the link's text throughout the page once per link would wrap the first anchor again.
  // Requiring both anchors side by side, right up to the closing div, rules that out.
  EXPECT_NE(page.find(anchor + " " + anchor + "</div><p"), std::string::npos) << page;

  MyStatus names(status("@bob @bobby"));
  EXPECT_NE(names.getWebText().find(
                "<a href = 'profile://bob'><span dir=\"auto\">@bob</span></a> <a href = 'profile://bobby'><span dir=\"auto\">@bobby</span></a></div><p"),
            std::string::npos);
  EXPECT_EQ(names.contactsInTweet(), (std::vector<std::string>{"@bob", "@bobby"}));

  // a name or tag inside a link belongs to the link
  MyStatus inLink(status("http://x.example/@bob#top @bob"));
  const std::string linked = inLink.getWebText();
  EXPECT_NE(linked.find("<a href = 'http://x.example/@bob#top'><span dir=\"auto\">http://x.example/@bob#top</span></a> "
                        "<a href = 'profile://bob'><span dir=\"auto\">@bob</span></a>"),
            std::string::npos)
      << linked;
  EXPECT_EQ(inLink.contactsInTweet(), (std::vector<std::string>{"@bob"}));
}

TEST_F(StatusPageTest, AnchorsKeepTheirDocumentedForms) {
  struct Case {
    const char* text;
    bool compact;
    const char* expected;
  };
  const Case cases[] = {
      {"go www.x.example/a", false, "go <a href = 'http://www.x.example/a'><span dir=\"auto\">www.x.example/a</span></a>"},
      {"go www.x.example/a", true, "go <a href = 'http://www.x.example/a'><span dir=\"auto\">www.x.example/a</span></a>"},
      {"a #tag", false, "a<a href = 'hash:// #tag'> <span dir=\"auto\">#tag</span></a>"},
      {"#first", true, "<a href = 'hash://#first'><span dir=\"auto\">#first</span></a>"},
      {"a ＃全角", false, "a<a href = 'hash:// ＃全角'> <span dir=\"auto\">＃全角</span></a>"},
      {"x&#38; a/#b c#d", false, "x&amp;#38; a/#b c#d"},
      {"@ab @cd @ab", true,
       "<a href = 'profile://ab'><span dir=\"auto\">@ab</span></a> <a href = 'profile://cd'><span dir=\"auto\">@cd</span></a> "
       "<a href = 'profile://ab'><span dir=\"auto\">@ab</span></a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string page =
        c.compact ? MyStatusMini(status(c.text)).getWebText() : MyStatus(status(c.text)).getWebText();
    // The body tag and paragraph opening in front tie the expected markup to the start of the
    // text. What follows it isn't compared.
    EXPECT_NE(page.find((std::string("<body>") + std::string(page_fonts::kParagraphOpen)) + c.expected), std::string::npos) << page;
    expectSafePage(page);
  }
  MyStatusMini contacts(status("@ab @cd @ab"));
  contacts.getWebText();
  EXPECT_EQ(contacts.contactsInTweet(), (std::vector<std::string>{"@ab", "@cd", "@ab"}));
}

TEST_F(StatusPageTest, HostileTextIsEscapedWhereItLands) {
  // The text mixes a script element, quotes inside links, other schemes without a link form, and
  // quotes touching a tag and a name, so each place where text lands in a page meets characters
  // special to it.
  const std::string hostile =
      "<script>alert(1)</script> http://x.example/a'onmouseover='alert(1)' javascript:alert(document.cookie) "
      "data:text/html,hi \"quoted\" <b>#x'y</b> @a\"b http://twitpic.com/a'b\"c";
  MyStatus timeline(status(hostile));
  MyStatusMini compact(status(hostile));
  SearchItem search(searchResult(hostile));
  NearByStatus nearby(searchResult(hostile));
  for (const std::string& page :
       {timeline.getWebText(), compact.getWebText(), search.webText(), std::string(nearby.webText())}) {
    expectSafePage(page);
    const ParsedPage parsed = parse(page);
    EXPECT_NE(parsed.text.find("<script>alert(1)</script>"), std::string::npos) << "shown as text";
    EXPECT_NE(parsed.text.find("javascript:alert(document.cookie)"), std::string::npos);
    bool sawQuoteLink = false;
    for (const std::string& href : parsed.hrefs) {
      // The href is written in single quotes, so an unescaped quote would end it early and turn
      // onmouseover into an attribute. The link keeps its inner quotes but not the one at its end.
      if (href == "http://x.example/a'onmouseover='alert(1)") sawQuoteLink = true;
    }
    EXPECT_TRUE(sawQuoteLink) << page;
  }
}

TEST_F(StatusPageTest, HostileSourceAndRetweeterAreEscaped) {
  Value json = status("hi");
  json.asDictionary()->set("source", "<a href=\"javascript:alert(1)\" onclick=\"x()\">Evil</a><script>x()</script>");
  MyStatus odd(json);
  std::string page = odd.getWebText();
  expectSafePage(page);
  EXPECT_EQ(page.find("<script"), std::string::npos);

  // A link whose scheme isn't allowed loses its anchor, and only the client's name stays as plain
  // text.
  json.asDictionary()->set("source", "<a href=\"javascript:alert(1)\">Evil</a>");
  page = MyStatus(json).getWebText();
  EXPECT_NE(page.find(" . Evil</p>"), std::string::npos) << page;

  // The outer user is the retweeter. The quote and bracket in the name would end a single-quoted
  // attribute and its tag if they were left unescaped.
  Value rt = Value(Dictionary{{"id_str", "3"},
                              {"user", Value(Dictionary{{"screen_name", "x'><script>y()</script>"}})},
                              {"retweeted_status", status("hi")}});
  page = MyStatus(rt).getWebText();
  expectSafePage(page);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  page = MyStatusMini(rt).getWebText();
  expectSafePage(page);
}

// What a status's text leaves open ends where the row ends it: an embedding or override at the next link,
// @name or #tag, and anything, an isolate too, at the end of its line, innermost first.
TEST_F(StatusPageTest, WhatTheTextLeavesOpenIsClosedAtEachEntityAndLineEnd) {
  const struct {
    const char* name;
    const char* text;
    // The expected text, with each entity in square brackets and the closing marks in place. In
    // the first row U+202C closes the override before the name; in the second the isolate spans
    // the name and U+2069 comes at the line's end. An isolate inside an override closes first, so
    // U+2069 precedes U+202C.
    const char* marked;
  } cases[] = {
      {"an override before a name", "\u202Esee @farah end", "\u202Esee \u202C[@farah] end"},
      {"an isolate over a name to its line's end", "\u2067see @farah end\nnext", "\u2067see [@farah] end\u2069\nnext"},
      {"an isolate at the text's end", "\u2068see #tag", "\u2068see[ #tag]\u2069"},
      {"an override inside an isolate", "\u2067\u202Ex\r\ny", "\u2067\u202Ex\u202C\u2069\r\ny"},
      {"an isolate inside an override", "\u202E\u2066x\u2029y", "\u202E\u2066x\u2069\u202C\u2029y"},
      {"two isolates", "\u2067\u2066x @farah\ny", "\u2067\u2066x [@farah]\u2069\u2069\ny"},
      {"an isolate closed by the text", "\u2067x\u2069 y\nz", "\u2067x\u2069 y\nz"},
      {"a closing mark with nothing open", "x\u2069\u202C y", "x\u2069\u202C y"},
      {"markup beside an isolate", "<b>\u2067</b>\n&", "&lt;b&gt;\u2067&lt;/b&gt;\u2069\n&amp;"},
  };
  // The markup with the marks the page adds in its place (inline) or left out.
  auto added = [](std::string markup, bool inline_) {
    // Added marks sit in the data-marks attribute of an empty span. With inline_ true the marks
    // replace the span, showing where they act; with false the span vanishes.
    const std::string open = "<span class=\"added-marks\" data-marks=\"", close = "\"></span>";
    for (std::size_t at = markup.find(open); at != std::string::npos; at = markup.find(open, at)) {
      const std::size_t end = markup.find(close, at);
      if (end == std::string::npos) break;
      const std::string marks = markup.substr(at + open.size(), end - at - open.size());
      markup.replace(at, end + close.size() - at, inline_ ? marks : "");
      // Moves past marks just inserted. When the span is only removed, at stays put, so a span
      // right behind it is still found.
      at += inline_ ? marks.size() : 0;
    }
    return markup;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string markup =
        PageEscaping::statusText(c.text, [](std::string& out, const TweetSpan& span) { out += "[" + span.text + "]"; });
    // Each line break is a <br>.
    auto replaced = [](std::string text, const std::vector<std::string>& what, const std::string& with) {
      // The order of what matters: the two-character line break must come first, or each half
      // would become its own break.
      for (const std::string& one : what)
        for (std::size_t at = text.find(one); at != std::string::npos; at = text.find(one, at + with.size()))
          text.replace(at, one.size(), with);
      return text;
    };
    EXPECT_EQ(added(markup, true), replaced(c.marked, {"\r\n", "\n", "\r", "\u2029"}, "<br>"));
    // The marks stand out of the page's text: what it holds is the status's own letters.
    std::string text = replaced(added(markup, false), {"[", "]"}, "");
    // Unescaping comes last, so that markup typed in a status can't be taken for a break made by
    // the page.
    EXPECT_EQ(unescapeHTML(replaced(text, {"<br>"}, "\n")), replaced(c.text, {"\r\n", "\r", "\u2029"}, "\n"));
  }
}

// A long unbroken word wraps inside every page rather than widening it: the page's body says so.
TEST_F(StatusPageTest, EveryPageWrapsALongWord) {
  const std::string word(60, 'w');
  MyStatus timeline(status(word));
  MyStatus retweet(fixture("statuses.json", "retweet"));
  MyStatusMini compact(status(word));
  MyStatusMini compactRetweet(fixture("statuses.json", "retweet"));
  SearchItem search(searchResult(word));
  NearByStatus place(searchResult(word, {{"geo", nullptr}, {"location", "ÜT: 52.52,13.40"}}));
  const std::pair<const char*, std::string> pages[] = {
      {"home pane", timeline.getWebText()},       {"home pane retweet", retweet.getWebText()},
      {"detail", compact.getWebText()},           {"detail retweet", compactRetweet.getWebText()},
      {"search", search.webText()},               {"nearby", place.webText()},
  };
  for (const auto& [label, html] : pages) {
    SCOPED_TRACE(label);
    const std::size_t body = html.find("body {");
    ASSERT_NE(body, std::string::npos) << html;
    // Only the text up to the first closing brace is searched, so the same declaration in another
    // rule doesn't count.
    const std::string rule = html.substr(body, html.find('}', body) - body);
    EXPECT_NE(rule.find("overflow-wrap: break-word;"), std::string::npos) << rule;
    EXPECT_NE(rule.find("word-wrap: break-word;"), std::string::npos) << rule;
  }
}

TEST_F(StatusPageTest, ThemeAndOrientationChooseColoursAndBar) {
  // Theme 2 mixes the other two: text and box colours of theme 0 on the background of theme 1. A
  // single light or dark switch couldn't produce all three rows.
  struct Case {
    int theme;
    const char* text;
    const char* background;
    const char* box;
  };
  const Case cases[] = {{1, "rgb(0, 0, 0)", "rgb(245,245,245)", "rgb(238, 238, 238)"},
                        {0, "rgb(200, 200, 200)", "rgb(26,26,26)", "rgb(51, 51, 51)"},
                        {2, "rgb(200, 200, 200)", "rgb(245,245,245)", "rgb(51, 51, 51)"}};
  for (const Case& c : cases) {
    app_.theme = c.theme;
    const std::string page = MyStatus(status("http://twitpic.com/a")).getWebText();
    EXPECT_NE(page.find(std::string("color: ") + c.text + "; background-color: " + c.background + ";"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(std::string("background-color:") + c.box + ";"), std::string::npos);
  }
  // The status is built anew after each change of orientation. It needs a photo link, because a
  // page of plain text has no fixed-position element, as the last check shows.
  app_.orientation = 1;
  EXPECT_NE(MyStatus(status("http://twitpic.com/a")).getWebText().find("top: 265px;"), std::string::npos);
  app_.orientation = 0;
  EXPECT_NE(MyStatus(status("http://twitpic.com/a")).getWebText().find("top: 89px;"), std::string::npos);
  EXPECT_EQ(MyStatus(status("plain")).getWebText().find("position: fixed"), std::string::npos);
}

}  // namespace
}  // namespace veltrin
