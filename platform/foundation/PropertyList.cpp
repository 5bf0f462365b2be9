/*
 * Turns XML property lists into Value trees and back, reading through libxml2 and writing by
 * appending to a string. For reading, the bytes become a libxml2 document, which TreeReader walks
 * recursively and copies into Values; for writing, TreeWriter walks a Value in the same manner.
 * Both walks stop at the first failure, record it in the caller's Error and hand an empty or false
 * result up through the recursion. Files are read whole before parsing, and the text is finished
 * before a target is opened, so a value that cannot be written leaves the existing file as it was.
 */
#include "platform/foundation/PropertyList.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/foundation/Utf8.h"

namespace platform::foundation {
namespace {

// Bounds the recursion of both TreeReader and TreeWriter, so that deep nesting ends in an error
// before it can exhaust the stack. Level 512 still passes, 513 fails.
constexpr int kMaxDepth = 512;

// ---------- Errors ----------

void fail(Error* error, long long code, std::string description) {
  // A caller that does not want the reason passes null; the failure then shows only in the return
  // value.
  if (error) *error = Error(PropertyList::kErrorDomain, code, std::move(description));
}

void failCorrupt(Error* error, const std::string& detail) {
  fail(error, PropertyList::kReadCorruptError,
       "The data couldn't be read because it isn't in the correct format. (" + detail + ")");
}

// ---------- Base64 ----------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(const Data& data) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes make 24 bits, which are read from the top as four digits of six bits.
    std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += kBase64Alphabet[(n >> 6) & 63];
    out += kBase64Alphabet[n & 63];
  }
  std::size_t rest = data.size() - i;
  // One or two bytes are left: the missing bits count as zero, and '=' fills the group up to four
  // characters. The single byte 0x4D gives the digits 19 and 16, so "TQ==".
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (rest == 2) n |= std::uint32_t{data[i + 1]} << 8;
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

int base64Digit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// White space anywhere is skipped; padding may only end the text.
std::optional<Data> decodeBase64(std::string_view text) {
  Data out;
  out.reserve(text.size() / 4 * 3);
  // `bits` gathers six bits for each digit and `count` the digits of the current group; a full
  // group of four is written out as three bytes, each cast keeping the lowest eight bits.
  std::uint32_t bits = 0;
  int count = 0;
  int padding = 0;
  for (unsigned char c : text) {
    if (isXmlSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    int digit = base64Digit(c);
    // A digit that comes after '=' is refused here too, which keeps padding at the end.
    if (digit < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // One leftover digit holds six bits, too few for a byte. Two hold 12 bits and three hold 18, of
  // which the lowest 4 or 2 are filler and are shifted out: "TQ" leaves 19 * 64 + 16 = 1232, and
  // 1232 >> 4 is 0x4D. The text may thus lack its padding.
  if (count == 1 || padding > 2) return std::nullopt;
  if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return out;
}

// ---------- Scalars ----------

std::string_view trim(std::string_view s) {
  while (!s.empty() && isXmlSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isXmlSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Parses the magnitude as unsigned and settles the type last: up to LLONG_MAX the Value is signed,
// above that unsigned, and what does not fit 64 bits fails. TreeWriter's `decimal` also uses this
// to tell whole numbers from others.
std::optional<Value> parseInteger(std::string_view text) {
  text = trim(text);
  bool negative = false;
  // The sign is taken off by hand because `from_chars` accepts no '+', and no '-' for an unsigned
  // type. A second sign therefore fails below.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is left to the decimal parse, which stops at the 'x' and so fails.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned long long magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // `from_chars` stops without an error at the first character it cannot use, as after the 12 in
  // "12a", so the end has to be compared as well.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // The negative range reaches one further than the positive. For the magnitude 2^63 the
    // unsigned 0 - magnitude wraps to 2^63 again, which converts to LLONG_MIN; negating a signed
    // number could not reach it without overflow.
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return std::nullopt;
    return Value(static_cast<long long>(0 - magnitude));
  }
  if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return Value(magnitude);
  return Value(static_cast<long long>(magnitude));
}

// Lowers only the ASCII letters of `a`, so `b` must be passed in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// Takes the words for NaN and infinity in any case and with a sign, which covers the forms that
// `realText` writes.
std::optional<double> parseReal(std::string_view text) {
  text = trim(text);
  bool negative = false;
  std::string_view unsigned_ = text;
  if (!unsigned_.empty() && (unsigned_.front() == '+' || unsigned_.front() == '-')) {
    negative = unsigned_.front() == '-';
    unsigned_.remove_prefix(1);
  }
  if (equalsIgnoringCase(unsigned_, "nan")) return std::nan("");
  if (equalsIgnoringCase(unsigned_, "inf") || equalsIgnoringCase(unsigned_, "infinity"))
    return negative ? -HUGE_VAL : HUGE_VAL;
  // After the sign a digit or a point must follow. `from_chars` would itself take a further minus,
  // and "+-5" would pass.
  if (unsigned_.empty() || !(std::isdigit(static_cast<unsigned char>(unsigned_.front())) || unsigned_.front() == '.'))
    return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
  // Checked before the range error, since `end` lies behind the number in that case too: "1e999x"
  // is refused and not read as infinity.
  if (end != unsigned_.data() + unsigned_.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity and too small as zero, as strtod does.
    std::size_t e = unsigned_.find_first_of("eE");
    bool tinyExponent = e != std::string_view::npos && unsigned_.substr(e + 1).starts_with('-');
    value = tinyExponent ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// Reads exactly `count` digits.
bool readDigits(std::string_view text, std::size_t& i, int count, int& out) {
  // On failure `i` may already have moved and `out` may hold a part of the number, so the caller
  // has to give up the whole text, as `parseDate` does.
  out = 0;
  for (int k = 0; k < count; ++k, ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// Steps over `c` only when it is there; otherwise `i` stays where it was.
bool expect(std::string_view text, std::size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z"
std::optional<DateValue> parseDate(std::string_view text) {
  text = trim(text);
  std::size_t i = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Each call moves `i` on to where the next begins, so the checks have to stay in the order of
  // the text; || runs them from left to right and stops at the first that fails.
  if (!readDigits(text, i, 4, year) || !expect(text, i, '-') || !readDigits(text, i, 2, month) ||
      !expect(text, i, '-') || !readDigits(text, i, 2, day) || !expect(text, i, 'T') ||
      !readDigits(text, i, 2, hour) || !expect(text, i, ':') || !readDigits(text, i, 2, minute) ||
      !expect(text, i, ':') || !readDigits(text, i, 2, second))
    return std::nullopt;
  double fraction = 0;
  if (i < text.size() && text[i] == '.') {
    // `start` stays on the point, so ".25" is parsed as 0.25; a point without digits is refused.
    std::size_t start = i;
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == start + 1) return std::nullopt;
    std::from_chars(text.data() + start, text.data() + i, fraction);
  }
  // The 'Z' has to end the text, so other zone offsets do not pass.
  if (!expect(text, i, 'Z') || i != text.size()) return std::nullopt;
  // `readDigits` takes no sign, so only month and day need a lower bound. Second 60 passes, as a
  // leap second has it.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  return DateValue::fromUTCFields(UTCFields{year, month, day, hour, minute, second + fraction});
}

// ---------- Reading the tree ----------

bool named(const xmlNode* node, const char* name) {
  return xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)) != 0;
}

// A node without content counts as blank; nodes other than text and CDATA never do.
bool isBlankText(const xmlNode* node) {
  if (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE) return false;
  for (const xmlChar* p = node->content; p && *p; ++p) {
    if (!isXmlSpace(*p)) return false;
  }
  return true;
}

// Copies a parsed tree into Values. Wherever a method returns empty, the error with its line
// number has already been recorded through `failed`, so the callers pass the empty result on and
// add nothing. A new way to fail must keep to this, or the caller gets no reason.
class TreeReader {
 public:
  explicit TreeReader(Error* error) : error_(error) {}

  // Dispatches on the element's name. Containers and booleans come before the call of `text`,
  // which refuses child elements; the others are text first and then converted by name.
  std::optional<Value> element(const xmlNode* node, int depth) {
    if (depth > kMaxDepth) return failed(node, "nested too deeply");
    if (named(node, "dict")) return dictionary(node, depth);
    if (named(node, "array")) return array(node, depth);
    if (named(node, "true") || named(node, "false")) {
      if (!hasOnlyBlankChildren(node)) return failed(node, "<true/> and <false/> must be empty");
      return Value(named(node, "true"));
    }
    std::optional<std::string> content = text(node);
    if (!content) return std::nullopt;
    // Kept as it stands, with blanks and line breaks; the number and date parsers trim, and the
    // Base64 one skips white space.
    if (named(node, "string")) return Value(std::move(*content));
    if (named(node, "integer")) {
      if (auto v = parseInteger(*content)) return v;
      return failed(node, "invalid integer \"" + *content + "\"");
    }
    if (named(node, "real")) {
      if (auto v = parseReal(*content)) return Value(*v);
      return failed(node, "invalid real \"" + *content + "\"");
    }
    if (named(node, "date")) {
      if (auto v = parseDate(*content)) return Value(*v);
      return failed(node, "invalid date \"" + *content + "\"");
    }
    if (named(node, "data")) {
      if (auto v = decodeBase64(*content)) return Value(std::move(*v));
      return failed(node, "invalid Base64 data");
    }
    return failed(node, "unknown element <" + std::string(reinterpret_cast<const char*>(node->name)) + ">");
  }

  // The one element inside <plist>, or the root itself for a document without the wrapper.
  std::optional<Value> document(const xmlNode* root) {
    // A root without the wrapper counts as depth 0, the value inside a wrapper as depth 1.
    if (!named(root, "plist")) return element(root, 0);
    const xmlNode* only = nullptr;
    // Goes on after the value has been found, so that a second value or stray text behind it is
    // refused too.
    for (const xmlNode* child = root->children; child; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        if (only) return failed(child, "more than one value in <plist>");
        only = child;
      } else if (!ignorable(child)) {
        return std::nullopt;
      }
    }
    if (!only) return failed(root, "empty <plist>");
    return element(only, 1);
  }

 private:
  // Returns `nullopt_t`, which converts to whichever optional the caller returns, so recording and
  // returning are one statement.
  std::nullopt_t failed(const xmlNode* node, const std::string& what) {
    failCorrupt(error_, "line " + std::to_string(xmlGetLineNo(node)) + ": " + what);
    return std::nullopt;
  }

  // Comments, processing instructions and white space between elements carry nothing.
  bool ignorable(const xmlNode* node) {
    if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE || isBlankText(node)) return true;
    // What gets this far is an error and is recorded here; callers need only return. Entity
    // references show up as nodes of their own because `read` asks for no substitution.
    if (node->type == XML_ENTITY_REF_NODE) {
      failed(node, "entity references are not allowed");
    } else {
      failed(node, "unexpected text between elements");
    }
    return false;
  }

  bool hasOnlyBlankChildren(const xmlNode* node) {
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_COMMENT_NODE && !isBlankText(child)) return false;
    }
    return true;
  }

  // Joins the text on both sides of a comment, so "12" and "34" around one read as 1234. An
  // element without children gives an empty string, which is not a failure.
  std::optional<std::string> text(const xmlNode* node) {
    std::string out;
    for (const xmlNode* child = node->children; child; child = child->next) {
      switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          if (child->content) out += reinterpret_cast<const char*>(child->content);
          break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
          break;
        case XML_ENTITY_REF_NODE:
          failed(child, "entity references are not allowed");
          return std::nullopt;
        default:
          failed(child, "unexpected element inside <" + std::string(reinterpret_cast<const char*>(node->name)) + ">");
          return std::nullopt;
      }
    }
    return out;
  }

  std::optional<Value> array(const xmlNode* node, int depth) {
    Array out;
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) {
        if (!ignorable(child)) return std::nullopt;
        continue;
      }
      std::optional<Value> item = element(child, depth + 1);
      // One bad item fails the whole array; no partial result is returned.
      if (!item) return std::nullopt;
      out.push_back(std::move(*item));
    }
    return Value(std::move(out));
  }

