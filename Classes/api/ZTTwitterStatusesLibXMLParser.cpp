/*
 * Walks a statuses reply and appends one dictionary for each complete status; a status nested in a
 * user is consumed with its parent.
 */
#include "ZTTwitterStatusesLibXMLParser.h"

namespace veltrin {

void ZTTwitterStatusesLibXMLParser::parse() {
  while (read()) {
    if (atEndTag("statuses")) break;
    if (atStartTag() && nodeName() == "status") {
      if (auto status = statusDictionaryForNodeWithName("status")) append(std::move(*status));
    }
  }
}

}  // namespace veltrin
