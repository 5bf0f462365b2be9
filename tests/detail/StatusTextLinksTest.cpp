// What a status's text links, read from every page it is shown in and from its row: a mail address with
// its scheme is one mail link, an "@" inside an address starts no name, and the rest of the text is plain.
// Each page is read with an HTML parser: its links, where they point, and the status's text.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/api/ServiceHosts.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/search/SearchItemMini.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/NearByStatus.h"
#include "Classes/store/SearchItem.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "DetailTestShell.h"
#include "platform/foundation/Text.h"
#include "support/StatusLinkCases.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using testing::StatusLink;
using testing::StatusLinkCase;

constexpr const char* kStatusWritten = "Wed Aug 27 13:08:45 +0000 2008";
constexpr const char* kResultWritten = "Wed, 27 Aug 2008 13:08:45 +0000";

Value statusWithText(const std::string& text) {
  return Value(Dictionary{{"id_str", "10"},
                          {"text", text},
                          {"created_at", kStatusWritten},
                          {"source", "web"},
                          {"user", Value(Dictionary{{"screen_name", "alice"}})}});
}
Value resultWithText(const std::string& text) {
  return Value(Dictionary{
      {"id_str", "11"}, {"text", text}, {"from_user", "alice"}, {"created_at", kResultWritten}, {"source", "web"}});
}

// A link of a page's status text as a browser reads it.
struct PageLink {
  std::string href, shown;
  bool operator==(const PageLink&) const = default;
};
void PrintTo(const PageLink& link, std::ostream* out) { *out << "{" << link.href << ", " << link.shown << "}"; }

struct StatusText {
  bool found = false;
  std::vector<PageLink> links;
  std::string text;  // all of it, links included
};

void readStatusText(xmlNode* node, StatusText& out, bool inLink) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE) {
      const std::string piece = reinterpret_cast<const char*>(node->content);
      out.text += piece;
      if (inLink) out.links.back().shown += piece;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlStrcmp(node->name, BAD_CAST "a") == 0) {
      xmlChar* href = xmlGetProp(node, BAD_CAST "href");
      out.links.push_back({href ? reinterpret_cast<const char*>(href) : "", ""});
      xmlFree(href);
      readStatusText(node->children, out, true);
    } else {
      readStatusText(node->children, out, inLink);
    }
  }
}

xmlNode* firstStatusParagraph(xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    xmlChar* dir = xmlGetProp(node, BAD_CAST "dir");
    const bool paragraph = xmlStrcmp(node->name, BAD_CAST "div") == 0 && dir && xmlStrcmp(dir, BAD_CAST "auto") == 0;
    xmlFree(dir);
    if (paragraph) return node;
    if (xmlNode* inside = firstStatusParagraph(node->children)) return inside;
  }
  return nullptr;
}

// The status's own paragraph of a page: its links and its text.
StatusText statusTextOf(const std::string& html) {
  StatusText out;
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  if (xmlNode* paragraph = doc ? firstStatusParagraph(xmlDocGetRootElement(doc)) : nullptr) {
    out.found = true;
    readStatusText(paragraph->children, out, false);
  }
  xmlFreeDoc(doc);
  return out;
}

// A page of the status's text, how it addresses a name, and the names it lists for a reply to all.
struct ShownPage {
  const char* where;
  std::function<std::string(const std::string& text, std::vector<std::string>* names)> of;
  std::function<std::string(const std::string& name)> profile;
};

std::string profileLink(const std::string& name) { return "profile://" + name; }
std::string webProfile(const std::string& name) { return "http://" + ServiceHosts::current().web + "/" + name; }

// The page of a model object made from the text, which also lists the names of a reply to all.
template <typename Shown>
auto listedPage(Value (*made)(const std::string& text)) {
  return [made](const std::string& text, std::vector<std::string>* names) {
    Shown shown(made(text));
    std::string html;
    if constexpr (requires { shown.getWebText(); }) html = shown.getWebText();
    else html = shown.webText();
    *names = shown.contactsInTweet();
    return html;
  };
}

