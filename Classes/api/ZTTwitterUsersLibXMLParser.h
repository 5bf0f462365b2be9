#pragma once
// Reads a users reply (a list, or one user at the root): one user dictionary each.
#include "ZTTwitterLibXMLParser.h"

namespace veltrin {

class ZTTwitterUsersLibXMLParser : public ZTTwitterLibXMLParser {
 public:
  using ZTTwitterLibXMLParser::ZTTwitterLibXMLParser;

 protected:
  void parse() override;
};

}  // namespace veltrin
