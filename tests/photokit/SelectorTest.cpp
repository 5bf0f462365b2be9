// Selector parsing and matching: the grammar, the verbs, and the streaming matcher's answers.
#include <gtest/gtest.h>

#include "CSSSelector.h"
#include "CSSSelectorMatcher.h"
#include "DocumentRoot.h"
#include "Element.h"
#include "HTMLString.h"

#include <random>

namespace veltrin {
namespace {

std::string contents(const std::vector<std::shared_ptr<Element>>& elements) {
  std::string out;
  for (const auto& e : elements) out += (out.empty() ? "" : ",") + e->contentsText();
  return out;
}

// The elements' n attributes, in order.
std::string names(const std::vector<std::shared_ptr<Element>>& elements) {
  std::string out;
  for (const auto& e : elements) {
    const auto* n = e->attribute("n");
    out += (out.empty() ? "" : ",") + (n && *n ? **n : std::string("?"));
  }
  return out;
}

// The selector's declarative meaning: `e` matches part k, and the element that the verb before part k
// relates it to (some ancestor, the parent, the previous sibling) matches part k - 1, and so on to part 0.
bool declarativelyMatches(const CSSSelector& selector, const std::shared_ptr<Element>& e, int k) {
  if (!e || !selector.partAtIndex(k).matchesElement(*e)) return false;
  if (k == 0) return true;
  const std::string verb = selector.verbAtIndex(k);
  if (verb == " > ") return declarativelyMatches(selector, e->parent(), k - 1);
  if (verb == " + ") return declarativelyMatches(selector, e->previousSybling(), k - 1);
  for (auto ancestor = e->parent(); ancestor; ancestor = ancestor->parent()) {
    if (declarativelyMatches(selector, ancestor, k - 1)) return true;
  }
  return false;
}

// Every element of the document that the selector means, in document order.
std::vector<std::shared_ptr<Element>> declarativeSelection(const std::shared_ptr<DocumentRoot>& root,
                                                           const std::string& text) {
  CSSSelector selector(text);
  std::vector<std::shared_ptr<Element>> selected;
  for (auto e = root->nextElement(); e; e = e->nextElement()) {
    if (!e->isCloseTag() && declarativelyMatches(selector, e, selector.countOfParts() - 1)) selected.push_back(e);
  }
  return selected;
}

TEST(SelectorTest, ParsingAndDescription) {
  struct Case {
    const char* text;
    const char* description;
    int parts;
  };
  const std::vector<Case> cases = {
      {"p", "p", 1},
      {"  div   p ", "div p", 2},
      {"ul >li", "ul > li", 2},
      {"ul > li", "ul > li", 2},
      {"h1 + p", "h1 + p", 2},
      {"a.x.y#z[href]", "a#z.x.y[href]", 1},
      {"[type='text']", "[type='text']", 1},
      {"[ type = \"a b\" ]", "[type='a b']", 1},
      {"[type=text]", "[type='text']", 1},
      {"#a#b.c[x][y=1]", "#b.c[y='1']", 1},
      {"*", "", 1},
      {"div >", "div > ", 1},
  };
  for (const auto& c : cases) {
    CSSSelector selector(c.text);
    EXPECT_TRUE(selector.isValid()) << c.text;
    EXPECT_EQ(selector.description(), c.description) << c.text;
    EXPECT_EQ(selector.countOfParts(), c.parts) << c.text;
  }
  CSSSelector chain("a b > c + d");
  EXPECT_EQ(std::string(chain.verbAtIndex(0)), "");
  EXPECT_EQ(std::string(chain.verbAtIndex(1)), " ");
  EXPECT_EQ(std::string(chain.verbAtIndex(2)), " > ");
  EXPECT_EQ(std::string(chain.verbAfterIndex(2)), " + ");
  EXPECT_EQ(std::string(chain.verbAfterIndex(3)), "");
}

TEST(SelectorTest, TextOutsideTheGrammarMatchesNothingAndLogsOnce) {
  auto root = Element::parseHTML("<ul><li a='v' id=i class=c>x</li></ul>");
  for (const char* text : {"ul>li", "#", ".", "[", "[a", "[a='v]", "[a='v'", "a,b", "li(", "", "   ", "/li", "[='v']"}) {
    ::testing::internal::CaptureStderr();
    CSSSelector selector(text);
    std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(selector.isValid()) << text;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << text;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(root->selectElements(std::string(text)).empty()) << text;
    ::testing::internal::GetCapturedStderr();
  }
}

TEST(SelectorTest, MatchingOnOnePage) {
  auto root = Element::parseHTML(
      "<div id=top class='box wide'>"
      "<h1>t</h1><p>p1</p><p>p2</p>"
      "<ul><li>l1</li><li><a href='/x' class='x y' id=z>a1</a></li></ul>"
      "<form><input type=text value=v><input type='radio' checked></form>"
      "</div><p>p3</p><a class=x>a2</a>");
  struct Case {
    const char* selector;
    const char* matches;
  };
  const std::vector<Case> cases = {
      {"p", "p1,p2,p3"},
      {"P", "p1,p2,p3"},
      {"div p", "p1,p2"},
      {"div > p", "p1,p2"},
      {"h1 + p", "p1"},
      {"ul > li", "l1,a1"},
      {"ul >li", "l1,a1"},
      {"ul a", "a1"},
      {"a.x.y#z[href]", "a1"},
      {"a.x", "a1,a2"},
      {".wide", "t\n\np1\n\np2l1a1"},
      {"#top > ul > li > a", "a1"},
      {"[type='text']", ""},
      {"[type=radio]", ""},
      {"[checked]", ""},
      {"[HREF]", ""},
      {"[href]", "a1"},
      {"[href='/x']", "a1"},
      {"p + a", "a2"},
  };
  for (const auto& c : cases) EXPECT_EQ(contents(root->selectElements(std::string(c.selector))), c.matches) << c.selector;
  EXPECT_EQ(root->selectElements(std::string("input")).size(), 2u);
  EXPECT_EQ(root->selectElements(std::string("[checked]")).size(), 1u);
  EXPECT_EQ(root->selectElements(std::string("input[type=text]")).size(), 1u);
  // The universal part matches every element, never the root.
  std::size_t elements = 0;
  for (auto e = root->nextElement(); e; e = e->nextElement()) ++elements;
  EXPECT_EQ(root->selectElements(std::string("*")).size(), elements);
  EXPECT_TRUE(root->selectElements(std::nullopt).empty());
  EXPECT_EQ(root->selectElement(std::nullopt), nullptr);
}

TEST(SelectorTest, SelectionSearchesFromTheReceiverToTheEndOfTheDocument) {
  auto root = Element::parseHTML("<div><p>in1</p></div><section><p>in2</p></section><p>out</p>");
  auto div = root->firstChild();
  EXPECT_EQ(contents(div->selectElements(std::string("p"))), "in1,in2,out");
  // Starting inside the div, the div itself is never offered.
  auto inner = div->firstChild();
  EXPECT_EQ(contents(inner->selectElements(std::string("div p"))), "");
  EXPECT_EQ(contents(root->selectElements(std::string("div p"))), "in1");
  // The first match within the receiver's scope.
  auto section = div->nextSybling();
  EXPECT_EQ(section->selectElement(std::string("p"))->contentsText(), "in2");
  EXPECT_EQ(root->selectElement(std::string("section p"))->contentsText(), "in2");
  EXPECT_EQ(root->selectElement(std::string("h1")), nullptr);
}

TEST(SelectorTest, StreamingMatcherAnswers) {
  // An element that completes a match stays a starting point for the rest of the selector, so a third
  // nested div matches "div > div", and a third sibling p "p + p".
  auto nested = Element::parseXML("<div><div><div>3</div>2</div>1</div>");
  EXPECT_EQ(nested->selectElements(std::string("div > div")).size(), 2u);
  EXPECT_EQ(nested->selectElements(std::string("div div")).size(), 2u);
  auto siblings = Element::parseHTML("<p>1</p><p>2</p><p>3</p><p>4</p>");
  EXPECT_EQ(contents(siblings->selectElements(std::string("p + p"))), "2,3,4");
  // Longer chains still match through starting points.
  auto deep = Element::parseHTML("<a><b><c><d>x</d></c></b></a><d>y</d>");
  EXPECT_EQ(contents(deep->selectElements(std::string("a b c d"))), "x");
  EXPECT_EQ(contents(deep->selectElements(std::string("a > b > c > d"))), "x");
  EXPECT_EQ(contents(deep->selectElements(std::string("a d"))), "x");

  // Offered out of document order (as closing elements are), the matcher answers the same way.
  auto page = Element::parseHTML("<div><p>a</p></div><h1>h</h1><p>b</p>");
  CSSSelectorMatcher matcher(std::make_shared<CSSSelector>("h1 + p"));
  std::vector<std::shared_ptr<Element>> order;
  for (auto e = page->nextElement(); e; e = e->nextElement()) order.insert(order.begin(), e);
  for (const auto& e : order) matcher.matchElement(e);
  EXPECT_TRUE(matcher.matches().empty());  // the p was offered before the h1
  CSSSelectorMatcher forwards(std::make_shared<CSSSelector>("h1 + p"));
  for (auto e = page->nextElement(); e; e = e->nextElement()) forwards.matchElement(e);
  EXPECT_EQ(contents(forwards.matches()), "b");
  EXPECT_EQ(forwards.firstMatch()->contentsText(), "b");
}

// Parts that can match one element at two positions of the chain: an element that completed a match is
// still a starting point for a later one.
TEST(SelectorTest, AnElementThatCompletedAMatchStillStartsTheNext) {
  struct Case {
    const char* page;
    const char* selector;
    const char* selected;  // n attributes of the selected elements
  };
  const char* siblings = "<r n='r'><em n='e'/><b n='1'/><b n='2'/><b n='3'/></r>";
  const char* nested = "<div n='1'><div n='2'><div n='3'><p n='p'/></div></div></div>";
  const char* mixed = "<a n='a'><b n='1'/><b n='2'><c n='c1'/></b><b n='3'><c n='c2'/><c n='c3'/></b></a>";
  const std::vector<Case> cases = {
      {siblings, "* + b", "1,2,3"},
      {siblings, "b + b", "2,3"},
      {siblings, "* + * + *", "2,3"},
      {siblings, "em + b + b", "2"},
      {siblings, "r > *", "e,1,2,3"},
      {nested, "div div", "2,3"},
      {nested, "div > div", "2,3"},
      {nested, "* > *", "2,3,p"},
      {nested, "* *", "2,3,p"},
      {nested, "div div div", "3"},
      {nested, "div > div > div > p", "p"},
      {nested, "div div p", "p"},
      {mixed, "b + b", "2,3"},
      {mixed, "b + b > c", "c1,c2,c3"},
      {mixed, "b + b c + c", "c3"},
      {mixed, "* > * + *", "2,3,c3"},
      {mixed, "a > b + b + b > c", "c2,c3"},
  };
  for (const auto& c : cases) {
    auto root = Element::parseXML(c.page);
    auto selected = root->selectElements(std::string(c.selector));
    EXPECT_EQ(names(selected), c.selected) << c.selector << " in " << c.page;
    EXPECT_EQ(selected, declarativeSelection(root, c.selector)) << c.selector << " in " << c.page;
  }
}

// Matches found when the matcher may use document order to skip starting points, and when it must ask
// every one of them (as for elements offered as they close), are the same, and are what each selector means.
TEST(SelectorTest, SkippingStartingPointsGivesTheSameAnswers) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::vector<std::string> selectors = {"a b", "a > a", "b + b", "a b c", "a > b > c", "a + b c", "* > a",
                                              "a b + c", "c c c", "a > * + b", "b", "a a > b + c"};
  for (int round = 0; round < 30; ++round) {
    std::string page;
    std::vector<char> open;
    for (int i = 0; i < 300; ++i) {
      if (!open.empty() && pick(3) == 0) {
        page += std::string("</") + open.back() + ">";
        open.pop_back();
      } else {
        char tag = static_cast<char>('a' + pick(3));
        page += std::string("<") + tag + ">";
        open.push_back(tag);
      }
    }
    for (; !open.empty(); open.pop_back()) page += std::string("</") + open.back() + ">";
    auto root = Element::parseXML(page);
    for (const auto& selector : selectors) {
      auto fast = root->selectElements(selector);
      CSSSelectorMatcher literal(std::make_shared<CSSSelector>(selector));
      literal.matchElement(element(""));  // an element outside any tree: every starting point is asked
      EXPECT_FALSE(literal.offeredInDocumentOrder());
      for (auto e = root->nextElement(); e; e = e->nextElement()) literal.matchElement(e);
      EXPECT_EQ(fast, literal.matches()) << selector << " in " << page;
      EXPECT_EQ(fast, declarativeSelection(root, selector)) << selector << " in " << page;
    }
  }
}

}  // namespace
}  // namespace veltrin
