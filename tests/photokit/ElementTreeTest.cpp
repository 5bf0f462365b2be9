// The element tree: nesting and closing rules in HTML and XML, contents, callbacks and the warnings.
#include <gtest/gtest.h>

#include "DocumentRoot.h"
#include "Element.h"
#include "HTMLString.h"
#include "MarkupParser.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;

// Records infos and warnings instead of logging them.
class RecordingParser : public MarkupParser {
 public:
  // Infos and warnings share one list, so a comparison also checks their order.
  void info(const std::string& message, int index) override { messages.push_back("INFO " + std::to_string(index) + " " + message); }
  void warning(std::int32_t code, const std::string& message, const Chunk& chunk) override {
    messages.push_back("WARN " + std::to_string(code) + " " + message + " " + chunk.description());
  }
  std::vector<std::string> messages;
};

MarkupText units(std::string_view utf8) { return std::make_shared<std::u16string>(text::toUtf16(utf8)); }

// Each element as "name(parent)[contents]" in document order.
std::string shape(const std::shared_ptr<DocumentRoot>& root) {
  std::string out;
  // Starting from the root's next element leaves the root itself out. An element directly under
  // the root prints empty parentheses, and each entry ends with a space, which the expected
  // strings must carry too.
  for (auto e = root->nextElement(); e; e = e->nextElement()) {
    auto parent = e->parent();
    out += e->tagNameText() + "(" + (parent == root ? "" : parent->tagNameText()) + ")[" + e->contentsSource() + "] ";
  }
  return out;
}

TEST(ElementTreeTest, NestingAndClosing) {
  struct Case {
    const char* source;
    bool xml;
    const char* shape;
  };
  // In HTML a second p becomes a sibling of the first, whereas an li nests in the li still open.
  // Void names such as br close at once in HTML, but in XML br stays open and takes the t. A
  // closing tag matches without regard to case, even in XML, and closes the elements still open
  // inside its match: </a> ends c and b as well. A closing tag with no open partner is ignored and
  // stays in the contents as written.
  const std::vector<Case> cases = {
      {"<P>a<p>b</P>", false, "P()[] p()[b] "},
      {"<ul><li>1<li>2</ul>x", false, "ul()[<li>1<li>2] li(ul)[1<li>2] li(li)[2] "},
      {"<div><br><img src=x>t</div>", false, "div()[<br><img src=x>t] br(div)[] img(div)[] "},
      {"<div><br>t</div>", true, "div()[<br>t] br(div)[t] "},
      {"<a><b/>x</a>", true, "a()[<b/>x] b(a)[] "},
      {"<Item>x</item>", true, "Item()[x] "},
      {"<a>x</b>y</a>", false, "a()[x</b>y] "},
      {"<a><b><c>x</a>y", false, "a()[<b><c>x] b(a)[<c>x] c(b)[x] "},
      {"</x></y><a>z</a>", false, "a()[z] "},
      {"<META><Input>", false, "META()[] Input()[] "},
  };
  for (const auto& c : cases) {
    RecordingParser parser;
    auto root = c.xml ? parser.parseXML(units(c.source)) : parser.parseHTML(units(c.source));
    EXPECT_EQ(shape(root), c.shape) << c.source;
  }
}

TEST(ElementTreeTest, XmlTreeReadsLikeTheReplyPackagingReadsIt) {
  auto root = Element::parseXML("<a><b>1</b><b>2</b></a>");
  auto a = root->firstChild();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->key(), "a");
  auto children = a->childElements();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->contentsText(), "1");
  EXPECT_EQ(children[1]->contentsText(), "2");
  // Both calls must give the same element object, since this compares pointers.
  EXPECT_EQ(children[0]->nextSybling(), children[1]);
  EXPECT_EQ(a->contentsSource(), "<b>1</b><b>2</b>");
  EXPECT_EQ(a->contentsText(), "12");
  // The map is keyed by tag name, so of the two b elements the later one wins and "1" is lost.
  EXPECT_EQ(a->contentsOfChildren(), (std::map<std::string, std::string>{{"b", "2"}}));
  // The root spans the whole source: 3 units for <a>, 8 for each b element and 4 for </a> make 23.
  EXPECT_EQ(root->contentsLength(), 23);
  EXPECT_EQ(std::string(root->kind()), ChunkKindDocument);
  EXPECT_EQ(root->tagNameText(), "DOCUMENT ROOT");
  // A null text gives a null root, not an empty document, so callers have to check for it.
  EXPECT_EQ(Element::parseXML(MarkupText()), nullptr);
}

TEST(ElementTreeTest, ContentsKeepReferencesAndTextDecodesThem) {
  auto root = Element::parseHTML("<p>Fish &amp; chips &eacute;</p><q>plain</q>");
  auto p = root->firstChild();
  // The source form is the raw text between the tags; only contentsText() decodes the references.
  EXPECT_EQ(p->contentsSource(), "Fish &amp; chips &eacute;");
  EXPECT_EQ(p->contentsText(), "Fish & chips \u00e9");
  EXPECT_TRUE(p->containsMarkup());
  auto q = p->nextSybling();
  EXPECT_TRUE(q->containsMarkup());  // its own closing tag marks it
  EXPECT_EQ(q->contentsText(), "plain");
}

