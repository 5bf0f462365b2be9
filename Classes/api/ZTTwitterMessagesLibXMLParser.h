#pragma once
// Reads a direct messages reply (a list, or one message at the root): one message dictionary each.
#include "ZTTwitterLibXMLParser.h"

namespace veltrin {

class ZTTwitterMessagesLibXMLParser : public ZTTwitterLibXMLParser {
 public:
  using ZTTwitterLibXMLParser::ZTTwitterLibXMLParser;

 protected:
  void parse() override;

 private:
  std::optional<platform::foundation::Dictionary> directMessageDictionaryForNodeWithName(std::string_view name);
};

}  // namespace veltrin
