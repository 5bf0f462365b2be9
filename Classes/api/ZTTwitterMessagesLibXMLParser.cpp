/*
 * Walks a direct messages reply and appends one dictionary for each complete message, handing the
 * sender and recipient to the shared user reader.
 */
#include "ZTTwitterMessagesLibXMLParser.h"

namespace veltrin {

using platform::foundation::Dictionary;
using platform::foundation::Value;

void ZTTwitterMessagesLibXMLParser::parse() {
  while (read()) {
    if (atEndTag("direct-messages")) break;
    if (atStartTag() && nodeName() == "direct_message") {
      if (auto message = directMessageDictionaryForNodeWithName("direct_message")) append(std::move(*message));
    }
  }
}

std::optional<Dictionary> ZTTwitterMessagesLibXMLParser::directMessageDictionaryForNodeWithName(std::string_view name) {
  return readDictionary(name, true, [&](const std::string& child) -> std::optional<Value> {
    if (child == "sender" || child == "recipient") {
      // The user reader looks for its end tag by the name given, so it must get "sender" or
      // "recipient"; with "user" it would run past the end of this element.
      if (auto user = userDictionaryForNodeWithName(child)) return Value(std::move(*user));
      return std::nullopt;
    }
    if (child == "id") {
      return nodeValueAsStatusID();
    }
    if (child == "sender_id" || child == "recipient_id") {
      return nodeValueAsUserID();
    }
    if (child == "created_at") {
      return nodeValueAsDate();
    }
    if (child == "protected") {
      return nodeValueAsBool();
    }
    return nodeValueAsString();
  });
}

}  // namespace veltrin