  std::optional<Value> dictionary(const xmlNode* node, int depth) {
    Dictionary out;
    // Holds a key while its value is awaited and is empty while a key is due, so the child
    // elements have to alternate between the two.
    std::optional<std::string> key;
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) {
        if (!ignorable(child)) return std::nullopt;
        continue;
      }
      if (!key) {
        if (!named(child, "key")) return failed(child, "expected <key> in <dict>");
        key = text(child);
        if (!key) return std::nullopt;
        continue;
      }
      // Caught here for a clearer message: `element` would call the second key an unknown element.
      if (named(child, "key")) return failed(child, "<key> without a value");
      std::optional<Value> item = element(child, depth + 1);
      if (!item) return std::nullopt;
      out.set(std::move(*key), std::move(*item));
      // An optional that has been moved from still counts as filled. Without the reset the next
      // key would be taken for a value.
      key.reset();
    }
    // The last key was followed by no value.
    if (key) return failed(node, "<key> without a value");
    return Value(std::move(out));
  }

  // Not owned, and may be null, which `fail` allows for.
  Error* error_;
};

// ---------- Writing ----------

bool isXmlChar(char32_t cp) {
  // The characters XML 1.0 can hold. Other control characters and surrogates are barred even as
  // numeric references, so escaping could not help them.
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Appends to one string as it walks. When a method returns false the text stops in the middle of
// an element, so `take` may be called only after `value` has returned true.
class TreeWriter {
 public:
  explicit TreeWriter(Error* error) : error_(error) {}

  bool value(const Value& v, int level) {
    if (level > kMaxDepth) return invalid("nested too deeply");
    using T = Value::Type;
    switch (v.type()) {
      case T::Null: return invalid("null has no property-list form");
      case T::Bool:
        line(level, v.boolValue() ? "<true/>" : "<false/>");
        return true;
      case T::Int:
      case T::UInt:
        // Both integer types share one tag; on reading, the size of the number decides again
        // between signed and unsigned.
        return scalar(level, "integer", v.stringValue());
      case T::Real: return scalar(level, "real", realText(v.doubleValue()));
      case T::Decimal: return decimal(level, std::string(v.asDecimal()->text()));
      case T::String: return string(level, "string", *v.asString());
      case T::Date: return date(level, *v.asDate());
      case T::Data: return data(level, *v.asData());
      case T::Array: return array(level, *v.asArray());
      case T::Dictionary: return dictionary(level, *v.asDictionary());
    }
    return invalid("unknown value");
  }

  // Moves the text out, so it is for one call at the end.
  std::string take() { return std::move(out_); }

 private:
  bool invalid(const std::string& what) {
    fail(error_, PropertyList::kWriteInvalidError, "Property list invalid for format: " + what + ".");
    return false;
  }

  void indent(int level) { out_.append(static_cast<std::size_t>(level), '\t'); }

  void line(int level, std::string_view text) {
    indent(level);
    out_ += text;
    out_ += '\n';
  }

  // Writes `text` without escaping. It is for numbers, dates and Base64, which hold no markup
  // characters; other text has to go through `string`.
  bool scalar(int level, const char* tag, const std::string& text) {
    indent(level);
    out_ += '<';
    out_ += tag;
    out_ += '>';
    out_ += text;
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
    return true;
  }

  static std::string realText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    char buffer[64];
    // Without a format `to_chars` gives the shortest digits that read back as the same double: 0.1
    // becomes "0.1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : "0";
  }

  // Writes the number's own text, not a converted double, so no digits are lost. A whole number
  // beyond 64 bits fails `parseInteger` and goes out as a real.
  bool decimal(int level, const std::string& text) {
    if (parseInteger(text)) return scalar(level, "integer", std::string(trim(text)));
    if (parseReal(text)) return scalar(level, "real", std::string(trim(text)));
    return invalid("decimal number \"" + text + "\" is not a number");
  }

  // Escapes markup; a carriage return goes as a reference since XML readers turn a raw one into a newline.
  bool appendEscaped(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      char32_t cp = 0;
      bool valid = true;
      std::size_t start = i;
      i += text::utf8::decode(s, i, cp, &valid);
      // The document declares UTF-8, so malformed bytes fail the write and are not replaced.
      if (!valid) return invalid("text is not valid UTF-8");
      if (!isXmlChar(cp)) return invalid("text holds a character XML cannot carry");
      switch (cp) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '\r': out_ += "&#13;"; break;
        default: out_.append(s.substr(start, i - start));
      }
    }
    return true;
  }

  // Serves both string values and dictionary keys, so keys are escaped and checked in the same
  // way.
  bool string(int level, const char* tag, std::string_view s) {
    indent(level);
    out_ += '<';
    out_ += tag;
    out_ += '>';
    if (!appendEscaped(s)) return false;
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
    return true;
  }

  bool date(int level, const DateValue& d) {
    if (!std::isfinite(d.seconds)) return invalid("date is not finite");
    // Rounding down keeps the fraction positive for times before the reference: -0.25 splits into
    // -1 and 750000 microseconds.
    double whole = std::floor(d.seconds);
    long long micros = std::llround((d.seconds - whole) * 1e6);
    // Rounding may fill up the second: 5.9999997 gives 1000000 microseconds, which would print as
    // seven digits, so it carries to 6 and 0.
    if (micros >= 1000000) {
      whole += 1;
      micros = 0;
    }
    UTCFields f = DateValue{whole}.utcFields();
    // The text has exactly four digits for the year, and `parseDate` reads no more.
    if (f.year < 1 || f.year > 9999) return invalid("date outside the years 1 to 9999");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  static_cast<int>(f.second));
    std::string text = buffer;
    // A whole second gets no fraction. Otherwise trailing zeros go, so 250000 gives ".25"; some
    // digit is not zero, so the trimming stops before the point.
    if (micros > 0) {
      std::snprintf(buffer, sizeof buffer, ".%06lld", micros);
      std::string fraction = buffer;
      while (fraction.back() == '0') fraction.pop_back();
      text += fraction;
    }
    return scalar(level, "date", text + "Z");
  }

  bool data(int level, const Data& bytes) {
    std::string encoded = encodeBase64(bytes);
    // A multiple of four, so each full line holds 17 whole groups, or 51 bytes. The breaks and
    // tabs are skipped again by `decodeBase64`.
    constexpr std::size_t kLine = 68;
    if (encoded.size() <= kLine) return scalar(level, "data", encoded);
    line(level, "<data>");
    for (std::size_t i = 0; i < encoded.size(); i += kLine) line(level, std::string_view(encoded).substr(i, kLine));
    line(level, "</data>");
    return true;
  }

  bool array(int level, const Array& items) {
    if (items.empty()) {
      line(level, "<array/>");
      return true;
    }
    line(level, "<array>");
    for (const Value& item : items) {
      if (!value(item, level + 1)) return false;
    }
    line(level, "</array>");
    return true;
  }

  bool dictionary(int level, const Dictionary& entries) {
    if (entries.empty()) {
      line(level, "<dict/>");
      return true;
    }
    line(level, "<dict>");
    for (const Dictionary::Entry& entry : entries) {
      // The key and its value stand side by side at one level, in the order
      // `TreeReader::dictionary` expects.
      if (!string(level + 1, "key", entry.first) || !value(entry.second, level + 1)) return false;
    }
    line(level, "</dict>");
    return true;
  }

  Error* error_;
  std::string out_;
};

