/*
 * Reads an XML reply held in memory with libxml2's pull reader and turns its elements into typed
 * dictionaries. run() opens the reader, lets the subclass walk the document in parse(), closes the
 * reader and then reports success or failure once. The helpers share a single cursor: a reader
 * starts on an element's start tag and, when it succeeds, leaves the cursor on the end tag, so the
 * caller's next read() moves past it. A read error sets failed_, after which read() keeps
 * returning false and the nested loops unwind.
 */
#include "ZTTwitterLibXMLParser.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstring>
#include <strings.h>
#include <ctime>

#include "platform/foundation/Text.h"
#include "platform/net/AsciiText.h"

namespace veltrin {

using platform::foundation::DateValue;
using platform::foundation::Dictionary;
using platform::foundation::Error;
using platform::foundation::Value;
namespace text = platform::foundation::text;

namespace {

// No error output, whitespace-only text dropped, CDATA as text — and never the network. Neither DTD
// loading nor entity substitution is asked for, so no external entity or DTD is read and internal
// entities are not expanded.
constexpr int kReaderOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA |
                               XML_PARSE_NONET;

// "&gt;" and then "&lt;" in any case, for angle brackets the service escaped twice.
std::string unescapeAngleBrackets(std::string value) {
  // Both entities are four characters long, hence the step of 4. A '>' written by the first pass
  // cannot complete an "&lt;", so the second finds only those already in the text: "1 &lt; 2 &gt;
  // 0" becomes "1 &lt; 2 > 0" and then "1 < 2 > 0".
  for (auto [entity, bracket] : {std::pair{"&gt;", '>'}, std::pair{"&lt;", '<'}}) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
      if (value[i] == '&' && platform::net::ascii::startsWithIgnoringCase(std::string_view(value).substr(i), entity)) {
        out += bracket;
        i += 4;
      } else {
        out += value[i++];
      }
    }
    value = std::move(out);
  }
  return value;
}

// Skips leading whitespace and one '+', then stops at the first character that is not a digit:
// "12a" gives 12, while "-5" and an empty text give 0.
std::uint64_t unsignedDecimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  std::uint64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    unsigned digit = unsigned(s[i] - '0');
    // Tests before multiplying, so the product cannot wrap. With value 1844674407370955161, digit
    // 5 still fits and gives exactly UINT64_MAX; for digit 6 the limit drops to
    // 1844674407370955160 and the maximum is returned.
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

// Opens nothing yet: parse() is virtual and a constructor would reach only the base version, so
// the work waits for run(). The delegate is not owned and may be null.
ZTTwitterLibXMLParser::ZTTwitterLibXMLParser(platform::foundation::Data xml, ZTTwitterParserDelegate* delegate,
                                             std::string identifier, int requestType, int responseType,
                                             std::string url)
    : delegate_(delegate),
      identifier_(std::move(identifier)),
      requestType_(requestType),
      responseType_(responseType),
      url_(std::move(url)),
      xml_(std::move(xml)) {}

ZTTwitterLibXMLParser::~ZTTwitterLibXMLParser() {
  // run() frees the reader and clears the pointer itself; this covers a run() left early by an
  // exception.
  if (reader_) xmlFreeTextReader(reader_);
}

bool ZTTwitterLibXMLParser::run() {
  // libxml2 takes the length as an int. Returning false means no report was made; a malformed
  // reply still returns true, because its failure is reported.
  if (xml_.size() > static_cast<std::size_t>(INT_MAX)) return false;
  reader_ = xmlReaderForMemory(reinterpret_cast<const char*>(xml_.data()), static_cast<int>(xml_.size()),
                               url_.c_str(), nullptr, kReaderOptions);
  if (!reader_) return false;
  xmlTextReaderSetStructuredErrorHandler(reader_, &ZTTwitterLibXMLParser::recordError, this);
  parse();
  xmlFreeTextReader(reader_);
  reader_ = nullptr;
  // A failed read() decides this; a recorded error alone does not make the reply a failure. The
  // document-end error is used when the read failed without one being recorded.
  if (failed_) {
    parsingErrorOccurred(firstError_.value_or(
        Error(kZTTwitterXMLErrorDomain, XML_ERR_DOCUMENT_END, "The reply is not well-formed XML.")));
  } else {
    parsingDidEnd();
  }
  return true;
}

void ZTTwitterLibXMLParser::recordError(void* parser, ::_xmlError* error) {
  auto* self = static_cast<ZTTwitterLibXMLParser*>(parser);
  // Keeps the first error and ignores warnings, since later errors often follow from the first.
  if (!error || error->level < XML_ERR_ERROR || self->firstError_) return;
  std::string message = error->message ? text::trimWhitespaceAndNewlines(error->message) : std::string();
  self->firstError_ = Error(kZTTwitterXMLErrorDomain, error->code,
                            "The reply is not well-formed XML (line " + std::to_string(error->line) + "): " + message);
}

void ZTTwitterLibXMLParser::parsingDidEnd() {
  if (delegate_) delegate_->parsingSucceededForRequest(identifier_, responseType_, parsedObjects_);
}

void ZTTwitterLibXMLParser::parsingErrorOccurred(const Error& error) {
  if (delegate_) delegate_->parsingFailedForRequest(identifier_, responseType_, error);
}

bool ZTTwitterLibXMLParser::read() {
  if (failed_ || !reader_) return false;
  // libxml2 returns 1 for a node, 0 at the end of the document and a negative value on an error,
  // so only the last is remembered as a failure.
  int result = xmlTextReaderRead(reader_);
  if (result < 0) failed_ = true;
  return result == 1;
}

