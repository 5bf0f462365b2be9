#pragma once
// Other replies by events (rate limits, friendship tests): one dictionary of every element's text, its
// "remaining_hits" as a number.
#include "ZTTwitterStatusesParser.h"

namespace veltrin {

class ZTTwitterMiscParser : public ZTTwitterStatusesParser {
 protected:
  using ZTTwitterStatusesParser::ZTTwitterStatusesParser;
  friend class ZTTwitterXMLParser;

  void didStartElement(const std::string& name) override;
  void didEndElement(const std::string& name) override;
};

}  // namespace veltrin
