/*
 * Builds message dictionaries from parse events, on top of the status reader's text handling.
 */
#include "ZTTwitterMessagesParser.h"

namespace veltrin {

void ZTTwitterMessagesParser::didStartElement(const std::string& name) {
  if (name == "direct_message") {
    setLastOpenedElement(name);
    currentNode_ = appendNode();
  } else if (name == "sender" || name == "recipient") {
    openNestedDictionary(name);
  } else {
    openTextElement(name);
  }
}

void ZTTwitterMessagesParser::didEndElement(const std::string& name) {
  ZTTwitterStatusesParser::didEndElement(name);
  if (name == "sender" || name == "recipient") {
    // Sender and recipient are attached to the message rather than appended to the result, so the
    // last appended node is still the message, which takes the fields that follow.
    currentNode_ = lastAppended();
  } else if (name == "direct_message") {
    addSource();
    currentNode_.reset();
  }
}

}  // namespace veltrin