// Contents marked as holding markup read as tag stripping reads them, also when they turn out to be plain
// text: white space folded, none kept at the start, other units as they are.
TEST(ElementTreeTest, MarkedContentsReadAsStrippingReadsThem) {
  const std::vector<std::string> texts = {
      "plain", "  lead and trail  ", "a\t\tb\r\n\nc", "\x01\x1f x \x7f", "caf\u00e9\u00a0\u00a0\U0001F600 !",
      "", " ", "1 > 0", "a &amp; b", "a <i>b</i>  c", "a &nosuch; b",
  };
  for (const auto& t : texts) {
    for (bool xml : {true, false}) {
      // The closing tag of x marks its contents as holding markup even when t is plain, which is
      // the case under test. The outer r gives x a parent that closes properly.
      std::string page = "<r><x>" + t + "</x></r>";
      auto root = xml ? Element::parseXML(page) : Element::parseHTML(page);
      auto x = root->firstChild()->firstChild();
      ASSERT_TRUE(x) << t;
      ASSERT_TRUE(x->containsMarkup()) << t;
      // stripTags serves as the reference, so a change to its white space rules has to be made in
      // contentsText() too.
      EXPECT_EQ(x->contentsText(), stripTags(std::string_view(t))) << t << (xml ? " as XML" : " as HTML");
    }
  }
}

TEST(ElementTreeTest, ElementsLeftOpenAreClosedWithWarnings) {
  struct Case {
    const char* source;
    std::vector<std::string> messages;
    const char* shape;
  };
  // Warnings come innermost element first. In the first case b would start and end at the y, so it
  // is empty and gets the -2 warning, while a keeps x<b>. In the second the last chunk is <i/>, so
  // a keeps everything before it and gets no -2.
  const std::vector<Case> cases = {
      // Contents end where the last chunk begins: the text y.
      {"<a>x<b>y",
       {"WARN -1 document left tag open <b>", "WARN -2 Contents may not be right <b>", "WARN -1 document left tag open <a>"},
       "a()[x<b>] b(a)[] "},
      {"<a>x<b>y</b>z<i/>", {"WARN -1 document left tag open <a>"}, "a()[x<b>y</b>z] b(a)[y] i(a)[] "},
      {"<a>x<b></b>", {"WARN -1 document left tag open <a>"}, "a()[x<b>] b(a)[] "},
      {"<p>last</p>", {}, "p()[last] "},
  };
  for (const auto& c : cases) {
    RecordingParser parser;
    auto root = parser.parseHTML(units(c.source));
    EXPECT_EQ(parser.messages, c.messages) << c.source;
    EXPECT_EQ(shape(root), c.shape) << c.source;
  }
  // An element whose contents end up empty at the end also gets "Contents may not be right".
  RecordingParser parser;
  // The comment is the last chunk, so the contents of b stop right behind its own tag, while a
  // still holds x<b>.
  parser.parseHTML(units("<a>x<b><!--c-->"));
  EXPECT_EQ(parser.messages, (std::vector<std::string>{"WARN -1 document left tag open <b>",
                                                       "WARN -2 Contents may not be right <b>",
                                                       "WARN -1 document left tag open <a>"}));
}

TEST(ElementTreeTest, CallbacksRunAsElementsClose) {
  // The value is irrelevant; the delegate only has to be alive for the callbacks to run.
  auto owner = std::make_shared<int>(0);
  std::vector<std::string> closed;
  MarkupParser parser;
  parser.setDelegate(owner);
  // What a callback returns is kept as the domain object of the element that closed.
  parser.performSelector(
      [&](const std::shared_ptr<Element>& e) -> std::shared_ptr<void> {
        closed.push_back(e->contentsText());
        return std::make_shared<std::string>("object " + e->contentsText());
      },
      "p");
  // This also matches the p with "one", and runs after the plain p callback, in the order they
  // were registered. Its null result leaves the object set by the first callback in place, as the
  // check on ps[0] shows.
  parser.performSelector(
      [&](const std::shared_ptr<Element>& e) -> std::shared_ptr<void> {
        closed.push_back("after h1: " + e->contentsText());
        return nullptr;
      },
      "h1 + p");
  // Not even "two" may trigger this, although the closing tag of the div is what closes it.
  parser.performSelector(
      [&](const std::shared_ptr<Element>&) -> std::shared_ptr<void> {
        closed.push_back("never: the div closes after its p");
        return nullptr;
      },
      "div p");
  // The last p is closed by the end of the document. Contents of an element left open end where
  // the last chunk begins, so the trailing <br> is what lets it keep "three".
  auto root = parser.parseHTML(units("<div><h1>t</h1><p>one</p><p>two</div><p>three<br>"));
  EXPECT_EQ(closed, (std::vector<std::string>{"one", "after h1: one", "two", "three"}));
  auto ps = root->selectElements(std::string("p"));
  ASSERT_EQ(ps.size(), 3u);
  // Domain objects are stored as void pointers, so the cast must name the very type the callback
  // created.
  EXPECT_EQ(*std::static_pointer_cast<std::string>(ps[0]->domainObject()), "object one");
  EXPECT_EQ(*std::static_pointer_cast<std::string>(ps[2]->domainObject()), "object three");

  // Without a living delegate the callbacks do not run.
  closed.clear();
  // The parser does not keep its delegate alive, so dropping the last owner here switches the
  // callbacks off.
  owner.reset();
  parser.parseHTML(units("<p>x</p>"));
  EXPECT_TRUE(closed.empty());
}

