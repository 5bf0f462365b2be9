#pragma once
// The event-driven family of XML reply readers: libxml2's SAX parser calls start-tag, text and end-tag
// handlers, and each reply kind fills dictionaries from them as it goes. Nothing in the engine creates
// them (it uses the text-reader family); they read the same replies into the same kind of result. A
// reader parses and reports to its delegate before its creation returns. No DTD, external entity or
// network is ever read.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZTTwitterParserDelegate.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class ZTTwitterXMLParser {
 public:
  template <class Parser>
  static std::unique_ptr<Parser> parserWithXML(platform::foundation::Data xml, ZTTwitterParserDelegate* delegate,
                                               std::string identifier, int requestType, int responseType) {
    std::unique_ptr<Parser> parser(
        new Parser(std::move(xml), delegate, std::move(identifier), requestType, responseType));
    parser->parse();
    return parser;
  }

  virtual ~ZTTwitterXMLParser();
  ZTTwitterXMLParser(const ZTTwitterXMLParser&) = delete;
  ZTTwitterXMLParser& operator=(const ZTTwitterXMLParser&) = delete;

  const std::string& identifier() const { return identifier_; }
  const std::string& lastOpenedElement() const { return lastOpenedElement_; }
  void setLastOpenedElement(std::string name) { lastOpenedElement_ = std::move(name); }
  const platform::foundation::DateFormatter& dateFormatter() const { return dateFormatter_; }
  void setDateFormatter(platform::foundation::DateFormatter formatter) { dateFormatter_ = std::move(formatter); }

 protected:
  // A dictionary being filled: texts and booleans under element names, nested dictionaries shared so a
  // reader can go on filling one after it was put into another.
  struct Node {
    using Slot = std::pair<std::string, std::shared_ptr<Node>>;
    platform::foundation::Dictionary values;
    std::vector<Slot> children;
    void setChild(const std::string& name, std::shared_ptr<Node> child);
    platform::foundation::Value toValue() const;
  };

  ZTTwitterXMLParser(platform::foundation::Data xml, ZTTwitterParserDelegate* delegate, std::string identifier,
                     int requestType, int responseType);

  // The handlers; the base reads nothing on start tags or text. Its end-tag handler, which every
  // reader's runs first, forgets the open element and turns "protected", "truncated" and "following"
  // into booleans and "created_at" into a date.
  virtual void didStartElement(const std::string& /*name*/) {}
  virtual void foundCharacters(std::string_view /*text*/) {}
  virtual void didEndElement(const std::string& name);

  // Puts "source_api_request_type" into the current dictionary unless it is there.
  void addSource();
  // A new dictionary appended to the result.
  std::shared_ptr<Node> appendNode();
  // The last dictionary appended to the result, or none.
  std::shared_ptr<Node> lastAppended() const;

  std::shared_ptr<Node> currentNode_;

 private:
  void parse();
  void parserDidEndDocument();
  void parseErrorOccurred(std::string message, int code);

  ZTTwitterParserDelegate* delegate_;
  std::string identifier_;
  int requestType_;
  int responseType_;
  platform::foundation::Data xml_;
  std::vector<std::shared_ptr<Node>> parsedObjects_;
  std::string lastOpenedElement_;
  platform::foundation::DateFormatter dateFormatter_;
  bool failed_ = false;
  void* context_ = nullptr;  // the libxml2 parser while it runs

  friend struct ZTTwitterXMLParserCallbacks;
};

}  // namespace veltrin
