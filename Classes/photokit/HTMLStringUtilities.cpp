// The text utilities of the markup operations: entities, one tag's attributes, tag stripping and the
// small conversions.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "Element.h"
#include "HTMLString.h"
#include "TagChunk.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {

// With std::equal_to<> on the table, this lets find() take a string view without building a key
// string.
struct U16Hash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};
using EntityTable = std::unordered_map<std::u16string, std::u16string, U16Hash, std::equal_to<>>;

// Guards the pointer below, not the table: a table is const once published, so readers use it
// after unlocking.
std::mutex entityTableMutex;
std::shared_ptr<const EntityTable> entityTable;

// Loads on first use, holding the lock through the file read so that threads arriving together
// load once. A missing or unreadable file leaves an empty table, which is kept too until
// forgetEntityTable(). Callers share ownership, so a table forgotten in mid-decode lives on for
// them.
std::shared_ptr<const EntityTable> loadedEntityTable() {
  std::lock_guard<std::mutex> lock(entityTableMutex);
  if (entityTable) return entityTable;
  auto table = std::make_shared<EntityTable>();
  std::string path = platform::foundation::Paths::resourcePath("HTML Entities.plist");
  if (!path.empty()) {
    if (auto plist = platform::foundation::PropertyList::readFile(path)) {
      if (const auto* entries = plist->asDictionary()) {
        for (const auto& [name, value] : *entries) {
          if (const auto* characters = value.asString()) table->emplace(text::toUtf16(name), text::toUtf16(*characters));
        }
      }
    }
  }
  entityTable = std::move(table);
  return entityTable;
}

// Writes a code point as UTF-16; 0, surrogates and values past U+10FFFF are not characters.
int encodeCodePoint(std::int64_t value, char16_t out[2]) {
  if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  if (value < 0x10000) {
    out[0] = static_cast<char16_t>(value);
    return 1;
  }
  // Splits the value into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose high bits 0x3D
  // give 0xD83D and low bits 0x200 give 0xDE00.
  value -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (value >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
  return 2;
}

}  // namespace

void forgetEntityTable() {
  std::lock_guard<std::mutex> lock(entityTableMutex);
  entityTable.reset();
}

