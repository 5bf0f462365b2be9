// Selection on generated pages against two references: libxml2's parsers with XPath, and a tree built from
// python3's html.parser events. Elements are compared by the source offset of their opening tag, in order.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "DocumentRoot.h"
#include "Element.h"
#include "support/env/BuildFolders.h"

namespace veltrin {
namespace {

// Generates random pages, runs one table of selectors over them in three ways and requires the
// same elements in the same order. PageGenerator writes a page and notes, per data-n number, where
// that element's opening tag starts. The case table pairs a selector with an XPath of the same
// meaning, and two helpers turn the references' answers into lists of data-n values. The test
// builds such a list from selectElements(), compares all three and checks ranges against the noted
// offsets. Numbers must therefore be unique within a page, and the table's order is what ties an
// html.parser answer to its selector.
struct Page {
  std::string text;
  std::map<std::string, std::uint32_t> offsetOf;  // data-n → offset of the opening tag
};

// Well-formed pages: every element numbered by data-n. XHTML closes everything; HTML leaves out the end
// tags of p elements followed by another p or by the end of their parent, and writes names in mixed case.
class PageGenerator {
 public:
  PageGenerator(unsigned seed, bool xhtml) : random_(seed), xhtml_(xhtml) {}

  Page make() {
    // The page alone is reset: random_ and counter_ run on, so a second call would give a
    // different page with higher numbers.
    page_ = {};
    page_.text = "<html data-n='h'><body data-n='b'>";
    page_.offsetOf["h"] = 0;
    // The html tag written above is 17 characters long, so body starts at 17; a change to that
    // literal must change this number too.
    page_.offsetOf["b"] = 17;
    block(0);
    page_.text += "</body></html>";
    return page_;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // In HTML each letter is raised with a chance of one in three, drawn afresh per call, so an end
  // tag can differ in case from its start tag. XHTML names must match exactly and draw nothing, so
  // one seed gives different pages in the two modes.
  std::string name(const std::string& tag) {
    if (xhtml_) return tag;
    std::string written = tag;
    for (auto& c : written) {
      if (pick(3) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return written;
  }

  // Returns the start tag without its closing bracket and notes the current end of page_.text as
  // its offset, so the caller must append the result before writing anything else. The page is
  // plain ASCII, which makes a byte offset equal to one in UTF-16 units.
  std::string open(const std::string& tag, bool isLink = false) {
    static const char* classes[] = {"c", "x", "y", "x y", "c x y", "z"};
    static const char* ids[] = {"i", "z", "q"};
    std::string n = std::to_string(counter_++);
    page_.offsetOf[n] = static_cast<std::uint32_t>(page_.text.size());
    std::string t = "<" + name(tag) + " data-n='" + n + "'";
    if (pick(3) == 0) t += std::string(" class='") + classes[pick(6)] + "'";
    if (pick(5) == 0) t += std::string(" id='") + ids[pick(3)] + "'";
    switch (pick(5)) {
      // XML does not allow an attribute without a value. The value a keeps the meaning the same in
      // both modes: the element matches [a] but neither [a='v'] nor [a=w].
      case 0: t += xhtml_ ? " a='a'" : " a"; break;
      case 1: t += " a='v'"; break;
      case 2: t += " a=\"w\""; break;
      default: break;
    }
    if (isLink && pick(2) == 0) t += " href='/p'";
    return t;
  }

  void text() {
    static const char* words[] = {"alpha ", "b &amp; c ", "d &lt; e ", "f"};
    page_.text += words[pick(4)];
  }

  void inlineContent(int depth) {
    int count = pick(3);
    for (int i = 0; i < count; ++i) {
      if (depth > 4 || pick(2) == 0) {
        text();
        continue;
      }
      static const char* tags[] = {"span", "em", "a"};
      std::string tag = tags[pick(3)];
      // HTML does not allow a link inside a link, and a parser may end the outer one at the inner
      // one's tag, so a nested link is written as a span.
      if (tag == "a" && insideLink_) tag = "span";
      page_.text += open(tag, tag == "a") + ">";
      bool wasInside = insideLink_;
      insideLink_ = insideLink_ || tag == "a";
      if (pick(4) == 0) {
        std::string n = std::to_string(counter_++);
        page_.offsetOf[n] = static_cast<std::uint32_t>(page_.text.size());
        // br takes no end tag in HTML but must be closed in XML. It is numbered after its parent
        // and before the content below, which keeps the numbers rising in document order.
        page_.text += xhtml_ ? "<br data-n='" + n + "'/>" : "<BR data-n='" + n + "'>";
      }
      inlineContent(depth + 1);
      // Puts back the value from before this element, so a later sibling may be a link again
      // unless an outer link is still open.
      insideLink_ = wasInside;
      page_.text += "</" + name(tag) + ">";
    }
  }

  void block(int depth) {
    int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) {
      // Past depth 3 only kinds 3 and 4 are drawn, headings and paragraphs, which never call
      // block() again; this is what ends the recursion.
      int kind = depth > 3 ? 3 + pick(2) : pick(5);
      if (kind <= 1) {
        std::string tag = kind == 0 ? "div" : "section";
        page_.text += open(tag) + ">";
        block(depth + 1);
        page_.text += "</" + name(tag) + ">";
      } else if (kind == 2) {
        page_.text += open("ul") + ">";
        for (int n = 1 + pick(3); n > 0; --n) {
          page_.text += open("li") + ">";
          if (pick(2) == 0) block(depth + 1);
          else inlineContent(depth + 1);
          page_.text += "</" + name("li") + ">";
        }
        page_.text += "</" + name("ul") + ">";
      } else if (kind == 3) {
        page_.text += open("h1") + ">";
        inlineContent(depth + 1);
        page_.text += "</" + name("h1") + ">";
      } else {
        // A run of paragraphs; in HTML the end tags before the next p and at the end of the parent stay out.
        for (int n = 1 + pick(3); n > 0; --n) {
          page_.text += open("p") + ">";
          inlineContent(depth + 1);
          // A run of two as the parent's last block writes no end tag at all. The same run earlier
          // in the parent leaves out the first and writes the second, because another block of
          // whatever kind follows.
          bool last = n == 1 && i == count - 1;
          if (xhtml_ || !(n > 1 || last)) page_.text += "</" + name("p") + ">";
        }
      }
    }
  }

  std::mt19937 random_;
  bool xhtml_;
  Page page_;
  int counter_ = 0;
  bool insideLink_ = false;
};

struct SelectorCase {
  const char* selector;
  const char* xpath;
};

const std::vector<SelectorCase>& selectorCases() {
  static const std::vector<SelectorCase> cases = {
      {"p", "//p"},
      {"li", "//li"},
      {".c", "//*[contains(concat(' ', @class, ' '), ' c ')]"},
      {"#i", "//*[@id='i']"},
      {"[a]", "//*[@a]"},
      {"[a='v']", "//*[@a='v']"},
      {"[a=w]", "//*[@a='w']"},
      {"*", "//*"},
      {"div p", "//div//p"},
      {"div div", "//div//div"},
      {"section em", "//section//em"},
      {"ul > li", "//ul/li"},
      {"li > p", "//li/p"},
      {"div > section", "//div/section"},
      {"h1 + p", "//h1/following-sibling::*[1][self::p]"},
      {"ul + h1", "//ul/following-sibling::*[1][self::h1]"},
      {"a.x.y[href]", "//a[contains(concat(' ', @class, ' '), ' x ') and contains(concat(' ', @class, ' '), ' y ') and @href]"},
      {"span.x#z", "//span[contains(concat(' ', @class, ' '), ' x ') and @id='z']"},
      {"div .x", "//div//*[contains(concat(' ', @class, ' '), ' x ')]"},
      {"ul > li em", "//ul/li//em"},
      // Parts that can match one element at two positions of the chain.
      {"p + p", "//p/following-sibling::*[1][self::p]"},
      {"li + li", "//li/following-sibling::*[1][self::li]"},
      {"* + *", "//*[preceding-sibling::*]"},
      {"* > *", "//*/*"},
      {"div div div", "//div//div//div"},
      {"div > div", "//div/div"},
  };
  return cases;
}

// Elements without a data-n are passed over, so one that libxml2 added by itself would not count
// as a difference. The nodes belong to doc, which must stay alive during the call, while
// xmlGetProp returns a copy that has to be freed here.
std::vector<std::string> xpathNumbers(xmlDocPtr doc, const char* expression) {
  std::vector<std::string> numbers;
  xmlXPathContextPtr context = xmlXPathNewContext(doc);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context);
  if (result && result->nodesetval) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlChar* n = xmlGetProp(result->nodesetval->nodeTab[i], reinterpret_cast<const xmlChar*>("data-n"));
      if (n) {
        numbers.emplace_back(reinterpret_cast<const char*>(n));
        xmlFree(n);
      }
    }
  }
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return numbers;
}

// Debian's interpreter when present: it carries html.parser and starts without any version-manager shim.
std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

std::vector<std::vector<std::string>> pythonNumbers(const std::string& page) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / ("selector-page-" + std::to_string(::getpid()) + ".html");
  std::ofstream(file) << page;
  std::string command = python() + " '" + veltrin::testing::sourceDir() + "/tests/photokit/reference_selectors.py' '" + file.string() + "'";
  // Selectors go in double quotes because some contain single ones; the quotes also keep the shell
  // from acting on *, > and #. Their order here is the order of the answer lines.
  for (const auto& c : selectorCases()) command += std::string(" \"") + c.selector + "\"";
  std::vector<std::vector<std::string>> answers;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return answers;
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  std::filesystem::remove(file);
  if (status != 0) {
    ADD_FAILURE() << "the html.parser reference failed (" << status << "): " << command;
    return {};
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    // The entry is added before its words are read, so an empty line, a selector without matches,
    // still takes its place and later answers keep their index.
    answers.emplace_back();
    for (std::string word; words >> word;) answers.back().push_back(word);
  }
  return answers;
}

