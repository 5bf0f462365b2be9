/*
 * Turns a reply of simple values or a hash into small dictionaries.
 */
#include "ZTTwitterMiscLibXMLParser.h"

namespace veltrin {

using platform::foundation::Dictionary;

void ZTTwitterMiscLibXMLParser::parse() {
  while (read()) {
    // The value readers stop on their own end tag and read() moves past it, so an end tag met here
    // closes an enclosing element.
    if (atAnyEndTag()) break;
    if (!atStartTag()) continue;
    std::string name = nodeName();
    if (name == "hash") {
      if (auto hash = hashDictionaryForNodeWithName(name)) append(std::move(*hash));
    } else if (auto value = nodeValueAsString()) {
      Dictionary entry;
      entry.set(std::move(name), std::move(*value));
      append(std::move(entry));
    }
  }
}

}  // namespace veltrin
