#pragma once
// Direct messages by events: each "direct_message" element becomes a dictionary of the result, with its
// "sender" and "recipient" dictionaries inside.
#include "ZTTwitterStatusesParser.h"

namespace veltrin {

class ZTTwitterMessagesParser : public ZTTwitterStatusesParser {
 protected:
  using ZTTwitterStatusesParser::ZTTwitterStatusesParser;
  friend class ZTTwitterXMLParser;

  void didStartElement(const std::string& name) override;
  void didEndElement(const std::string& name) override;
};

}  // namespace veltrin