// `write` may take fewer bytes than it was given, or be interrupted by a signal before it takes
// any, so this goes on until nothing is left. On false, `errno` still tells the cause.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// "a" gives ".", "/a" gives "/" and "/b/a" gives "/b".
std::string parentFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the new, never a part. Lying in the same folder keeps both names on
// one file system, which `rename` needs.
bool writeAtomically(const std::string& path, std::string_view bytes, Error* error) {
  std::string temporary = path + ".tmp-XXXXXX";
  // Replaces the Xs inside the string's own buffer, so `temporary` names the created file from
  // here on.
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) {
    fail(error, PropertyList::kFileWriteError, "The file couldn't be saved: " + std::string(std::strerror(errno)));
    return false;
  }
  // Synced before the rename; otherwise a power cut could leave the new name on content that never
  // reached the disk.
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved at once, since `close` and `unlink` below may change `errno`.
  int savedErrno = errno;
  // `close` stands first in the condition so that it runs in either case; `ok` behind it keeps the
  // cause of an earlier failure.
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    fail(error, PropertyList::kFileWriteError, "The file couldn't be saved: " + std::string(std::strerror(savedErrno)));
    return false;
  }
  // Makes the rename itself durable.
  int folder = ::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure from here on is not reported, as the new content already stands under its name.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

