/*
 * Turns a UTF-8 status text into code points and scans them for links, @names and #tags, and
 * escapes texts for output. Each search decodes the text afresh, walks the code points with one
 * index and cuts the found piece out of the original bytes. Positions therefore count code points
 * while the returned strings stay UTF-8. No state is kept between calls.
 */
#include "TextEntities.h"

#include <cstdint>

namespace veltrin::service {
namespace {

struct CodePoint {
  uint32_t value;
  size_t byteStart;
  size_t byteEnd;
};

std::vector<CodePoint> decode(const std::string& text) {
  std::vector<CodePoint> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + length > text.size()) length = 1;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
    // C3 A9 that gives 3, and the loop below makes it (3 << 6) | 0x29 = 0xE9. A stray or cut-off
    // lead byte stands for itself as one code point, so the scan still moves on.
    uint32_t value = length == 1 ? c : c & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back({value, i, i + length});
    i += length;
  }
  return out;
}

bool isAsciiWord(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Letters of any script count for tags; punctuation, spaces and symbols (emoji) end them.
bool isTagCharacter(uint32_t c) {
  if (c < 0x80) return isAsciiWord(c);
  if (c >= 0x2000 && c <= 0x2BFF) return false;   // punctuation, arrows, symbols
  if (c >= 0x3000 && c <= 0x303F) return false;   // CJK punctuation
  if (c >= 0x1F000) return false;                 // emoji and pictographs
  if (c == 0xA0 || c == 0xFEFF) return false;
  return true;
}

// The range is half-open and must hold at least one code point, since cps[to - 1] is read.
std::string slice(const std::string& text, const std::vector<CodePoint>& cps, size_t from, size_t to) {
  return text.substr(cps[from].byteStart, cps[to - 1].byteEnd - cps[from].byteStart);
}

std::vector<TextEntities::Entity> scanMarked(const std::string& text, uint32_t marker, bool anyScript) {
  std::vector<TextEntities::Entity> out;
  auto cps = decode(text);
  for (size_t i = 0; i < cps.size(); ++i) {
    if (cps[i].value != marker) continue;
    // A marker right after a word character is part of that word, so "a@b" holds no mention. Tags
    // also refuse a preceding letter of another script.
    if (i > 0 && (isAsciiWord(cps[i - 1].value) || (anyScript && isTagCharacter(cps[i - 1].value)))) continue;
    size_t j = i + 1;
    while (j < cps.size() && (anyScript ? isTagCharacter(cps[j].value) : isAsciiWord(cps[j].value))) ++j;
    if (j == i + 1) continue;
    // A longer name is dropped whole, not cut to 20.
    if (!anyScript && j - i - 1 > 20) continue;  // screen names are at most 20 characters
    // In "hi @bob" i is 3 and j is 7, so the text is "bob" with start 3 and end 7.
    out.push_back({slice(text, cps, i + 1, j), i, j});
    // The loop's ++i then resumes at j, the first code point after the entity.
    i = j - 1;
  }
  return out;
}

}  // namespace

std::vector<TextEntities::Entity> TextEntities::urls(const std::string& text) {
  std::vector<Entity> out;
  auto cps = decode(text);
  for (size_t i = 0; i < cps.size(); ++i) {
    size_t byte = cps[i].byteStart;
    // Near the end of the text compare sees fewer bytes than the prefix has and reports a
    // difference, so no length check is needed.
    bool http = text.compare(byte, 7, "http://") == 0;
    bool https = text.compare(byte, 8, "https://") == 0;
    if (!http && !https) continue;
    if (i > 0 && isAsciiWord(cps[i - 1].value)) continue;
    size_t j = i;
    while (j < cps.size() && cps[j].value > 0x20 && cps[j].value < 0x7F && cps[j].value != '"' && cps[j].value != '<' &&
           cps[j].value != '>') {
      ++j;
    }
    while (j > i && (cps[j - 1].value == '.' || cps[j - 1].value == ',' || cps[j - 1].value == ')' ||
                     cps[j - 1].value == '!' || cps[j - 1].value == '?')) {
      --j;
    }
    if (j - i <= (https ? 8u : 7u)) continue;
    out.push_back({slice(text, cps, i, j), i, j});
    i = j - 1;
  }
  return out;
}

std::vector<TextEntities::Entity> TextEntities::mentions(const std::string& text) { return scanMarked(text, '@', false); }
std::vector<TextEntities::Entity> TextEntities::hashtags(const std::string& text) { return scanMarked(text, '#', true); }

size_t TextEntities::codePointLength(const std::string& text) { return decode(text).size(); }

namespace {

// Works character by character in one pass, so the "&" of an entity it has just written is not
// escaped again. Text that is already escaped would be: "&lt;" becomes "&amp;lt;".
std::string escape(const std::string& text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += quotes ? "&quot;" : "\""; break;
      case '\'': out += quotes ? "&#39;" : "'"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string TextEntities::escapeText(const std::string& text) { return escape(text, false); }
std::string TextEntities::escapeHtml(const std::string& text) { return escape(text, true); }

}  // namespace veltrin::service
