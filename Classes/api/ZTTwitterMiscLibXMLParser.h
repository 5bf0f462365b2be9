#pragma once
// Reads a reply of other values (rate limits, relationship and service tests): a hash element becomes one
// dictionary, any other element a one-entry dictionary of its name and text.
#include "ZTTwitterLibXMLParser.h"

namespace veltrin {

class ZTTwitterMiscLibXMLParser : public ZTTwitterLibXMLParser {
 public:
  using ZTTwitterLibXMLParser::ZTTwitterLibXMLParser;

 protected:
  void parse() override;
};

}  // namespace veltrin
