#pragma once
// Reads a statuses reply (a list, or one status at the root): one status dictionary each.
#include "ZTTwitterLibXMLParser.h"

namespace veltrin {

class ZTTwitterStatusesLibXMLParser : public ZTTwitterLibXMLParser {
 public:
  using ZTTwitterLibXMLParser::ZTTwitterLibXMLParser;

 protected:
  void parse() override;
};

}  // namespace veltrin