bool ZTTwitterLibXMLParser::atStartTag() const { return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT; }

bool ZTTwitterLibXMLParser::atAnyEndTag() const {
  return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT;
}

bool ZTTwitterLibXMLParser::atEndTag(std::string_view name) const {
  if (!atAnyEndTag()) return false;
  const xmlChar* current = xmlTextReaderConstName(reader_);
  return current && name == reinterpret_cast<const char*>(current);
}

std::string ZTTwitterLibXMLParser::nodeName() const {
  const xmlChar* name = xmlTextReaderConstName(reader_);
  return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// libxml2 gives no end tag for a self-closing element, so a loop waiting for one would run on into
// the following siblings unless this is checked first.
bool ZTTwitterLibXMLParser::isEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }

void ZTTwitterLibXMLParser::append(Dictionary dictionary) { parsedObjects_.emplace_back(std::move(dictionary)); }

// Meant for elements that hold only text, since the first end tag of any name ends the loop. An
// element without a text node gives nullopt, not an empty string, and so stays out of the
// dictionary being filled.
std::optional<std::string> ZTTwitterLibXMLParser::nodeValue() {
  if (isEmptyElement()) return std::nullopt;
  std::optional<std::string> value;
  while (!atAnyEndTag()) {
    if (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_TEXT) {
      const xmlChar* content = xmlTextReaderConstValue(reader_);
      if (content) value = std::string(reinterpret_cast<const char*>(content));
    }
    if (!read()) return std::nullopt;
  }
  return value;
}

std::optional<Value> ZTTwitterLibXMLParser::nodeValueAsString() {
  std::optional<std::string> value = nodeValue();
  if (!value) return std::nullopt;
  return Value(unescapeAngleBrackets(std::move(*value)));
}

std::optional<Value> ZTTwitterLibXMLParser::nodeValueAsDate() {
  std::optional<std::string> value = nodeValue();
  if (!value) return std::nullopt;
  // The service's form, always in UTC; fields the text does not supply stay 0.
  struct tm fields{};
  // "Thu Jan 01 00:01:00 +0000 1970" gives 60.0. timegm reads the fields as UTC; mktime would
  // apply the local time zone.
  text::strptimeC(value->c_str(), "%a %b %d %H:%M:%S +0000 %Y", &fields);
  return Value(DateValue{static_cast<double>(timegm(&fields))});
}

std::optional<Value> ZTTwitterLibXMLParser::nodeValueAsInt() {
  std::optional<std::string> value = nodeValue();
  if (!value) return std::nullopt;
  return Value(text::intValue(*value));
}

std::optional<Value> ZTTwitterLibXMLParser::nodeValueAsBool() {
  std::optional<std::string> value = nodeValue();
  if (!value) return std::nullopt;
  // Just the exact text "true" counts; "1" and "True" give false.
  return Value(*value == "true");
}

std::optional<Value> ZTTwitterLibXMLParser::nodeValueAsStatusID() {
  std::optional<std::string> value = nodeValue();
  if (!value) return std::nullopt;
  return Value(static_cast<unsigned long long>(unsignedDecimal(*value)));
}

std::optional<Value> ZTTwitterLibXMLParser::nodeValueAsUserID() {
  std::optional<std::string> value = nodeValue();
  if (!value) return std::nullopt;
  return Value(text::longLongValue(*value));
}

// A status can hold a user that holds a status, so this and the user reader call each other. The
// inner call consumes its own end tag, which keeps a tag of the same name from ending the outer
// loop early.
std::optional<Dictionary> ZTTwitterLibXMLParser::statusDictionaryForNodeWithName(std::string_view name) {
  return readDictionary(name, true, [&](const std::string& child) -> std::optional<Value> {
    if (child == "user") {
      if (auto user = userDictionaryForNodeWithName(child)) return Value(std::move(*user));
      return std::nullopt;
    }
    if (child == "id" || child == "in_reply_to_status_id") {
      return nodeValueAsStatusID();
    }
    if (child == "in_reply_to_user_id") {
      return nodeValueAsUserID();
    }
    if (child == "created_at") {
      return nodeValueAsDate();
    }
    if (child == "truncated" || child == "favorited") {
      return nodeValueAsBool();
    }
    return nodeValueAsString();
  });
}

std::optional<Dictionary> ZTTwitterLibXMLParser::userDictionaryForNodeWithName(std::string_view name) {
  return readDictionary(name, false, [&](const std::string& child) -> std::optional<Value> {
    if (child == "status") {
      if (auto status = statusDictionaryForNodeWithName(child)) return Value(std::move(*status));
      return std::nullopt;
    }
    // Signed here, whereas the "id" of a status is read as unsigned.
    if (child == "id") {
      return nodeValueAsUserID();
    }
    if (child == "followers_count" || child == "friends_count" || child == "favourites_count" ||
               child == "statuses_count") {
      return nodeValueAsInt();
    }
    if (child == "protected") {
      return nodeValueAsBool();
    }
    return nodeValueAsString();
  });
}

std::optional<Dictionary> ZTTwitterLibXMLParser::hashDictionaryForNodeWithName(std::string_view name) {
  return readDictionary(name, false, [&](const std::string& child) -> std::optional<Value> {
    if (child == "hourly-limit" || child == "remaining-hits" || child == "reset-time-in-seconds") {
      return nodeValueAsInt();
    }
    return nodeValueAsString();
  });
}

}  // namespace veltrin