// Writes into the file itself, so an existing one keeps its mode and owner; 0600 applies only to a
// file created here. The open already empties the file, before the first byte is written.
bool writeInPlace(const std::string& path, std::string_view bytes, Error* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && writeAll(fd, bytes);
  int savedErrno = errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    fail(error, PropertyList::kFileWriteError, "The file couldn't be saved: " + std::string(std::strerror(savedErrno)));
  }
  return ok;
}

}  // namespace

std::optional<Value> PropertyList::read(std::string_view xml, Error* error) {
  static std::once_flag initialised;
  // libxml2's global state has to be set up once before several threads parse; later callers wait
  // until the first has done it.
  std::call_once(initialised, [] { xmlInitParser(); });
  // `xmlCtxtReadMemory` takes the length as an int, so the cast below needs this bound.
  if (xml.size() > static_cast<std::size_t>(INT_MAX)) {
    failCorrupt(error, "too large");
    return std::nullopt;
  }
  if (trim(xml).empty()) {
    failCorrupt(error, "empty");
    return std::nullopt;
  }
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (!context) {
    failCorrupt(error, "out of memory");
    return std::nullopt;
  }
  // No network, no DTD loading and no entity substitution: outside files are never read.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  xmlDocPtr doc = xmlCtxtReadMemory(context, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, options);
  std::optional<Value> result;
  if (!doc) {
    // The error record belongs to the context, so its message is copied before the context is
    // freed.
    const xmlError* last = xmlCtxtGetLastError(context);
    std::string detail = "not well-formed";
    if (last && last->message) {
      detail = "line " + std::to_string(last->line) + ": " + std::string(last->message);
      while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    }
    failCorrupt(error, detail);
  } else if (const xmlNode* root = xmlDocGetRootElement(doc)) {
    // The Values hold copies of the nodes' text, so the document can be freed right after.
    result = TreeReader(error).document(root);
  } else {
    failCorrupt(error, "no root element");
  }
  // Once the context exists there is no early return, so success and failure both pass through
  // these two calls.
  if (doc) xmlFreeDoc(doc);
  xmlFreeParserCtxt(context);
  return result;
}

std::optional<Value> PropertyList::readFile(const std::string& path, Error* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file has a code of its own, so a caller can tell it from one that exists but
    // cannot be opened.
    fail(error, errno == ENOENT ? kFileReadError : 256,
         "The file \"" + path + "\" couldn't be opened: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before `close`, which may change it.
      int savedErrno = errno;
      ::close(fd);
      fail(error, 256, "The file \"" + path + "\" couldn't be read: " + std::string(std::strerror(savedErrno)));
      return std::nullopt;
    }
    // Reads up to the end of the file without asking its size first, so one that grows meanwhile
    // or reports no size is read as well.
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return read(bytes, error);
}

std::optional<std::string> PropertyList::write(const Value& value, Error* error) {
  TreeWriter writer(error);
  // Starts at level 0, so the value is not indented inside the wrapper.
  if (!writer.value(value, 0)) return std::nullopt;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + writer.take() + "</plist>\n";
}

bool PropertyList::writeFile(const std::string& path, const Value& value, bool atomically, Error* error) {
  std::optional<std::string> xml = write(value, error);
  if (!xml) return false;
  return atomically ? writeAtomically(path, *xml, error) : writeInPlace(path, *xml, error);
}

}  // namespace platform::foundation
