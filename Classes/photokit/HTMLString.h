#pragma once
// The markup operations on a text held as UTF-16: the chunk scanner and the utilities built on its scanning
// routines (entity decoding, the attribute parser of one tag, tag stripping, hexadecimal reading, percent
// escaping, the encoding of a content type, an element from the text of one tag). Every position, length
// and range counts UTF-16 units.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Chunk.h"
#include "MarkupAttributes.h"
#include "ScanBuffer.h"

namespace veltrin {

class Element;
class MarkupParser;

// The scanner's delegate operation: answers true to go on, false to stop the scan after this chunk.
using ChunkDelegate = std::function<bool(Chunk& chunk, void* context)>;

// Scans `text` from *index; stores back where the scan stopped: after the last chunk delivered, or at the
// first unit of a construct that waits for more text (`partial`) or that could not be scanned. Infos go to
// `infoTarget` when there is one.
void parseHTML(const MarkupText& text, const ChunkDelegate& delegate, void* context, std::int32_t* index,
               bool partial, MarkupParser* infoTarget = nullptr);
void parseHTML(const MarkupText& text, const ChunkDelegate& delegate, void* context);

// --- Entities ---
// Decodes the reference whose '&' stands at `position`: writes its units (at most 2) to `out` and answers
// how many, 0 when it is not decoded; `length` gets the reference's length through its ';'.
int decodeEntity(ScanBuffer& buffer, std::int32_t position, std::int32_t& length, char16_t out[2]);
std::u16string stringByReplacingEntitiesInRange(const std::u16string& text, MarkupRange range);
std::u16string stringByReplacingEntities(const std::u16string& text);
std::string stringByReplacingEntities(std::string_view utf8);
// Forgets the loaded entity table, so the next named reference loads it again (for tests).
void forgetEntityTable();

// --- One tag ---
MarkupAttributes parseElementAttributesWithRange(const std::u16string& text, MarkupRange range, bool caseSensative);
// An element for the text taken as one tag.
std::shared_ptr<Element> element(std::string_view utf8Tag);

// --- Text content ---
std::u16string stripTags(const MarkupText& text);
std::string stripTags(std::string_view utf8);

// --- Small conversions ---
std::int32_t hexValue(std::u16string_view text);
std::int32_t hexValue(std::string_view text);
std::optional<std::string> stringByAddingPercentEscaping(std::string_view text);
std::optional<std::string> stringByRemovingPercentEscaping(std::string_view text);

// String encoding numbers, as the platform numbers them.
inline constexpr unsigned kUTF8StringEncoding = 4;
inline constexpr unsigned kISOLatin1StringEncoding = 5;
inline constexpr unsigned kWindowsCP1252StringEncoding = 12;
unsigned encodingForContentType(const std::optional<std::string>& contentType);

}  // namespace veltrin
