/*
 * Turns raw bytes into valid UTF-8 once, at construction, and builds two lookup tables between
 * UTF-16 units and bytes; no later call changes the text. The attribute setters and
 * removeAttribute hand a small change to edit, which splits the runs at the range's ends, applies
 * the change to the pieces inside and has coalesce join equal neighbours. Runs therefore stay
 * sorted, gapless and non-empty, which the binary search in attributesAt relies on.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace platform::graphics {

using foundation::Range;

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte does not start one. NUL counts as
// invalid too: the layout engine cannot take it.
std::size_t validSequence(const std::string& s, std::size_t i, std::uint32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  std::size_t n = s.size() - i;
  if (c == 0) return 0;
  if (c < 0x80) { cp = c; return 1; }
  // The k < n test keeps a sequence cut off by the end of the text from being read past that end.
  auto cont = [&](std::size_t k) { return k < n && (byte(i + k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF && cont(1)) { cp = ((c & 0x1F) << 6) | (byte(i + 1) & 0x3F); return 2; }
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
    cp = ((c & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
    // Rejects three-byte forms of code points that fit in fewer bytes, such as E0 80 80, and the
    // UTF-16 surrogates.
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    cp = ((c & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) {
  text_.reserve(text.size());
  utf16ToByte_.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    std::size_t n = validSequence(text, i, cp);
    std::uint32_t start = static_cast<std::uint32_t>(text_.size());
    if (n == 0) {
      text_ += "\xEF\xBF\xBD";
      // Skipping just one byte lets a valid sequence right after the bad byte still be read.
      n = 1;
      cp = 0xFFFD;
    } else {
      text_.append(text, i, n);
    }
    utf16ToByte_.push_back(start);
    if (cp >= 0x10000) utf16ToByte_.push_back(start);
    i += n;
  }
  utf16ToByte_.push_back(static_cast<std::uint32_t>(text_.size()));
  byteToUtf16_.assign(text_.size() + 1, 0);
  // Gives each byte of a sequence the index of its first UTF-16 unit. A two-byte character
  // followed by a four-byte one gives utf16ToByte_ {0, 2, 2, 6} and byteToUtf16_ {0, 0, 1, 1, 1,
  // 1, 3}.
  for (std::size_t u = 0; u + 1 < utf16ToByte_.size(); ++u) {
    if (u > 0 && utf16ToByte_[u] == utf16ToByte_[u - 1]) continue;  // low surrogate
    std::size_t next = u + 1;
    while (next < utf16ToByte_.size() - 1 && utf16ToByte_[next] == utf16ToByte_[u]) ++next;
    for (std::size_t b = utf16ToByte_[u]; b < utf16ToByte_[next]; ++b) byteToUtf16_[b] = static_cast<std::uint32_t>(u);
  }
  byteToUtf16_[text_.size()] = static_cast<std::uint32_t>(length());
  if (length() > 0) runs_.push_back({Range{0, length()}, attributes});
}

std::size_t AttributedString::byteOffset(std::size_t utf16Index) const {
  return utf16ToByte_[std::min(utf16Index, length())];
}

std::size_t AttributedString::utf16Offset(std::size_t byteOffset) const {
  return byteToUtf16_[std::min(byteOffset, text_.size())];
}

template <typename Edit>
void AttributedString::edit(Range range, Edit change) {
  if (!range.found() || range.location >= length()) return;
  std::size_t begin = range.location;
  // Compares with what is left instead of adding first, so a huge length cannot overflow.
  std::size_t end = range.length > length() - begin ? length() : begin + range.length;
  if (begin == end) return;
  std::vector<Run> out;
  // An edit adds at most two runs, one for each cut end.
  out.reserve(runs_.size() + 2);
  for (const Run& run : runs_) {
    std::size_t rb = run.range.location, re = run.range.end();
    if (re <= begin || rb >= end) {
      out.push_back(run);
      continue;
    }
    // A run 0..10 edited over 3..5 becomes 0..3, 3..5 and 5..10, with only the middle one changed.
    if (rb < begin) out.push_back({Range{rb, begin - rb}, run.attributes});
    std::size_t ib = std::max(rb, begin), ie = std::min(re, end);
    Run inside{Range{ib, ie - ib}, run.attributes};
    change(inside.attributes);
    out.push_back(std::move(inside));
    if (re > end) out.push_back({Range{end, re - end}, run.attributes});
  }
  runs_ = std::move(out);
  coalesce();
}

void AttributedString::coalesce() {
  std::vector<Run> out;
  out.reserve(runs_.size());
  for (Run& run : runs_) {
    if (!out.empty() && out.back().attributes == run.attributes) out.back().range.length += run.range.length;
    else out.push_back(std::move(run));
  }
  runs_ = std::move(out);
}

void AttributedString::setFont(Range range, const Font& font) {
  edit(range, [&](TextAttributes& a) { a.font = font; });
}

void AttributedString::setForegroundColor(Range range, const Color& color) {
  edit(range, [&](TextAttributes& a) { a.foregroundColor = color; });
}

void AttributedString::setAttribute(Range range, const std::string& name, const std::string& value) {
  edit(range, [&](TextAttributes& a) { a.custom[name] = value; });
}

void AttributedString::removeAttribute(Range range, const std::string& name) {
  edit(range, [&](TextAttributes& a) {
    auto found = a.custom.find(name);
    if (found != a.custom.end()) a.custom.erase(found);
  });
}

const TextAttributes& AttributedString::attributesAt(std::size_t index, Range* effectiveRange) const {
  static const TextAttributes kNone;
  // Finds the first run that starts after the index; the one before it holds the index. The
  // returned reference points into runs_, so an edit that rebuilds the runs invalidates it.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](std::size_t i, const Run& r) { return i < r.range.location; });
  if (it == runs_.begin() || index >= length()) {
    if (effectiveRange) *effectiveRange = Range{index >= length() ? length() : 0, 0};
    return kNone;
  }
  --it;
  if (effectiveRange) *effectiveRange = it->range;
  return it->attributes;
}

}  // namespace platform::graphics