std::vector<ShownPage> everyPage() {
  using Pane = StatusPageRenderer::Pane;
  return {
      {"home pane", listedPage<MyStatus>(statusWithText), profileLink},
      {"home pane turned, or a long text there",
       [](const std::string& text, std::vector<std::string>*) {
         return StatusPageRenderer::parseWebContent(Pane::Home, text, "web", kStatusWritten, false, "", {0, 1});
       },
       profileLink},
      {"search pane's long text",
       [](const std::string& text, std::vector<std::string>*) {
         return StatusPageRenderer::parseWebContent(Pane::Search, text, "web", kResultWritten, false, "", {0, 0});
       },
       profileLink},
      {"detail", listedPage<MyStatusMini>(statusWithText), profileLink},
      {"detail's long text",
       [](const std::string& text, std::vector<std::string>*) {
         return TweetViewController::parseWebContent(text, "web", kStatusWritten, false, "");
       },
       profileLink},
      {"search result", listedPage<SearchItem>(resultWithText), profileLink},
      {"nearby result", listedPage<NearByStatus>(resultWithText), profileLink},
      {"compact search result", listedPage<SearchItemMini>(resultWithText), profileLink},
      {"mail from the home pane",
       [](const std::string& text, std::vector<std::string>*) {
         return StatusPageRenderer::parseWebContentEmail(Pane::Home, text, kStatusWritten, 0, ServiceHosts::current().web);
       },
       webProfile},
      {"mail from the detail",
       [](const std::string& text, std::vector<std::string>*) {
         return TweetViewController::parseWebContentEmail(text, kStatusWritten);
       },
       webProfile},
  };
}

class StatusTextLinksTest : public ::testing::Test {
 protected:
  testing::DetailTestShell shell_;
};

TEST_F(StatusTextLinksTest, EveryPageLinksAMailAddressAsOneMailLinkAndNoNameInsideIt) {
  for (const StatusLinkCase& c : testing::statusLinkCases()) {
    for (const ShownPage& page : everyPage()) {
      SCOPED_TRACE(std::string(c.name) + " in the " + page.where);
      std::vector<std::string> names = {"(not listed)"};
      const std::string html = page.of(c.text, &names);
      const StatusText read = statusTextOf(html);
      ASSERT_TRUE(read.found) << html;
      std::vector<PageLink> expected;
      std::vector<std::string> expectedNames;
      for (const StatusLink& link : c.links) {
        const bool name = link.kind == StatusLink::Kind::Name;
        expected.push_back({name ? page.profile(link.target) : link.target, link.shown});
        if (name) expectedNames.push_back(link.shown);
      }
      EXPECT_EQ(read.links, expected) << html;
      EXPECT_EQ(read.text, c.text) << "the rest stays the status's own text";
      if (names != std::vector<std::string>{"(not listed)"}) {
        EXPECT_EQ(names, expectedNames) << "a reply to all";
      }
    }
  }
}

// The rows mark what the pages link, so a list and its pane read alike: a tap on an address in a row opens
// no profile either.
TEST_F(StatusTextLinksTest, ARowMarksWhatItsPagesLink) {
  for (const StatusLinkCase& c : testing::statusLinkCases()) {
    SCOPED_TRACE(c.name);
    const auto marked = TweetTextLayout::markedText(c.text, 18, platform::graphics::Color::white());
    struct Marked {
      const char* marker;
      std::string value;
      std::size_t end;
    };
    std::vector<Marked> runs;
    for (std::size_t at = 0; at < marked.length();) {
      platform::foundation::Range run;
      const auto& attributes = marked.attributesAt(at, &run);
      for (const char* marker : {TweetTextLayout::kIsLink, TweetTextLayout::kIsUsername, TweetTextLayout::kIsHashtag}) {
        const std::string* value = attributes.value(marker);
        if (!value) continue;
        // A link laid out in several runs is one link.
        if (!runs.empty() && runs.back().end == run.location && runs.back().marker == marker && runs.back().value == *value)
          runs.back().end = run.end();
        else
          runs.push_back({marker, *value, run.end()});
      }
      at = run.end();
    }
    std::vector<std::pair<std::string, std::string>> found, expected;
    for (const Marked& m : runs) found.emplace_back(m.marker, m.value);
    for (const StatusLink& link : c.links)
      expected.emplace_back(link.kind == StatusLink::Kind::Mail ? TweetTextLayout::kIsLink : TweetTextLayout::kIsUsername,
                            link.shown);
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace veltrin
