#pragma once
// A node of a parsed document: the opening tag (source, range, name), attributes read on demand, the links
// to the next element in document order, the next sibling and the parent, and the contents between the
// opening tag and what closed it. The root owns the document through the next-element and next-sibling
// links; parents are back links.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MarkupAttributes.h"
#include "TagChunk.h"

namespace veltrin {

class CSSSelector;
class DocumentRoot;

class Element : public TagChunk, public std::enable_shared_from_this<Element> {
 public:
  // initWithTag:caseSensative:
  Element(const TagChunk& tag, bool caseSensative);
  Element(MarkupText source, MarkupRange range, std::u16string tagName, bool caseSensative);
  ~Element() override;

  // The root of the whole text parsed as HTML or XML; nullptr for a null text.
  static std::shared_ptr<DocumentRoot> parseHTML(const MarkupText& text);
  static std::shared_ptr<DocumentRoot> parseXML(const MarkupText& text);
  static std::shared_ptr<DocumentRoot> parseHTML(std::string_view utf8);
  static std::shared_ptr<DocumentRoot> parseXML(std::string_view utf8);

  void setRange(MarkupRange range) override;
  const MarkupAttributes& attributes();
  void setAttributes(MarkupAttributes attributes);
  // The value; a value without text for a bare attribute; nullptr when the tag has no such attribute.
  const std::optional<std::string>* attribute(std::string_view name);
  bool hasAttribute(std::string_view name);
  std::vector<std::string> classNames();
  bool hasClassName(std::string_view name);

  bool acceptsParent(const Element& parent) const;
  bool closesTag(const TagChunk& other) const override;
  std::shared_ptr<Element> firstChild() const;
  bool hasAncestor(const Element& element) const;
  std::shared_ptr<Element> nextElementWithinScope(const Element& scope) const;

  std::u16string contentsSourceUnits() const;
  std::string contentsSource() const;
  const std::string& contentsText();
  std::vector<std::shared_ptr<Element>> selectElements(const std::optional<std::string>& selector);
  std::shared_ptr<Element> selectElement(const std::optional<std::string>& selector);
  std::vector<std::shared_ptr<Element>> elementsWithCSSSelector(const std::shared_ptr<CSSSelector>& selector);
  std::shared_ptr<Element> elementWithCSSSelector(const std::shared_ptr<CSSSelector>& selector);
  std::vector<std::shared_ptr<Element>> childElements() const;
  std::map<std::string, std::string> contentsOfChildren();
  const std::string& key();
  std::string description() const override;
  bool isEqualToString(std::string_view text) const { return description() == text; }
  std::string dumpTree() const;

  const std::shared_ptr<Element>& nextElement() const { return nextElement_; }
  void setNextElement(std::shared_ptr<Element> element) { nextElement_ = std::move(element); }
  const std::shared_ptr<Element>& nextSybling() const { return nextSybling_; }
  void setNextSybling(std::shared_ptr<Element> element);
  std::shared_ptr<Element> parent() const { return parent_.lock(); }
  void setParent(const std::shared_ptr<Element>& parent) { parent_ = parent; }
  std::int32_t contentsLength() const { return contentsLength_; }
  void setContentsLength(std::int32_t length) { contentsLength_ = length; }
  void setContentsText(std::string text) { contentsText_ = std::move(text); }
  void setKey(std::string key) { key_ = std::move(key); }
  bool containsMarkup() const { return containsMarkup_; }
  void setContainsMarkup(bool containsMarkup) { containsMarkup_ = containsMarkup; }
  const std::shared_ptr<void>& domainObject() const { return domainObject_; }
  void setDomainObject(std::shared_ptr<void> object) { domainObject_ = std::move(object); }

  // The sibling whose next sibling this element is, when the tree builder linked them.
  std::shared_ptr<Element> previousSybling() const { return previousSybling_.lock(); }

  // Document order as the tree builder opened elements: lets selection decide "is an ancestor" without
  // walking parents. 0 for elements not made by a tree builder.
  std::uint64_t treeIdentifier() const { return treeIdentifier_; }
  std::uint64_t documentOrder() const { return documentOrder_; }
  std::uint64_t lastDescendantOrder() const { return lastDescendantOrder_; }
  void setDocumentOrder(std::uint64_t tree, std::uint64_t order) {
    treeIdentifier_ = tree;
    documentOrder_ = order;
  }
  void setLastDescendantOrder(std::uint64_t order) { lastDescendantOrder_ = order; }
  // hasAncestor by document order when both elements carry it, else by walking parents.
  bool hasAncestorFast(const Element& element) const;

 private:
  std::optional<MarkupAttributes> attributes_;
  bool attributesParsed_ = false;
  std::shared_ptr<Element> nextElement_;
  std::shared_ptr<Element> nextSybling_;
  std::weak_ptr<Element> parent_;
  std::int32_t contentsLength_ = 0;
  std::optional<std::string> contentsText_;
  std::optional<std::string> key_;
  bool containsMarkup_ = false;
  std::shared_ptr<void> domainObject_;
  std::weak_ptr<Element> previousSybling_;
  std::uint64_t treeIdentifier_ = 0;
  std::uint64_t documentOrder_ = 0;
  std::uint64_t lastDescendantOrder_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace veltrin
