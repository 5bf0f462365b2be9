#pragma once
// The base of the XML reply readers: a single pass of libxml2's text reader over the reply in memory,
// with the element readers every reply kind shares. A reader reports to its delegate before its
// creation returns. Documents are read with network access off and no DTD or external entity loaded.
//
// Numbers: status and message IDs are unsigned 64-bit, user IDs signed 64-bit; counts and rate limits
// are 32-bit as the service sends them. A reply that is not well-formed XML (cut short, say) is reported
// as a failure, not as the items read before the break.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZTTwitterParserDelegate.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

typedef struct _xmlTextReader xmlTextReader;
struct _xmlError;

namespace veltrin {

inline constexpr const char* kZTTwitterXMLErrorDomain = "NSXMLParserErrorDomain";

class ZTTwitterLibXMLParser {
 public:
  // Reads `xml` with a reader of class `Reader` and reports to `delegate`; nullptr (and no report) when
  // libxml2 cannot open the data at all.
  template <class Reader>
  static std::unique_ptr<Reader> parserWithXML(platform::foundation::Data xml, ZTTwitterParserDelegate* delegate,
                                               std::string identifier, int requestType, int responseType,
                                               std::string url) {
    std::unique_ptr<Reader> reader(new Reader(std::move(xml), delegate, std::move(identifier), requestType,
                                              responseType, std::move(url)));
    if (!reader->run()) return nullptr;
    return reader;
  }

  virtual ~ZTTwitterLibXMLParser();
  ZTTwitterLibXMLParser(const ZTTwitterLibXMLParser&) = delete;
  ZTTwitterLibXMLParser& operator=(const ZTTwitterLibXMLParser&) = delete;

  const platform::foundation::Array& parsedObjects() const { return parsedObjects_; }
  const std::string& identifier() const { return identifier_; }

 protected:
  ZTTwitterLibXMLParser(platform::foundation::Data xml, ZTTwitterParserDelegate* delegate, std::string identifier,
                        int requestType, int responseType, std::string url);

  // The walk over the document; the base reads nothing.
  virtual void parse() {}

  // --- The cursor
  // Advances one node; false at the end of the document or on an error (which is remembered).
  bool read();
  bool atStartTag() const;
  bool atEndTag(std::string_view name) const;
  bool atAnyEndTag() const;
  std::string nodeName() const;

  // --- Values of the element the cursor stands on (the cursor moves to its end tag)
  std::optional<std::string> nodeValue();
  std::optional<platform::foundation::Value> nodeValueAsString();
  std::optional<platform::foundation::Value> nodeValueAsDate();
  std::optional<platform::foundation::Value> nodeValueAsInt();
  std::optional<platform::foundation::Value> nodeValueAsBool();
  std::optional<platform::foundation::Value> nodeValueAsStatusID();  // unsigned 64-bit
  std::optional<platform::foundation::Value> nodeValueAsUserID();    // signed 64-bit

  // --- Whole elements: nullopt for an empty element or one the document breaks off inside
  std::optional<platform::foundation::Dictionary> statusDictionaryForNodeWithName(std::string_view name);
  std::optional<platform::foundation::Dictionary> userDictionaryForNodeWithName(std::string_view name);
  std::optional<platform::foundation::Dictionary> hashDictionaryForNodeWithName(std::string_view name);

  // Reads the element the cursor stands on into a dictionary: each child's name goes to `readValue`,
  // which reads its value (nullopt leaves it out); a later child of a name replaces an earlier one. With
  // `addSource`, "source_api_request_type" is added. nullopt when the element is empty or breaks off.
  template <class ReadValue>
  std::optional<platform::foundation::Dictionary> readDictionary(std::string_view name, bool addSource,
                                                                 ReadValue readValue);

  void append(platform::foundation::Dictionary dictionary);
  int requestType() const { return requestType_; }

 private:
  bool run();
  void parsingDidEnd();
  void parsingErrorOccurred(const platform::foundation::Error& error);
  bool isEmptyElement() const;
  static void recordError(void* parser, ::_xmlError* error);

  ZTTwitterParserDelegate* delegate_;
  std::string identifier_;
  int requestType_;
  int responseType_;
  std::string url_;
  platform::foundation::Data xml_;
  platform::foundation::Array parsedObjects_;
  xmlTextReader* reader_ = nullptr;
  bool failed_ = false;
  std::optional<platform::foundation::Error> firstError_;
};

template <class ReadValue>
std::optional<platform::foundation::Dictionary> ZTTwitterLibXMLParser::readDictionary(std::string_view name,
                                                                                      bool addSource,
                                                                                      ReadValue readValue) {
  if (isEmptyElement() || !read()) return std::nullopt;
  platform::foundation::Dictionary dictionary;
  while (!atEndTag(name)) {
    if (atStartTag()) {
      std::string child = nodeName();
      if (std::optional<platform::foundation::Value> value = readValue(child)) {
        dictionary.set(std::move(child), std::move(*value));
      }
    }
    if (failed_ || !read()) return std::nullopt;
  }
  if (addSource) dictionary.set("source_api_request_type", platform::foundation::Value(requestType_));
  return dictionary;
}

}  // namespace veltrin
