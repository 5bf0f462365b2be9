#pragma once
// Users by events: each "user" element becomes a dictionary of the result, its latest "status" inside.
#include "ZTTwitterStatusesParser.h"

namespace veltrin {

class ZTTwitterUsersParser : public ZTTwitterStatusesParser {
 protected:
  using ZTTwitterStatusesParser::ZTTwitterStatusesParser;
  friend class ZTTwitterXMLParser;

  void didStartElement(const std::string& name) override;
  void didEndElement(const std::string& name) override;
};

}  // namespace veltrin