TEST(ElementTreeTest, IncrementalParsingBuildsTheSameTree) {
  // Leaves p, li and html elements without closing tags, so the closing done at the end is
  // compared as well.
  const std::string page = "<html><body><p class='a'>one &amp; two<p>three<!-- note --><ul><li>x<li>y</ul></body>";
  auto whole = Element::parseHTML(page);
  // Small pieces cut through tags, the reference and the comment; with 1, each character arrives
  // alone.
  for (std::size_t piece : {1u, 2u, 7u, 50u}) {
    MarkupParser parser;
    auto root = parser.beginParsing();
    // The page is plain ASCII, so cutting it at any byte cannot split a character before the
    // conversion to UTF-16.
    for (std::size_t at = 0; at < page.size(); at += piece) parser.continueParsingString(text::toUtf16(page.substr(at, piece)));
    // Has to come before the comparison, as it closes the elements still open.
    parser.finishParsing();
    EXPECT_EQ(shape(root), shape(whole)) << piece;
    // The dump also shows attributes, which shape() leaves out.
    EXPECT_EQ(root->dumpTree(), whole->dumpTree()) << piece;
  }
}

TEST(ElementTreeTest, ElementOperations) {
  auto root = Element::parseHTML("<div id=d class='x  y\tz'><p>a</p><p>b</p></div><span checked>s</span>");
  auto div = root->firstChild();
  // Names are split at every single white space unit, so the two spaces between x and y yield an
  // empty name.
  EXPECT_EQ(div->classNames(), (std::vector<std::string>{"x", "", "y", "z"}));
  EXPECT_TRUE(div->hasClassName("y"));
  EXPECT_FALSE(div->hasClassName("x y"));
  EXPECT_TRUE(div->hasAttribute("id"));
  EXPECT_EQ(div->attribute("missing"), nullptr);
  auto span = div->nextSybling();
  // A missing attribute is a null pointer, while one written without a value is an object that has
  // no value. Test the pointer first, then has_value().
  ASSERT_NE(span->attribute("checked"), nullptr);
  EXPECT_FALSE(span->attribute("checked")->has_value());
  EXPECT_EQ(span->description(), "<span checked='<null>'>");
  auto p = div->firstChild();
  EXPECT_TRUE(p->hasAncestor(*div));
  // An element does not count as its own ancestor.
  EXPECT_FALSE(div->hasAncestor(*div));
  // This refusal is why a second p ends up beside an open p and not inside it.
  EXPECT_FALSE(p->acceptsParent(*p->nextSybling()));
  EXPECT_TRUE(p->isEqualToString("<p>"));
  // Each level is indented by three more spaces, beginning with three for the root. Values are
  // printed in single quotes even where the source had none, as with id=d.
  EXPECT_EQ(root->dumpTree(),
            "   <DOCUMENT ROOT>\n      <div id='d' class='x  y\tz'>\n         <p>\n         <p>\n      <span checked='<null>'>\n");
  // The attributes were read through the old range, so changing the range must discard them.
  div->setRange({5, 3});
  EXPECT_TRUE(div->attributes().empty());
}

TEST(ElementTreeTest, VoidNamesCloseAtOnceOnlyInHtml) {
  for (const char* name : {"img", "meta", "br", "hr", "area", "base", "basefont", "col", "frame", "input", "isindex",
                           "link", "param"}) {
    std::string page = std::string("<div><") + name + ">text</div>";
    auto html = Element::parseHTML(page);
    auto element = html->firstChild()->firstChild();
    EXPECT_EQ(element->contentsLength(), 0) << name;
    // The text after the tag belongs to the div and is no element, so nothing follows in document
    // order.
    EXPECT_EQ(element->nextElement(), nullptr) << name;
    // In XML the same tag stays open until </div> and so takes the text.
    auto xml = Element::parseXML(page);
    EXPECT_EQ(xml->firstChild()->firstChild()->contentsSource(), "text") << name;
  }
  // Other names stay open in HTML too.
  EXPECT_EQ(Element::parseHTML("<div><embed>text</div>")->firstChild()->firstChild()->contentsSource(), "text");
}

}  // namespace
}  // namespace veltrin
