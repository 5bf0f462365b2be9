/*
 * Implements the nodes of a parsed document and the queries on them. Nodes form one chain in
 * document order, with sibling links beside it and weak links up to the parents; child lists,
 * selector searches and dumps are walks along these links. Attributes, contents text and key are
 * worked out on first use and then kept, so even a plain read may change the element. Walks that
 * start with shared_from_this need the element to be owned by a shared_ptr.
 */
#include "Element.h"

#include <algorithm>

#include "CSSSelector.h"
#include "CSSSelectorMatcher.h"
#include "DocumentRoot.h"
#include "HTMLString.h"
#include "MarkupParser.h"
#include "MarkupWorkMeter.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {

// What tag stripping makes of text: every run of units up to 32 becomes one space, none at the start.
std::u16string foldedWhitespace(std::u16string_view units) {
  // Starting as if a space had just been written drops leading white space, while a trailing run
  // still leaves one space: "  a \n b " becomes "a b ".
  std::u16string folded;
  folded.reserve(units.size());
  bool afterSpace = true;
  for (char16_t unit : units) {
    if (unit > 32) {
      folded.push_back(unit);
      afterSpace = false;
    } else if (!afterSpace) {
      folded.push_back(u' ');
      afterSpace = true;
    }
  }
  return folded;
}

}  // namespace

// Takes source, range and name from the tag and keeps no link to it, since the scanner reuses one
// TagChunk for every tag it reports.
Element::Element(const TagChunk& tag, bool caseSensative) : TagChunk(tag.source(), tag.range(), tag.tagName()) {
  setCaseSensative(caseSensative);
}

Element::Element(MarkupText source, MarkupRange range, std::u16string tagName, bool caseSensative)
    : TagChunk(std::move(source), range, std::move(tagName)) {
  setCaseSensative(caseSensative);
}

Element::~Element() {
  // A long document is a long chain of owning links: release it with a work list, not by recursion.
  std::vector<std::shared_ptr<Element>> pending;
  // Moving the link out leaves the member null, so the member's own destruction has nothing left
  // to release.
  auto take = [&pending](std::shared_ptr<Element>& link) {
    if (link) pending.push_back(std::move(link));
  };
  take(nextElement_);
  take(nextSybling_);
  while (!pending.empty()) {
    std::shared_ptr<Element> element = std::move(pending.back());
    pending.pop_back();
    MarkupWorkMeter::step();
    // A count of 1 means the work list holds the last reference, so the links are taken before the
    // element dies and its destructor finds none to follow. With a higher count the element lives
    // on and keeps its links. A childless element's next element and next sibling can be the same
    // node, which is then queued twice: the first pop sees 2 and just lets go, the second sees 1
    // and takes the links.
    if (element.use_count() == 1) {
      take(element->nextElement_);
      take(element->nextSybling_);
    }
  }
}

std::shared_ptr<DocumentRoot> Element::parseHTML(const MarkupText& source) {
  if (!source) return nullptr;
  MarkupParser parser;
  return parser.parseHTML(source);
}

std::shared_ptr<DocumentRoot> Element::parseXML(const MarkupText& source) {
  if (!source) return nullptr;
  MarkupParser parser;
  return parser.parseXML(source);
}

// The text is converted into a buffer of its own, so the caller's bytes need not outlive the call.
// The pointer passed on is not null even for an empty view, so empty input is still parsed.
std::shared_ptr<DocumentRoot> Element::parseHTML(std::string_view utf8) {
  return parseHTML(std::make_shared<std::u16string>(text::toUtf16(utf8)));
}

std::shared_ptr<DocumentRoot> Element::parseXML(std::string_view utf8) {
  return parseXML(std::make_shared<std::u16string>(text::toUtf16(utf8)));
}

// The attributes were read from the old range, so they are dropped here, including those given
// through setAttributes. The next call of attributes() reads them again from the new range.
void Element::setRange(MarkupRange range) {
  TagChunk::setRange(range);
  attributesParsed_ = false;
  if (attributes_) attributes_->clear();
}

// Parses the tag on the first call and returns the kept result afterwards. The reference, and
// pointers obtained through attribute(), hold only until the next setRange or setAttributes.
const MarkupAttributes& Element::attributes() {
  if (!attributesParsed_ || !attributes_) {
    static const std::u16string empty;
    attributes_ = parseElementAttributesWithRange(source() ? *source() : empty, range(), caseSensative());
    attributesParsed_ = true;
  }
  return *attributes_;
}

