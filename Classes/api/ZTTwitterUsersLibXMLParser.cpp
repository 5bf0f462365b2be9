/*
 * Walks a users reply and appends one dictionary for each complete user, with any nested status
 * inside it.
 */
#include "ZTTwitterUsersLibXMLParser.h"

namespace veltrin {

void ZTTwitterUsersLibXMLParser::parse() {
  while (read()) {
    if (atEndTag("users")) break;
    if (atStartTag() && nodeName() == "user") {
      if (auto user = userDictionaryForNodeWithName("user")) append(std::move(*user));
    }
  }
}

}  // namespace veltrin
