#pragma once
// Statuses by events: each "status" element becomes a dictionary of the result with its "user"
// dictionary inside; the other readers of the family build on its text and end-tag handling.
#include "ZTTwitterXMLParser.h"

namespace veltrin {

class ZTTwitterStatusesParser : public ZTTwitterXMLParser {
 protected:
  using ZTTwitterXMLParser::ZTTwitterXMLParser;
  friend class ZTTwitterXMLParser;

  void didStartElement(const std::string& name) override;
  // Text goes to the element opened last in the current dictionary.
  void foundCharacters(std::string_view text) override;
  void didEndElement(const std::string& name) override;

  // An empty text under the element's name in the current dictionary, which is the open element now.
  void openTextElement(const std::string& name);
  // A new dictionary under `name` in the current one, which it replaces as current.
  void openNestedDictionary(const std::string& name);
};

}  // namespace veltrin
