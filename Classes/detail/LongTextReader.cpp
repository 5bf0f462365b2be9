/*
 * Pulls the text of the "content" element out of an XML reply held in memory, walking it node by
 * node with libxml2's streaming reader and building no tree.
 */
#include "Classes/detail/LongTextReader.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <memory>

namespace veltrin {

std::optional<std::string> LongTextReader::contentOf(std::string_view xml) {
  // The reader takes its length as an int, so a larger size would not survive the cast below.
  if (xml.empty() || xml.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  // No network, no external entities: only the reply itself is read.
  std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
      xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeTextReader);
  if (!reader) return std::nullopt;
  std::string lookingFor, gathered;
  bool ended = false;
  auto endElement = [&] {
    if (lookingFor == "content") ended = true;
  };
  // Read gives 1 per node, 0 at the end and -1 on a parse error; an error after "content" has
  // ended still returns the gathered text.
  while (xmlTextReaderRead(reader.get()) == 1) {
    const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader.get()));
    switch (xmlTextReaderNodeType(reader.get())) {
      case XML_READER_TYPE_ELEMENT:
        lookingFor = name ? name : "";
        // libxml2 reports no end node for <content/>, so it is ended here and yields an empty
        // string, not nullopt.
        if (xmlTextReaderIsEmptyElement(reader.get())) endElement();
        break;
      case XML_READER_TYPE_END_ELEMENT:
        endElement();
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      case XML_READER_TYPE_WHITESPACE:
        if (lookingFor == "content") {
          const char* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader.get()));
          if (value) gathered += value;
        }
        break;
      default:
        break;
    }
  }
  if (!ended) return std::nullopt;
  return gathered;
}

}  // namespace veltrin