// Stops at the first unit that is no hexadecimal digit: "1Fg" gives 31, and a text without a
// leading digit gives 0. Past eight digits just the low 32 bits remain.
std::int32_t hexValue(std::u16string_view digits) {
  std::uint32_t value = 0;  // wraps like the signed 32-bit arithmetic it stands for, without the overflow
  for (char16_t u : digits) {
    std::uint32_t digit;
    if (u >= '0' && u <= '9') digit = u - '0';
    else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
    else if (u >= 'a' && u <= 'f') digit = u - 'a' + 10;
    else break;
    value = value * 16 + digit;
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t hexValue(std::string_view digits) { return hexValue(std::u16string(digits.begin(), digits.end())); }

// Tries three references that need no entity table, then a numeric or named one. `length` may be
// set even when the answer is 0, so callers must test the count first.
int decodeEntity(ScanBuffer& buffer, std::int32_t p, std::int32_t& length, char16_t out[2]) {
  if (matchesLiteralAt(buffer, p + 1, "gt;")) {
    length = 4;
    out[0] = '>';
    return 1;
  }
  if (matchesLiteralAt(buffer, p + 1, "lt;")) {
    length = 4;
    out[0] = '<';
    return 1;
  }
  if (matchesLiteralAt(buffer, p + 1, "amp;")) {
    length = 5;
    out[0] = '&';
    return 1;
  }
  // Counts both '&' and ';', so "&copy;" gives 6. Without a ';' the sum stays at 1 and is refused;
  // the cap of 12 keeps a loose '&' from pairing with a distant ';'.
  length = 1 + lengthThroughLiteral(buffer, p + 1, ";");
  if (length < 2 || length > 12) return 0;
  if (buffer.unitAt(p + 1) != '#') {
    std::u16string name = createSubstring(buffer, p + 1, length - 2);
    auto table = loadedEntityTable();
    auto found = table->find(std::u16string_view(name));
    // `out` has room for two units, so a longer replacement counts as not decoded.
    if (found == table->end() || found->second.empty() || found->second.size() > 2) return 0;
    std::copy(found->second.begin(), found->second.end(), out);
    return static_cast<int>(found->second.size());
  }
  // The digits are four units fewer than the reference: "&#x41;" has length 6, reads "41" and
  // gives 'A'. The cap of 12 leaves at most eight digits, so none wrap away, and encodeCodePoint()
  // refuses a negative result.
  if (buffer.unitAt(p + 2) == 'x') {
    return encodeCodePoint(hexValue(createSubstring(buffer, p + 3, length - 4)), out);
  }
  return encodeCodePoint(text::intValue(text::fromUtf16(createSubstring(buffer, p + 2, length - 3))), out);
}

// Makes a single pass and does not reread its output, so "&amp;lt;" becomes "&lt;" and not '<'. An
// '&' that starts no decodable reference is copied as text.
std::u16string stringByReplacingEntitiesInRange(const std::u16string& source, MarkupRange range) {
  ScanBuffer buffer(&source, static_cast<std::int32_t>(range.location), static_cast<std::int32_t>(range.length));
  std::u16string output;
  output.reserve(static_cast<std::size_t>(buffer.length));
  const char16_t* units = source.data() + buffer.location;
  for (std::int32_t p = 0; p < buffer.length;) {
    if (units[p] == '&') {
      std::int32_t length = 0;
      char16_t decoded[2];
      int count = decodeEntity(buffer, p, length, decoded);
      if (count > 0) {
        output.append(decoded, static_cast<std::size_t>(count));
        p += length;
        continue;
      }
    }
    output.push_back(units[p]);
    ++p;
  }
  return output;
}

std::u16string stringByReplacingEntities(const std::u16string& source) {
  return stringByReplacingEntitiesInRange(source, {0, static_cast<std::uint32_t>(source.size())});
}

std::string stringByReplacingEntities(std::string_view utf8) {
  return text::fromUtf16(stringByReplacingEntities(text::toUtf16(utf8)));
}

// The range must start at the tag's '<': reading begins at 1 and skips the element name up to
// whitespace. For a tag with href="x&amp;y" checked, href gets x&y and checked is stored without a
// value.
MarkupAttributes parseElementAttributesWithRange(const std::u16string& source, MarkupRange range, bool caseSensative) {
  MarkupAttributes attributes;
  ScanBuffer buffer(&source, static_cast<std::int32_t>(range.location), static_cast<std::int32_t>(range.length));
  std::int32_t p = 1;
  if (skipToWhitespace(buffer, p) == 0) return attributes;
  for (;;) {
    if (skipWhitespace(buffer, p) == '/') break;
    std::int32_t n = tagNameLength(buffer, p);
    // An empty name would leave p where it is, so without this exit the loop would not end.
    if (n == 0) break;
    std::string name = text::fromUtf16(createSubstring(buffer, p, n));
    p += n;
    char16_t last = skipWhitespace(buffer, p);
    std::optional<std::string> value;
    if (last == '=') {
      ++p;
      char16_t quote = skipWhitespace(buffer, p);
      std::int32_t valueStart;
      std::int32_t valueLength;
      if (quote == '"' || quote == '\'') {
        const char literal[2] = {static_cast<char>(quote), '\0'};
        std::int32_t through = lengthThroughLiteral(buffer, p + 1, literal);
        valueStart = p + 1;
        // With the opening quote at 8 and the value ab, `through` is 3: the value is the 2 units
        // from 9, and p moves to 12, just past the closing quote.
        if (through > 0) {
          valueLength = through - 1;
          p += 1 + through;
        } else {
          // No closing quote within the tag: the value runs to the tag's end, less its closing '>'.
          std::int32_t end = buffer.length;
          if (end > valueStart && buffer.unitAt(end - 1) == '>') --end;
          valueLength = std::max(0, end - valueStart);
          p = buffer.length;
        }
      } else {
        valueStart = p;
        valueLength = tagNameLength(buffer, p);
        p += valueLength;
      }
      // Positions here are relative to the buffer, so its location is added back to address the
      // source. Decoding comes after the closing quote is found, so an encoded quote cannot end
      // the value early.
      value = text::fromUtf16(stringByReplacingEntitiesInRange(
          source, {static_cast<std::uint32_t>(buffer.location + valueStart), static_cast<std::uint32_t>(valueLength)}));
      last = buffer.unitAt(p);
    }
    attributes.set(caseSensative ? std::move(name) : text::lowercase(name), std::move(value));
    if (last == 0) break;
  }
  return attributes;
}

// The tag chunk is given shared ownership of the text, while the scan buffer just borrows it for
// reading the name after '<'.
std::shared_ptr<Element> element(std::string_view utf8Tag) {
  auto source = std::make_shared<std::u16string>(text::toUtf16(utf8Tag));
  ScanBuffer buffer(source.get(), 0, static_cast<std::int32_t>(source->size()));
  std::u16string name = createSubstring(buffer, 1, tagNameLength(buffer, 1));
  TagChunk tag(source, {0, static_cast<std::uint32_t>(source->size())}, std::move(name));
  return std::make_shared<Element>(tag, false);
}

namespace {

// State carried from chunk to chunk. Units gather in outBuffer up to writeIndex and move to output
// when room runs out; both flags start true so that leading blanks and breaks are dropped.
struct StripContext {
  std::u16string* output;
  std::u16string outBuffer;
  std::size_t outBufferLength;
  std::size_t writeIndex = 0;
  bool inScript = false;
  bool afterSpace = true;
  bool afterParagraph = true;

  // Folds a run of units up to 32 into one space, so "a", two line feeds and "b" give "a b". It
  // checks no bounds; stripChunk() makes room beforehand.
  void emit(char16_t u) {
    if (u > 32) {
      outBuffer[writeIndex++] = u;
      afterSpace = false;
      afterParagraph = false;
    } else if (!afterSpace) {
      outBuffer[writeIndex++] = 32;
      afterSpace = true;
    }
  }
};

bool stripChunk(Chunk& chunk, void* contextPointer) {
  auto& context = *static_cast<StripContext*>(contextPointer);
  std::size_t chunkLength = chunk.range().length;
  // Makes room for the whole chunk first, since the writes below are unchecked. Text writes at
  // most one unit per unit read, and a tag such as <p> takes 3 units but writes at most 2.
  if (context.writeIndex + chunkLength > context.outBufferLength) {
    context.output->append(context.outBuffer.data(), context.writeIndex);
    context.writeIndex = 0;
  }
  // A chunk this long has just forced the flush above, so refilling the buffer loses nothing.
  if (chunkLength > context.outBufferLength) {
    context.outBuffer.assign(chunkLength, u'\0');
    context.outBufferLength = chunkLength;
  }
  const char* kind = chunk.kind();
  // Kinds are compared by address, not by characters, so kind() must return these very constants.
  if (kind == ChunkKindTag) {
    auto& tag = static_cast<TagChunk&>(chunk);
    if (!context.inScript) {
      if (tag.tagNameEquals(std::string_view("script"))) {
        context.inScript = true;
      } else if (tag.emitsNewLineInContents()) {
        // Adjacent block tags share one break of two line feeds, and none is written before the
        // first text.
        if (!context.afterParagraph) {
          context.outBuffer[context.writeIndex++] = 10;
          context.outBuffer[context.writeIndex++] = 10;
        }
        context.afterSpace = true;
        context.afterParagraph = true;
      }
    } else if (tag.tagNameEquals(std::string_view("/script"))) {
      context.inScript = false;
    }
    return true;
  }
  if (context.inScript) return true;
  ScanBuffer& buffer = *chunk.buffer();
  auto emitRange = [&](BufferRange range) {
    for (std::int32_t i = 0; i < range.length; ++i) context.emit(buffer.unitAt(range.location + i));
  };
  if (kind == ChunkKindText) {
    emitRange(chunk.rangeInBuffer());
  } else if (kind == ChunkKindCData) {
    emitRange(chunk.interiorRangeInBuffer());
  } else if (kind == ChunkKindEntity) {
    std::int32_t length = 0;
    char16_t decoded[2];
    int count = decodeEntity(buffer, chunk.rangeInBuffer().location, length, decoded);
    if (count > 0) {
      // Decoded units bypass emit(), so a space written as a reference is kept instead of folded.
      for (int i = 0; i < count; ++i) context.outBuffer[context.writeIndex++] = decoded[i];
      context.afterSpace = false;
    } else {
      emitRange(chunk.rangeInBuffer());
    }
  }
  return true;
}

}  // namespace

std::u16string stripTags(const MarkupText& source) {
  std::u16string output;
  if (!source) return output;
  output.reserve(source->size());
  StripContext context{&output, {}, std::min<std::size_t>(source->size(), 20000)};
  context.outBuffer.assign(context.outBufferLength, u'\0');
  parseHTML(source, stripChunk, &context);
  output.append(context.outBuffer.data(), context.writeIndex);
  return output;
}

std::string stripTags(std::string_view utf8) {
  return text::fromUtf16(stripTags(std::make_shared<std::u16string>(text::toUtf16(utf8))));
}

std::optional<std::string> stringByAddingPercentEscaping(std::string_view source) {
  return text::addPercentEscapes(source);
}

std::optional<std::string> stringByRemovingPercentEscaping(std::string_view source) {
  return text::replacePercentEscapes(source);
}

// An absent content type means UTF-8, but one that names no known encoding means Latin-1:
// "text/html" gives 5, "text/html; charset=UTF-8" gives 4.
unsigned encodingForContentType(const std::optional<std::string>& contentType) {
  if (!contentType) return kUTF8StringEncoding;
  std::string lowered = *contentType;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (lowered.find("utf-8") != std::string::npos) return kUTF8StringEncoding;
  if (lowered.find("iso-8859-1") != std::string::npos) return kISOLatin1StringEncoding;
  if (lowered.find("windows-1252") != std::string::npos) return kWindowsCP1252StringEncoding;
  if (lowered.find("encoding=") != std::string::npos) {
    platform::foundation::log("unknown encoding: " + *contentType);
  }
  return kISOLatin1StringEncoding;
}

}  // namespace veltrin
