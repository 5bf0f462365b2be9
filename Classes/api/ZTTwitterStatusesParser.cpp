/*
 * Builds status dictionaries from parse events, with the dictionary being filled in currentNode_
 * and the last opened element as the key for incoming text.
 */
#include "ZTTwitterStatusesParser.h"

namespace veltrin {

using platform::foundation::Value;

void ZTTwitterStatusesParser::openTextElement(const std::string& name) {
  setLastOpenedElement(name);
  // The empty string gives foundCharacters() something to add to, and remains as the value of an
  // element without text.
  if (currentNode_) currentNode_->values.set(name, Value(std::string()));
}

void ZTTwitterStatusesParser::openNestedDictionary(const std::string& name) {
  setLastOpenedElement(name);
  auto nested = std::make_shared<Node>();
  // Attached before it becomes current, while currentNode_ still points at the parent.
  if (currentNode_) currentNode_->setChild(name, nested);
  currentNode_ = std::move(nested);
}

void ZTTwitterStatusesParser::didStartElement(const std::string& name) {
  if (name == "status") {
    setLastOpenedElement(name);
    currentNode_ = appendNode();
  } else if (name == "user") {
    openNestedDictionary(name);
  } else {
    openTextElement(name);
  }
}

void ZTTwitterStatusesParser::foundCharacters(std::string_view text) {
  if (!currentNode_ || lastOpenedElement().empty()) return;
  Value* collected = currentNode_->values.get(lastOpenedElement());
  // Text may come in pieces, so "Hel" and "lo" are joined to "Hello". Right after a user opens,
  // its new dictionary has no "user" entry, so whitespace before the first child is dropped.
  if (collected != nullptr && collected->isString()) *collected = Value(*collected->asString() + std::string(text));
}

void ZTTwitterStatusesParser::didEndElement(const std::string& name) {
  ZTTwitterXMLParser::didEndElement(name);
  if (name == "user") {
    currentNode_ = lastAppended();
  } else if (name == "status") {
    addSource();
    // With no current dictionary, text is ignored until another element sets one.
    currentNode_.reset();
  }
}

}  // namespace veltrin