void Element::setAttributes(MarkupAttributes attributes) {
  attributes_ = std::move(attributes);
  attributesParsed_ = true;
}

const std::optional<std::string>* Element::attribute(std::string_view name) {
  const auto* entry = attributes().find(name);
  return entry ? &entry->second : nullptr;
}

bool Element::hasAttribute(std::string_view name) { return attributes().contains(name); }

std::vector<std::string> Element::classNames() {
  std::vector<std::string> names;
  const auto* value = attribute("class");
  // Two tests are needed: the pointer is null when there is no class attribute, and the optional
  // is empty when the attribute is bare.
  if (!value || !*value) return names;
  const std::string& classes = **value;
  std::size_t start = 0;
  // The loop runs one step past the last unit so that the end of the text closes the last name.
  // Two separators in a row give an empty name: "a  b" yields "a", "" and "b".
  for (std::size_t i = 0; i <= classes.size(); ++i) {
    if (i == classes.size() || classes[i] == ' ' || classes[i] == '\t') {
      names.push_back(classes.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

// Splits the value as classNames() does but compares views, so no strings are built. A whole name
// must match exactly: "item" is not found in "items".
bool Element::hasClassName(std::string_view name) {
  const auto* value = attribute("class");
  if (!value || !*value) return false;
  std::string_view classes = **value;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= classes.size(); ++i) {
    if (i == classes.size() || classes[i] == ' ' || classes[i] == '\t') {
      if (classes.substr(start, i - start) == name) return true;
      start = i + 1;
    }
  }
  return false;
}

// Refuses only a p directly under a p; other pairs are accepted.
bool Element::acceptsParent(const Element& parent) const {
  return !(tagNameEquals(std::string_view("p")) && parent.tagNameEquals(std::string_view("p")));
}

bool Element::closesTag(const TagChunk& other) const {
  // Identity is tested first, so an element closes itself even when it is an empty tag; an empty
  // tag closes nothing else.
  if (&other == this) return true;
  if (isEmptyTag()) return false;
  return TagChunk::closesTag(other);
}

// Children are not stored apart: the next element in document order is the first child exactly
// when its parent is this element. Otherwise it is a sibling or lies further out.
std::shared_ptr<Element> Element::firstChild() const {
  if (nextElement_ && nextElement_->parent_.lock().get() == this) return nextElement_;
  return nullptr;
}

// The walk starts at the parent, so an element is not its own ancestor.
bool Element::hasAncestor(const Element& element) const {
  for (auto ancestor = parent_.lock(); ancestor; ancestor = ancestor->parent_.lock()) {
    MarkupWorkMeter::step();
    if (ancestor.get() == &element) return true;
  }
  return false;
}

bool Element::hasAncestorFast(const Element& element) const {
  // Orders are comparable only within one tree, and 0 marks an element without one. If the
  // ancestor has order 2 and last descendant 5, elements 3 to 5 are inside, while 2 itself and 6
  // are not. Until the last descendant is set it is the maximum value, so everything opened later
  // in that tree counts as inside.
  if (treeIdentifier_ != 0 && treeIdentifier_ == element.treeIdentifier_ && element.documentOrder_ != 0) {
    return element.documentOrder_ < documentOrder_ && documentOrder_ <= element.lastDescendantOrder_;
  }
  return hasAncestor(element);
}

std::shared_ptr<Element> Element::nextElementWithinScope(const Element& scope) const {
  if (!nextElement_) return nullptr;
  // The link tests come first, so the walk up the parents runs only for an element with neither a
  // child nor a next sibling.
  if (nextElement_->parent_.lock().get() != this && !nextSybling_ && !nextElement_->hasAncestor(scope)) return nullptr;
  return nextElement_;
}

void Element::setNextSybling(std::shared_ptr<Element> element) {
  // The back link is set before the move, which leaves the argument null. It is weak, so siblings
  // do not keep each other alive in a cycle.
  if (element) element->previousSybling_ = weak_from_this();
  nextSybling_ = std::move(element);
}

std::u16string Element::contentsSourceUnits() const {
  const auto& text = source();
  if (!text || contentsLength_ <= 0) return {};
  // Contents start right after the opening tag. For "<b>hi</b>" with contents length 2, the range
  // ends at 3 and the result is "hi". Both start and length are cut to the text, so substr cannot
  // throw.
  std::size_t first = std::min<std::size_t>(range().end(), text->size());
  return text->substr(first, std::min<std::size_t>(static_cast<std::size_t>(contentsLength_), text->size() - first));
}

std::string Element::contentsSource() const { return text::fromUtf16(contentsSourceUnits()); }

const std::string& Element::contentsText() {
  // Worked out once, so the contents length and the markup flag must be set before the first call.
  // Text given through setContentsText takes precedence.
  if (!contentsText_) {
    if (containsMarkup_) {
      std::u16string units = contentsSourceUnits();
      // Without '<', '&' or a zero unit the contents are one run of text, and stripping would only fold its
      // white space.
      if (units.find_first_of(std::u16string_view(u"<&\0", 3)) == std::u16string::npos) {
        contentsText_ = text::fromUtf16(foldedWhitespace(units));
      } else {
        contentsText_ = text::fromUtf16(stripTags(std::make_shared<std::u16string>(std::move(units))));
      }
    } else {
      contentsText_ = contentsSource();
    }
  }
  return *contentsText_;
}

std::vector<std::shared_ptr<Element>> Element::selectElements(const std::optional<std::string>& selector) {
  // No selector selects nothing. The string is turned into a new CSSSelector on each call; to
  // repeat a search, build one and pass it to elementsWithCSSSelector.
  if (!selector) return {};
  return elementsWithCSSSelector(std::make_shared<CSSSelector>(*selector));
}

std::shared_ptr<Element> Element::selectElement(const std::optional<std::string>& selector) {
  if (!selector) return nullptr;
  return elementWithCSSSelector(std::make_shared<CSSSelector>(*selector));
}

std::vector<std::shared_ptr<Element>> Element::elementsWithCSSSelector(const std::shared_ptr<CSSSelector>& selector) {
  CSSSelectorMatcher matcher(selector);
  // The walk begins with this element and follows the next-element links to the end of the
  // document, while the matcher gathers the hits.
  for (std::shared_ptr<Element> element = shared_from_this(); element; element = element->nextElement_) {
    matcher.matchElement(element);
  }
  return matcher.matches();
}

std::shared_ptr<Element> Element::elementWithCSSSelector(const std::shared_ptr<CSSSelector>& selector) {
  CSSSelectorMatcher matcher(selector);
  for (std::shared_ptr<Element> element = shared_from_this(); element; element = element->nextElementWithinScope(*this)) {
    // Stops at the first element the matcher reports, so the rest is not visited.
    if (matcher.matchElement(element)) return element;
  }
  return nullptr;
}

std::vector<std::shared_ptr<Element>> Element::childElements() const {
  std::vector<std::shared_ptr<Element>> children;
  for (auto child = firstChild(); child; child = child->nextSybling_) children.push_back(child);
  return children;
}

std::map<std::string, std::string> Element::contentsOfChildren() {
  std::map<std::string, std::string> contents;
  // Children with equal keys overwrite one another, so the last one wins: of two li children only
  // the second one's text remains.
  for (const auto& child : childElements()) contents[child->key()] = child->contentsText();
  return contents;
}

const std::string& Element::key() {
  // Lowercasing makes TITLE and title share one key unless case matters. A key given through
  // setKey is kept as it is.
  if (!key_) key_ = caseSensative() ? tagNameText() : text::lowercase(tagNameText());
  return *key_;
}

std::string Element::description() const {
  if (!source()) return {};
  // Attributes are read from a copy so that describing never changes what the element has cached.
  MarkupAttributes attributes = attributesParsed_ && attributes_
                                    ? *attributes_
                                    : parseElementAttributesWithRange(*source(), range(), caseSensative());
  std::string text = "<" + tagNameText();
  // A bare attribute is written with the marker <null>, which tells it apart from an empty value,
  // written as ''.
  for (const auto& [name, value] : attributes.entries()) text += " " + name + "='" + (value ? *value : "<null>") + "'";
  text += isEmptyTag() ? " />" : ">";
  return text;
}

std::string Element::dumpTree() const {
  std::string dump;
  for (const Element* element = this; element; element = element->nextElement_.get()) {
    // Depth is counted up to the root, not to the starting element: the root is indented by 3
    // spaces, its children by 6.
    std::size_t depth = 1;
    for (auto ancestor = element->parent(); ancestor; ancestor = ancestor->parent()) ++depth;
    dump += std::string(3 * depth, ' ') + element->description() + "\n";
  }
  return dump;
}

}  // namespace veltrin
