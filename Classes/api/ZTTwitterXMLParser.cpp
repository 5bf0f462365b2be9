/*
 * Feeds a whole XML reply to libxml2's push parser and turns its callbacks into virtual handler
 * calls on the reader. The handlers fill the node in currentNode_, while parsedObjects_ keeps the
 * appended nodes in document order. If the parse ends without an error, those nodes become values
 * and go to the delegate together. The first error sets failed_, which silences the later
 * callbacks and replaces the success report with a failure report.
 */
#include "ZTTwitterXMLParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "ZTTwitterLibXMLParser.h"
#include "platform/foundation/TimeZone.h"

namespace veltrin {

using platform::foundation::DateValue;
using platform::foundation::Error;
using platform::foundation::Value;

// The SAX handlers, which reach the reader through the parser's user data.
struct ZTTwitterXMLParserCallbacks {
  static ZTTwitterXMLParser& reader(void* context) { return *static_cast<ZTTwitterXMLParser*>(context); }

  // The name arrives without its namespace prefix, so a tag written "a:user" reaches the handler
  // as "user".
  static void startElement(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**,
                           int, int, const xmlChar**) {
    ZTTwitterXMLParser& parser = reader(context);
    if (!parser.failed_) parser.didStartElement(reinterpret_cast<const char*>(name));
  }
  static void endElement(void* context, const xmlChar* name, const xmlChar*, const xmlChar*) {
    ZTTwitterXMLParser& parser = reader(context);
    if (!parser.failed_) parser.didEndElement(reinterpret_cast<const char*>(name));
  }
  // The text is not zero-terminated, hence the explicit length. libxml2 may split one element's
  // text over several calls, so a handler has to append rather than replace.
  static void characters(void* context, const xmlChar* text, int length) {
    ZTTwitterXMLParser& parser = reader(context);
    if (!parser.failed_) parser.foundCharacters({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
  }
  // The first error ends the parse, as the platform's parser stops at it.
  static void error(void* context, const xmlError* error) {
    // Warnings are dropped here and leave the parse running.
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    ZTTwitterXMLParser& parser = reader(context);
    if (parser.failed_) return;
    parser.parseErrorOccurred(error->message ? error->message : "", error->code);
  }
};

// A name holds either a text or a nested node, so the text goes first. A second child of the same
// name takes over the first one's slot.
void ZTTwitterXMLParser::Node::setChild(const std::string& name, std::shared_ptr<Node> child) {
  values.remove(name);
  for (Slot& slot : children) {
    if (slot.first == name) {
      slot.second = std::move(child);
      return;
    }
  }
  children.emplace_back(name, std::move(child));
}

// Converts recursively at the end of the parse, so whatever was put into a child after it was
// attached is still included.
Value ZTTwitterXMLParser::Node::toValue() const {
  platform::foundation::Dictionary dictionary = values;
  for (const Slot& slot : children) dictionary.set(slot.first, slot.second->toValue());
  return Value(std::move(dictionary));
}

ZTTwitterXMLParser::ZTTwitterXMLParser(platform::foundation::Data xml, ZTTwitterParserDelegate* delegate,
                                       std::string identifier, int requestType, int responseType)
    : delegate_(delegate),
      identifier_(std::move(identifier)),
      requestType_(requestType),
      responseType_(responseType),
      xml_(std::move(xml)) {
  // The fixed locale keeps English day and month names readable whatever language the device uses.
  dateFormatter_.setLocale("en_US_POSIX");
  dateFormatter_.setDateFormat("EEE MMM dd HH:mm:ss ZZZ yyyy");
}

ZTTwitterXMLParser::~ZTTwitterXMLParser() = default;

void ZTTwitterXMLParser::parse() {
  xmlSAXHandler handler{};
  // Without this mark libxml2 ignores the namespace-aware element callbacks set below.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = &ZTTwitterXMLParserCallbacks::startElement;
  handler.endElementNs = &ZTTwitterXMLParserCallbacks::endElement;
  handler.characters = &ZTTwitterXMLParserCallbacks::characters;
  handler.cdataBlock = &ZTTwitterXMLParserCallbacks::characters;
  handler.serror = reinterpret_cast<xmlStructuredErrorFunc>(&ZTTwitterXMLParserCallbacks::error);
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
  if (context == nullptr) {
    parseErrorOccurred("The parser could not be made.", XML_ERR_NO_MEMORY);
    return;
  }
  // No network, no DTD and no entity substitution: only the reply's own bytes are read.
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Lets parseErrorOccurred stop the running parser; it is null again before the context is freed.
  context_ = context;
  const char* bytes = reinterpret_cast<const char*>(xml_.data());
  if (xml_.empty()) {
    parseErrorOccurred("The document is empty.", XML_ERR_DOCUMENT_EMPTY);
  } else {
    // The final 1 says that no more data follows, so a document cut off in the middle counts as an
    // error.
    xmlParseChunk(context, bytes, static_cast<int>(xml_.size()), 1);
    if (!failed_ && !context->wellFormed) parseErrorOccurred("The document is not well-formed.", context->errNo);
  }
  context_ = nullptr;
  // A document type declaration makes the parser start a document of its own; it is not ours to keep.
  if (context->myDoc != nullptr) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
  xmlFreeParserCtxt(context);
  if (!failed_) parserDidEndDocument();
}

void ZTTwitterXMLParser::parserDidEndDocument() {
  platform::foundation::Array objects;
  objects.reserve(parsedObjects_.size());
  for (const auto& node : parsedObjects_) objects.push_back(node->toValue());
  if (delegate_) delegate_->parsingSucceededForRequest(identifier_, responseType_, objects);
}

// The flag is set before the parser is stopped, so callbacks arriving after that are ignored.
void ZTTwitterXMLParser::parseErrorOccurred(std::string message, int code) {
  failed_ = true;
  if (context_) xmlStopParser(static_cast<xmlParserCtxtPtr>(context_));
  if (delegate_) delegate_->parsingFailedForRequest(identifier_, responseType_, Error(kZTTwitterXMLErrorDomain, code, std::move(message)));
}

void ZTTwitterXMLParser::didEndElement(const std::string& name) {
  lastOpenedElement_.clear();
  // Nested nodes live in children, not in values, so the end tag of a nested dictionary finds
  // nothing to convert here.
  if (!currentNode_) return;
  Value* collected = currentNode_->values.get(name);
  if (collected == nullptr || !collected->isString()) return;
  // Exactly "true" becomes true and other text false. A date that can't be read stays a string.
  if (name == "protected" || name == "truncated" || name == "following") {
    *collected = Value(*collected->asString() == "true");
  } else if (name == "created_at") {
    if (auto date = dateFormatter_.dateFromString(*collected->asString()))
      *collected = Value(DateValue{date->timeIntervalSince1970()});
  }
}

void ZTTwitterXMLParser::addSource() {
  if (currentNode_ && !currentNode_->values.contains("source_api_request_type"))
    currentNode_->values.set("source_api_request_type", Value(requestType_));
}

std::shared_ptr<ZTTwitterXMLParser::Node> ZTTwitterXMLParser::appendNode() {
  parsedObjects_.push_back(std::make_shared<Node>());
  return parsedObjects_.back();
}

std::shared_ptr<ZTTwitterXMLParser::Node> ZTTwitterXMLParser::lastAppended() const {
  return parsedObjects_.empty() ? nullptr : parsedObjects_.back();
}

}  // namespace veltrin
