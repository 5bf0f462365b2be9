/*
 * Routes user and status tags to dictionaries, other tags to text elements, and steps back out as
 * they close.
 */
#include "ZTTwitterUsersParser.h"

namespace veltrin {

void ZTTwitterUsersParser::didStartElement(const std::string& name) {
  if (name == "user") {
    setLastOpenedElement(name);
    currentNode_ = appendNode();
  } else if (name == "status") {
    openNestedDictionary(name);
  } else {
    openTextElement(name);
  }
}

void ZTTwitterUsersParser::didEndElement(const std::string& name) {
  ZTTwitterStatusesParser::didEndElement(name);
  if (name == "status") {
    // Later fields belong to the user again.
    currentNode_ = lastAppended();
  } else if (name == "user") {
    addSource();
    currentNode_.reset();
  }
}

}  // namespace veltrin
