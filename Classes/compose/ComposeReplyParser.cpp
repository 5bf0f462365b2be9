/*
 * Runs a whole reply through libxml2's SAX parser and turns its C callbacks into the three
 * std::function events. The C functions get a temporary relay parser as their context, and the
 * relay's lambdas pass events on to the real one until abort is called. The return value speaks
 * only of well-formedness, so an aborted parse can still give true.
 */
#include "ComposeReplyParser.h"

#include <libxml/parser.h>

#include <climits>

namespace veltrin {

namespace {

std::string text(const xmlChar* chars) { return chars ? reinterpret_cast<const char*>(chars) : ""; }

void onStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  auto* parser = static_cast<ComposeReplyParser*>(context);
  if (!parser->didStartElement) return;
  ComposeReplyParser::Attributes values;
  // The array alternates names and values and ends with a null name; it is itself null for an
  // element without attributes.
  for (const xmlChar** a = attributes; a && a[0]; a += 2) values[text(a[0])] = text(a[1]);
  parser->didStartElement(text(name), values);
}

void onCharacters(void* context, const xmlChar* chars, int length) {
  auto* parser = static_cast<ComposeReplyParser*>(context);
  // The run has no terminating zero, so length bounds it. One stretch of text may come in several
  // runs, which the listener has to join.
  if (parser->foundCharacters) parser->foundCharacters(std::string(reinterpret_cast<const char*>(chars), length));
}

void onEnd(void* context, const xmlChar* name) {
  auto* parser = static_cast<ComposeReplyParser*>(context);
  if (parser->didEndElement) parser->didEndElement(text(name));
}

}  // namespace

bool ComposeReplyParser::parse(const std::string& reply) {
  // xmlParseChunk takes its size as an int.
  if (reply.size() > INT_MAX) return false;
  aborted_ = false;
  xmlSAXHandler handler{};
  handler.startElement = onStart;
  handler.characters = onCharacters;
  handler.endElement = onEnd;
  // A stopped parse hears nothing more: the relay checks the flag before each event.
  ComposeReplyParser relay;
  relay.didStartElement = [this](const std::string& n, const Attributes& a) {
    if (!aborted_ && didStartElement) didStartElement(n, a);
  };
  relay.foundCharacters = [this](const std::string& c) {
    if (!aborted_ && foundCharacters) foundCharacters(c);
  };
  relay.didEndElement = [this](const std::string& n) {
    if (!aborted_ && didEndElement) didEndElement(n);
  };
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &relay, nullptr, 0, nullptr);
  if (!context) return false;
  xmlCtxtUseOptions(context, XML_PARSE_NONET);
  // The final 1 marks the end of the input, so a reply cut off in the middle of an element counts
  // as malformed.
  int status = xmlParseChunk(context, reply.data(), static_cast<int>(reply.size()), 1);
  bool wellFormed = status == 0 && context->wellFormed;
  xmlFreeParserCtxt(context);
  return wellFormed;
}

}  // namespace veltrin