class SelectorDifferentialTest : public ::testing::TestWithParam<bool> {};

TEST_P(SelectorDifferentialTest, SelectionAgreesWithBothReferences) {
  ASSERT_EQ(std::system((python() + " -c 'import html.parser' >/dev/null 2>&1").c_str()), 0) << "python3 with html.parser is needed";
  bool xhtml = GetParam();
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Page page = PageGenerator(seed, xhtml).make();
    auto root = xhtml ? Element::parseXML(page.text) : Element::parseHTML(page.text);
    int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    // Without a recover option xmlReadMemory returns null for a page that is not well-formed, so
    // the check below also tests the XHTML generator.
    xmlDocPtr doc = xhtml ? xmlReadMemory(page.text.data(), static_cast<int>(page.text.size()), nullptr, "UTF-8", XML_PARSE_NONET)
                          : htmlReadMemory(page.text.data(), static_cast<int>(page.text.size()), nullptr, "UTF-8", options);
    ASSERT_NE(doc, nullptr) << page.text;
    // From here to the end of the loop body this local hides the function python().
    auto python = pythonNumbers(page.text);
    ASSERT_EQ(python.size(), selectorCases().size()) << "the html.parser reference did not answer";
    for (std::size_t k = 0; k < selectorCases().size(); ++k) {
      const auto& c = selectorCases()[k];
      std::vector<std::string> ours;
      for (const auto& e : root->selectElements(std::string(c.selector))) {
        const auto* n = e->attribute("data-n");
        ASSERT_TRUE(n && *n) << c.selector;
        ours.push_back(**n);
        // The number says which element was selected; this shows that its range starts at that
        // element's own tag.
        EXPECT_EQ(e->range().location, page.offsetOf[**n]) << c.selector << " n=" << **n;
      }
      EXPECT_EQ(ours, xpathNumbers(doc, c.xpath)) << "seed " << seed << " selector " << c.selector << "\n" << page.text;
      EXPECT_EQ(ours, python[k]) << "seed " << seed << " selector " << c.selector << "\n" << page.text;
    }
    xmlFreeDoc(doc);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, SelectorDifferentialTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "XHTML" : "HTMLWithoutOptionalEndTags"; });

}  // namespace
}  // namespace veltrin
