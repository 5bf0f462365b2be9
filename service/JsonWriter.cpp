/*
 * Builds JSON text by appending to one string, with a single flag, first_, deciding where commas
 * go. Opening calls, keys and values pass through separate() first, while closing calls skip it.
 * No stack of open levels is kept, so callers must balance the begin and end calls and follow each
 * key with exactly one value.
 */
#include "JsonWriter.h"

#include <charconv>
#include <cmath>

#include "Utf8.h"

namespace veltrin::service {

void JsonWriter::separate() {
  if (!first_) text_ += ',';
  first_ = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  text_ += '{';
  first_ = true;
  return *this;
}

// Clearing first_ marks the enclosing level as already holding an item, so one flag is enough for
// nesting: in [{},{}] the comma comes from the second beginObject().
JsonWriter& JsonWriter::endObject() {
  text_ += '}';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  text_ += '[';
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  text_ += ']';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  appendString(text_, name);
  text_ += ':';
  first_ = true;  // the value that follows takes no comma
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  appendString(text_, text);
  return *this;
}

template <typename Integer>
JsonWriter& JsonWriter::integer(Integer number) {
  separate();
  // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so to_chars
  // cannot run out of room.
  char buf[24];
  auto result = std::to_chars(buf, buf + sizeof buf, number);
  text_.append(buf, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(int64_t number) { return integer(number); }
JsonWriter& JsonWriter::value(uint64_t number) { return integer(number); }

JsonWriter& JsonWriter::value(double number) {
  separate();
  // JSON has no form for NaN or infinity.
  if (!std::isfinite(number)) {
    text_ += "null";
    return *this;
  }
  char buf[32];
  auto result = std::to_chars(buf, buf + sizeof buf, number);
  std::string_view written(buf, static_cast<size_t>(result.ptr - buf));
  text_ += written;
  // Shortest round-trip digits, as the tree form writes them; a whole number keeps its ".0".
  if (written.find_first_of(".e") == std::string_view::npos) text_ += ".0";
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  separate();
  text_ += flag ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  text_ += "null";
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  text_ += json;
  return *this;
}

void JsonWriter::appendString(std::string& out, std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and land in the ASCII
    // branch.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // A well-formed multi-byte sequence passes as it is; anything else becomes U+FFFD.
    uint32_t cp = 0;
    size_t length = Utf8::sequence(text, i, &cp);
    if (length) {
      out.append(text.data() + i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Skipping a single byte lets decoding resume at the next one, so good text after a broken
      // byte is kept.
      ++i;
    }
  }
  out += '"';
}

}  // namespace veltrin::service
