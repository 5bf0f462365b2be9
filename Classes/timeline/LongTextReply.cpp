/*
 * Pulls the text of the "content" element out of an XML reply with libxml2's SAX interface,
 * building no document tree. The callbacks find their shared State through the parser context,
 * gather text there and raise a flag on anything unwelcome. The text is handed out only if the
 * whole reply parsed as well formed and the flag stayed down.
 */
#include "Classes/timeline/LongTextReply.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>

namespace veltrin {
namespace {

struct State {
  std::string elementLookingFor;
  std::string gathered;
  std::optional<std::string> page;
  bool refused = false;
};

State& stateOf(void* context) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  return *static_cast<State*>(parser->_private);
}

void startElement(void* context, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                  int, const xmlChar**) {
  stateOf(context).elementLookingFor = reinterpret_cast<const char*>(localname);
}

void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  State& state = stateOf(context);
  // The name is not cleared when an element ends. In <r><content>Hi</content></r> both end tags
  // store the page, and both store "Hi".
  if (state.elementLookingFor == "content") state.page = state.gathered;
}

void characters(void* context, const xmlChar* chars, int length) {
  State& state = stateOf(context);
  // The parser may deliver one run of text in several pieces, so each is appended.
  if (state.elementLookingFor == "content" && length > 0)
    state.gathered.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
}

void refuseSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*) { stateOf(context).refused = true; }
void refuseReference(void* context, const xmlChar*) { stateOf(context).refused = true; }
// Predefined entities such as &amp; are resolved by libxml2 itself and do not come through here.
xmlEntityPtr noEntity(void* context, const xmlChar*) {
  stateOf(context).refused = true;
  return nullptr;
}
void parserError(void* context, xmlErrorPtr) { stateOf(context).refused = true; }

}  // namespace

std::optional<std::string> LongTextReply::fullText(std::string_view reply) {
  // The parser takes the length as an int, so a longer reply would not survive the cast below.
  if (reply.empty() || reply.size() > INT_MAX) return std::nullopt;
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  // Without this mark libxml2 ignores the namespace-aware element callbacks set next.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = startElement;
  sax.endElementNs = endElement;
  sax.characters = characters;
  sax.internalSubset = refuseSubset;
  sax.externalSubset = refuseSubset;
  sax.reference = refuseReference;
  sax.getEntity = noEntity;
  sax.getParameterEntity = noEntity;
  sax.serror = parserError;

  State state;
  xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(reply.data(), static_cast<int>(reply.size()));
  if (!parser) return std::nullopt;
  std::memcpy(parser->sax, &sax, sizeof sax);
  parser->_private = &state;
  parser->userData = parser;
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlParseDocument(parser);
  const bool wellFormed = parser->wellFormed != 0;
  // Freeing the parser context does not free a document attached to it.
  if (parser->myDoc) xmlFreeDoc(parser->myDoc);
  xmlFreeParserCtxt(parser);
  if (!wellFormed || state.refused) return std::nullopt;
  return state.page;
}

}  // namespace veltrin
