/*
 * Reads JSON text into values and writes values back as text. The reader is a small state machine
 * that keeps open containers, finished values and pending keys on heap stacks, which a thread
 * reuses from one read to the next; a closing bracket folds the top of those stacks into one
 * value. A failure is recorded where it happens and then wrapped once for each enclosing
 * container, from the inside out. The writer recurses through the value and tracks its depth only
 * for indentation.
 */
#include "KWJSON.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace veltrin {

using platform::foundation::Array;
using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Error;
using platform::foundation::Value;

namespace {

Error makeJSONError(int code, std::string message) { return Error(KWJSON::kErrorDomain, code, std::move(message)); }

// An error that carries `underlier` (when there is one) under the underlying-error key.
Error makeJSONErrorWithUnderlier(int code, std::optional<Error> underlier, std::string message) {
  Error error = makeJSONError(code, std::move(message));
  if (underlier) {
    // The inner error travels as a plain dictionary, since userInfo can hold only values.
    // KWJSON::underlyingError reads the same three keys back, so both must change together.
    Dictionary inner;
    inner.set("domain", Value(std::move(underlier->domain)));
    inner.set("code", Value(underlier->code));
    inner.set("userInfo", Value(std::move(underlier->userInfo)));
    error.userInfo.set(platform::foundation::kUnderlyingErrorKey, Value(std::move(inner)));
  }
  return error;
}

std::string hexMessage(const char* format, unsigned value) {
  // The format must take exactly one unsigned argument; snprintf cuts a message that would not fit
  // in the 64 bytes.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Byte classes of the string scanner: ordinary bytes are copied in runs.
enum ByteClass : std::uint8_t { kOrdinary, kQuote, kBackslash, kControl, kMultibyte };

constexpr std::array<std::uint8_t, 256> makeByteClasses() {
  // Zero-filling makes each byte kOrdinary, the enumerator with value 0, until a line below gives
  // it another class.
  std::array<std::uint8_t, 256> classes{};
  for (unsigned c = 0; c < 32; ++c) classes[c] = kControl;
  classes['"'] = kQuote;
  classes['\\'] = kBackslash;
  for (unsigned c = 0x80; c < 256; ++c) classes[c] = kMultibyte;
  return classes;
}
constexpr std::array<std::uint8_t, 256> kByteClasses = makeByteClasses();

// The range from tab to carriage return also takes in vertical tab and form feed.
constexpr bool isWhitespace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the shortest form. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 |
// 0x2C give E2 82 AC. Surrogates do not get here, because scanUnicodeChar joins or refuses them.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  unsigned char lead = p[0];
  std::size_t length;
  std::uint32_t minimum;
  // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 would pass U+10FFFF,
  // so they fall through to the refusal.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length) return 0;
  // The shift leaves just the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 80 decodes to 0, which is below 0x800 and so
  // refused.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// An open container. The two indexes mark where its entries begin in the shared value and key
// stacks; whatever lies above them belongs to it or to a container nested in it.
struct Frame {
  bool isObject;
  std::size_t firstValue;
  std::size_t firstKey;
};

// A read's working stacks. Each thread keeps one between reads, so a read does not grow them again from
// nothing (the top array of a large reply holds thousands of pending values).
struct ReaderScratch {
  // Stacks larger than this are given back after a read rather than kept for the next.
  static constexpr std::size_t kKeptBytes = std::size_t{8} << 20;

  std::vector<Frame> frames;
  std::vector<Value> values;
  std::vector<platform::foundation::DictionaryKey> keys;
  std::string text;
  bool inUse = false;

  // Must run after the result has been moved out, and before the scratch serves another read.
  // clear() keeps the capacity for reuse; only swapping with an empty container gives back a stack
  // that grew past the limit. `text` may keep its old content, since scanText clears it before
  // use.
  void release() {
    frames.clear();
    values.clear();
    keys.clear();
    if (values.capacity() * sizeof(Value) > kKeptBytes) std::vector<Value>().swap(values);
    if (keys.capacity() * sizeof(keys[0]) > kKeptBytes) decltype(keys)().swap(keys);
    if (text.capacity() > kKeptBytes) std::string().swap(text);
    inUse = false;
  }
};

// One read. The nesting lives in explicit stacks on the heap, so a deep text cannot exhaust the
// thread's stack; values wait on `values_` until their container closes.
class Reader {
 public:
  // The scratch stacks must be empty on entry: read takes an empty frames_ to mean that the
  // top-level value is complete.
  Reader(std::string_view text, unsigned depthLimit, ReaderScratch& scratch)
      : p_(reinterpret_cast<const unsigned char*>(text.data())),
        depthLimit_(depthLimit),
        frames_(scratch.frames),
        values_(scratch.values),
        keys_(scratch.keys),
        scratch_(scratch.text) {
    end_ = p_ + text.size();
  }

  std::optional<Value> read(Error* error);

 private:

  bool atEnd() const { return p_ >= end_; }
  // Gives 0 at the end of the text. No JSON token starts with that byte, so scanners can compare
  // the next character without a bounds check of their own.
  unsigned char peek() const { return p_ < end_ ? *p_ : 0; }
  void skipWhitespace() {
    while (p_ < end_ && isWhitespace(*p_)) ++p_;
  }

  bool scanValueStart();  // false on failure; pushes a value or opens a frame
  // Moves past the bytes of a string that need no work; false on malformed UTF-8.
  bool skipPlain();
  // The string's text, in the input or (with escapes) decoded into scratch_ until the next string.
  bool scanText(std::string_view& out);
  bool scanUnicodeChar(std::uint32_t& code);
  bool scanHexQuad(std::uint32_t& value);
  bool scanNumber();
  bool scanLiteral(std::string_view rest, Value value, const char* message);
  void closeFrame();

  // Records a failure. With `wrappedByInnermost` the innermost open frame was reading an element or
  // member value and so wraps the error itself; otherwise the failure is the innermost frame's own.
  bool fail(Error error, bool wrappedByInnermost = true) {
    // The result is false so that a scanner can record the failure and return in one statement. A
    // later call replaces the earlier error; a caller that wants to keep it moves failure_ into
    // the new error as its argument.
    failure_ = std::move(error);
    failureWrappedByInnermost_ = wrappedByInnermost;
    return false;
  }
  Error unwindFailure();

  const unsigned char* p_;
  const unsigned char* end_;
  unsigned depthLimit_;
  std::vector<Frame>& frames_;
  std::vector<Value>& values_;
  std::vector<platform::foundation::DictionaryKey>& keys_;
  std::string& scratch_;  // a string with escapes, decoded before it is copied out at its size
  std::optional<Error> failure_;
  bool failureWrappedByInnermost_ = true;
};

// ExpectValue reads a scalar or opens a frame, FrameLoop looks for the closing bracket or a
// member's key, and AfterValue handles the comma or the end of the text. For [1,2] the bracket
// opens a frame, 1 is pushed, the comma is consumed, 2 is pushed, and FrameLoop then meets the
// bracket and folds both values into an array.
std::optional<Value> Reader::read(Error* error) {
  enum class Step { ExpectValue, FrameLoop, AfterValue };
  Step step = Step::ExpectValue;
  bool ok = true;
  while (ok) {
    switch (step) {
      case Step::ExpectValue: {
        std::size_t framesBefore = frames_.size();
        ok = scanValueStart();
        // Only an opening bracket makes the frame stack grow, so its size tells a container from a
        // finished scalar. After a failure the step no longer matters, because the loop ends.
        step = frames_.size() > framesBefore ? Step::FrameLoop : Step::AfterValue;
        break;
      }
      case Step::FrameLoop: {
        Frame& frame = frames_.back();
        if (atEnd()) {
          ok = fail(makeJSONError(3, frame.isObject ? "End of input while parsing object"
                                                    : "End of input while parsing array"),
                    false);
          break;
        }
        skipWhitespace();
        if (peek() == (frame.isObject ? '}' : ']')) {
          ++p_;
          closeFrame();
          step = Step::AfterValue;
          break;
        }
        if (frame.isObject) {
          if (peek() != '"') {
            ok = fail(makeJSONError(3, "Object key string expected"), false);
            break;
          }
          ++p_;
          // A failed member drops its key again.
          std::string_view key;
          // The view may point into scratch_, which the next string with escapes overwrites, so
          // the key goes onto keys_ before its value is read.
          if (!scanText(key)) {
            ok = fail(makeJSONErrorWithUnderlier(3, std::move(failure_), "Object key string expected"), false);
            break;
          }
          keys_.emplace_back(key);
          skipWhitespace();
          if (peek() != ':') {
            keys_.pop_back();
            ok = fail(makeJSONError(3, "Expected ':' separating key and value"), false);
            break;
          }
          ++p_;
        }
        step = Step::ExpectValue;
        break;
      }
      case Step::AfterValue: {
        // With no frame open the top-level value is complete, and only whitespace may follow it.
        // Closed containers have been folded by then, so values_ holds that one value.
        if (frames_.empty()) {
          skipWhitespace();
          if (!atEnd()) {
            ok = fail(makeJSONError(10, "Garbage after JSON fragment"));
            break;
          }
          return std::move(values_.back());
        }
        skipWhitespace();
        if (peek() == ',') {
          ++p_;
          skipWhitespace();
          bool isObject = frames_.back().isObject;
          // This has to be caught here: back in FrameLoop a closing bracket would count as the
          // normal end of the container, and [1,] would pass.
          if (peek() == (isObject ? '}' : ']')) {
            ok = fail(makeJSONError(9, isObject ? "Trailing comma disallowed in object"
                                                : "Trailing comma disallowed in array"),
                      false);
            break;
          }
        }
        step = Step::FrameLoop;
        break;
      }
    }
  }
  // The loop is left only after a call to fail, so failure_ is set here, as unwindFailure
  // requires.
  Error failure = unwindFailure();
  if (error) *error = std::move(failure);
  return std::nullopt;
}

Error Reader::unwindFailure() {
  Error error = std::move(*failure_);
  std::size_t wrappers = frames_.size();
  // A frame that failed by itself, for instance on a missing colon, has already described the
  // problem, so wrapping starts with the container around it.
  if (!failureWrappedByInnermost_ && wrappers > 0) --wrappers;
  // Each enclosing container reports that its element or member could not be read.
  for (std::size_t i = wrappers; i-- > 0;) {
    const Frame& frame = frames_[i];
    if (frame.isObject) {
      // The member being read is the frame's last key.
      std::size_t keyCount = i + 1 < frames_.size() ? frames_[i + 1].firstKey : keys_.size();
      // keyCount is where this frame's keys end, which is where the next inner frame's begin. If
      // the value of "b" fails in {"a":{"b":?}}, the stack holds a and b and the inner frame's
      // firstKey is 1: the inner frame names keys_[1], "b", and the outer one keys_[0], "a".
      std::string key = keyCount > frame.firstKey ? keys_[keyCount - 1].str() : std::string();
      error = makeJSONErrorWithUnderlier(3, std::move(error), "Object value expected for key: " + key);
    } else {
      error = makeJSONErrorWithUnderlier(3, std::move(error), "Expected value while parsing array");
    }
  }
  return error;
}

void Reader::closeFrame() {
  // Taken by value, because pop_back ends the life of the stack's own element.
  Frame frame = frames_.back();
  frames_.pop_back();
  std::size_t count = values_.size() - frame.firstValue;
  if (frame.isObject) {
    // Each member pushed one key and one value, and nested containers have already shrunk to one
    // value each, so keys and values pair up by position.
    Dictionary object = Dictionary::fromMembers(std::span(keys_).subspan(frame.firstKey, count),
                                                std::span(values_).subspan(frame.firstValue, count));
    keys_.resize(frame.firstKey);
    values_.resize(frame.firstValue);
    values_.emplace_back(std::move(object));
  } else {
    Array array;
    array.reserve(count);
    // For [1,[2,3]] the value stack reaches 1, 2, 3. The inner frame starts at index 1 and folds
    // two values into one, which leaves the outer frame two elements from index 0.
    for (std::size_t i = 0; i < count; ++i) array.push_back(std::move(values_[frame.firstValue + i]));
    values_.resize(frame.firstValue);
    values_.emplace_back(std::move(array));
  }
}

bool Reader::scanValueStart() {
  skipWhitespace();
  if (atEnd()) return fail(makeJSONError(3, "Unrecognised leading character"));
  unsigned char c = *p_++;
  switch (c) {
    case '"': {
      std::string_view text;
      if (!scanText(text)) return false;
      values_.emplace_back(text);
      return true;
    }
    case '{':
    case '[':
      // The container about to open is counted: with a limit of 1, [1] is read but [[1]] fails at
      // its second bracket.
      if (frames_.size() + 1 > depthLimit_) return fail(makeJSONError(7, "Nested too deep"));
      frames_.push_back(Frame{c == '{', values_.size(), keys_.size()});
      return true;
    case 't':
      return scanLiteral("rue", Value(true), "Expected 'true'");
    case 'f':
      return scanLiteral("alse", Value(false), "Expected 'false'");
    case 'n':
      return scanLiteral("ull", Value(), "Expected 'null'");
    case '+':
      return fail(makeJSONError(2, "Leading + disallowed in number"));
    default:
      if (c == '-' || isDigit(c)) {
        // The cursor steps back so that scanNumber sees the sign or first digit itself.
        --p_;
        return scanNumber();
      }
      return fail(makeJSONError(3, "Unrecognised leading character"));
  }
}

// scanValueStart has already consumed the first letter, so `rest` is what must follow it. The
// length is compared first, which keeps memcmp from reading past the end of the text.
bool Reader::scanLiteral(std::string_view rest, Value value, const char* message) {
  if (static_cast<std::size_t>(end_ - p_) < rest.size() || std::memcmp(p_, rest.data(), rest.size()) != 0) {
    return fail(makeJSONError(3, message));
  }
  p_ += rest.size();
  values_.push_back(std::move(value));
  return true;
}

bool Reader::skipPlain() {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const unsigned char* p = p_;  // a local cursor stays in a register
  while (true) {
    // The first special byte in text order is the lowest flagged one only when the word's low byte
    // comes first in memory. Other machines use just the byte loop below.
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time while none is a quote, a backslash, a control character or past ASCII.
      while (end_ - p >= 8) {
        std::uint64_t word;
        // memcpy reads the word at any alignment, which a cast pointer could not do.
        std::memcpy(&word, p, 8);
        // XOR turns a byte equal to the wanted character into 0, and subtracting 1 from 0 sets its
        // high bit: 0x22 ^ 0x22 = 0, then 0 - 1 = 0xFF. In the same way a byte below 0x20
        // underflows when 0x20 is taken off, and `word` itself flags bytes from 0x80 up.
        std::uint64_t quotes = word ^ (kOnes * '"');
        std::uint64_t backslashes = word ^ (kOnes * '\\');
        std::uint64_t special = ((word - kOnes * 0x20) & ~word) | ((quotes - kOnes) & ~quotes) |
                                ((backslashes - kOnes) & ~backslashes) | word;
        special &= kHighBits;
        // The flag of byte k is bit 8k + 7. A quote in the third byte gives 23 trailing zeros, and
        // 23 / 8 = 2 moves p onto it.
        if (special != 0) {
          // The lowest flagged byte is a true one: borrows only run towards later bytes.
          p += std::countr_zero(special) / 8;
          break;
        }
        p += 8;
      }
    }
    if (p >= end_) break;
    // Takes the byte that stopped the word loop, or one of the last seven. After an ordinary or
    // multibyte character the outer loop goes back to whole words.
    std::uint8_t byteClass = kByteClasses[*p];
    if (byteClass == kOrdinary) {
      ++p;
    } else if (byteClass == kMultibyte) {
      std::size_t length = utf8SequenceLength(p, end_);
      if (length == 0) {
        p_ = p;
        return fail(makeJSONError(6, "Invalid UTF-8 in string"));
      }
      p += length;
    } else {
      // A quote, backslash or control character is no error at this level; the cursor stays on it
      // and scanText decides.
      break;
    }
  }
  p_ = p;
  return true;
}

bool Reader::scanText(std::string_view& out) {
  // The opening quote is already consumed, so the run starts with the first byte of the text.
  const unsigned char* run = p_;
  if (!skipPlain()) return false;
  if (p_ < end_ && *p_ == '"') {
    // No escapes: the text is the input's own.
    out = std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    ++p_;
    return true;
  }
  std::string& text = scratch_;
  text.clear();
  while (true) {
    // Adds the plain bytes passed since the last escape. For a\nb the runs are "a" and "b", with
    // the decoded line feed appended between them.
    if (p_ > run) text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    if (atEnd()) return fail(makeJSONError(3, "Unexpected EOF while parsing string"));

    unsigned char c = *p_;
    if (c == '"') {
      ++p_;
      out = text;
      return true;
    }
    if (c != '\\') return fail(makeJSONError(5, hexMessage("Unescaped control character '0x%x'", c)));

    ++p_;
    if (atEnd()) return fail(makeJSONError(3, "Unexpected EOF while parsing string"));
    unsigned char escape = *p_;
    switch (escape) {
      case '"':
      case '\\':
      case '/': text.push_back(static_cast<char>(escape)); break;
      case 'b': text.push_back('\b'); break;
      case 'f': text.push_back('\f'); break;
      case 'n': text.push_back('\n'); break;
      case 'r': text.push_back('\r'); break;
      case 't': text.push_back('\t'); break;
      case 'u': {
        ++p_;
        std::uint32_t code;
        if (!scanUnicodeChar(code)) {
          return fail(makeJSONErrorWithUnderlier(6, std::move(failure_), "Broken unicode character"));
        }
        appendUtf8(text, code);
        --p_;  // the cursor is already past the sequence
        break;
      }
      default:
        return fail(makeJSONError(8, hexMessage("Illegal escape sequence '0x%x'", escape)));
    }
    // The escape cases leave the cursor on the last byte of their sequence, and this one step
    // moves past it.
    ++p_;
    run = p_;
    if (!skipPlain()) return false;
  }
}

bool Reader::scanHexQuad(std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    int digit = atEnd() ? -1 : hexDigitValue(*p_);
    if (digit < 0) return fail(makeJSONError(6, "Missing hex digit in quad"));
    // The first digit weighs most: 00e9 gives 0, 0, 14 and then 14 * 16 + 9 = 233.
    value = value * 16 + static_cast<std::uint32_t>(digit);
    ++p_;
  }
  return true;
}

bool Reader::scanUnicodeChar(std::uint32_t& code) {
  std::uint32_t high;
  if (!scanHexQuad(high)) return fail(makeJSONError(6, "Missing hex quad"));
  // Outside the surrogate range D800 to DFFF the quad is the code point itself, and no second quad
  // is read.
  if (high < 0xD800 || high >= 0xE000) {
    code = high;
    return true;
  }
  if (high >= 0xDC00) return fail(makeJSONError(6, "Invalid high character in surrogate pair"));

  std::uint32_t low;
  if (peek() != '\\') return fail(makeJSONError(6, "Missing low character in surrogate pair"));
  ++p_;
  if (peek() != 'u') return fail(makeJSONError(6, "Missing low character in surrogate pair"));
  ++p_;
  if (!scanHexQuad(low)) {
    return fail(makeJSONErrorWithUnderlier(6, std::move(failure_), "Missing low character in surrogate pair"));
  }
  if (low < 0xDC00 || low > 0xDFFF) return fail(makeJSONError(6, "Invalid low surrogate char"));
  // Each half carries ten bits. D83D followed by DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 =
  // 0x1F600.
  code = 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00);
  return true;
}

bool Reader::scanNumber() {
  const unsigned char* start = p_;
  if (peek() == '-') ++p_;
  if (peek() == '0') {
    ++p_;
    // A leading 0 may stand alone or come before a fraction or exponent, so 0, -0 and 0.5 are read
    // while 01 is refused.
    if (isDigit(peek())) return fail(makeJSONError(2, "Leading 0 disallowed in number"));
  } else {
    if (!isDigit(peek())) return fail(makeJSONError(2, "No digits after initial minus"));
    while (isDigit(peek())) ++p_;
  }
  if (peek() == '.') {
    ++p_;
    if (!isDigit(peek())) return fail(makeJSONError(2, "No digits after decimal point"));
    while (isDigit(peek())) ++p_;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++p_;
    if (peek() == '-' || peek() == '+') ++p_;
    if (!isDigit(peek())) return fail(makeJSONError(2, "No digits after exponent"));
    while (isDigit(peek())) ++p_;
  }
  // The loops above only check the grammar; the number's exact characters, sign and exponent
  // included, go to Decimal without passing through a double.
  values_.emplace_back(Decimal(std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start))));
  return true;
}

// --- Writer helpers ---

bool needsEscaping(std::string_view text) {
  // Bytes from 0x80 up need no escape, so UTF-8 text is written as it stands. The unsigned type
  // matters: as signed chars those bytes would be negative and count as below 32.
  for (unsigned char c : text) {
    if (c < 32 || c == '"' || c == '\\') return true;
  }
  return false;
}

void appendString(std::string_view text, std::string& out) {
  out.push_back('"');
  if (!needsEscaping(text)) {
    out.append(text);
  } else {
    for (unsigned char c : text) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
          if (c < 32) {
            out += hexMessage("\\u%04x", c);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
    }
  }
  out.push_back('"');
}

}  // namespace

std::optional<Value> KWJSON::fragmentWithString(std::string_view text, Error* error) {
  unsigned limit = (maxDepth_ == 0 || maxDepth_ > kDepthCeiling) ? kDepthCeiling : maxDepth_;
  thread_local ReaderScratch threadScratch;
  ReaderScratch ownScratch;  // only for a read that starts while this thread's scratch is in use
  ReaderScratch& scratch = threadScratch.inUse ? ownScratch : threadScratch;
  // Marks whichever scratch was chosen. On the thread's own one this sends a read that starts
  // before release() to a local scratch instead of the stacks in use.
  scratch.inUse = true;
  Error failure;
  std::optional<Value> value = Reader(text, limit, scratch).read(&failure);
  if (!value) {
    // The text ends at a NUL. No JSON text holds one, so a read that succeeded met none; only a failed
    // read may have stopped at one, and then the text before it is read again.
    if (const void* zero = std::memchr(text.data(), 0, text.size())) {
      // The failed read left half-built frames and values behind, and the second read needs empty
      // stacks. release() also drops the in-use mark, so it is set again.
      scratch.release();
      scratch.inUse = true;
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(zero) - text.data());
      // For {"a":1} followed by a NUL and more bytes, the first read fails with garbage after the
      // fragment, and this one reads just the first 7 bytes and succeeds. If it fails too, its
      // error is the one reported.
      value = Reader(text.substr(0, length), limit, scratch).read(&failure);
    }
    if (!value && error) *error = std::move(failure);
  }
  scratch.release();
  return value;
}

std::optional<Value> KWJSON::objectWithString(std::string_view text, Error* error) {
  Error local;
  std::optional<Value> value = fragmentWithString(text, &local);
  if (!value) {
    if (error) *error = std::move(local);
    return std::nullopt;
  }
  // The whole text is parsed before this test, so 42 is refused with code 4, whereas malformed
  // text keeps the error of the parse.
  if (!value->isArray() && !value->isDictionary()) {
    if (error) *error = makeJSONError(4, "Valid fragment, but not JSON");
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> KWJSON::stringWithFragment(const Value& value, Error* error) {
  // A failed write returns without lowering depth_ again, so each write has to start from 0 to
  // indent correctly.
  depth_ = 0;
  std::string out;
  out.reserve(128);
  // On failure `out` may hold half a document; it is dropped here and does not reach the caller.
  if (!appendValue(value, out, error)) return std::nullopt;
  return out;
}

std::optional<std::string> KWJSON::stringWithObject(const Value& value, Error* error) {
  if (!value.isArray() && !value.isDictionary()) {
    if (error) *error = makeJSONError(4, "Not valid JSON (try -stringWithFragment:error:)");
    return std::nullopt;
  }
  return stringWithFragment(value, error);
}

void KWJSON::appendIndent(std::string& out) const {
  out.push_back('\n');
  // Two spaces for each open container: members of the outermost one are indented by 2, those one
  // level further in by 4.
  out.append(2 * static_cast<std::size_t>(depth_), ' ');
}

bool KWJSON::appendValue(const Value& value, std::string& out, Error* error) {
  switch (value.type()) {
    case Value::Type::Dictionary: {
      const Dictionary& dictionary = *value.asDictionary();
      out.push_back('{');
      ++depth_;
      bool first = true;
      for (const auto& [key, member] : dictionary) {
        if (!first) out.push_back(',');
        first = false;
        if (humanReadable_) appendIndent(out);
        appendString(key, out);
        out += humanReadable_ ? " : " : ":";
        // The member's own error is not asked for, because the message below replaces it. With
        // nested dictionaries the outermost key is therefore the one named: a bad value at b
        // inside a reports a.
        if (!appendValue(member, out, nullptr)) {
          if (error) *error = makeJSONError(1, "Unsupported value for key " + key + " in object");
          return false;
        }
      }
      --depth_;
      // Comes after the depth is lowered, so the closing brace lines up with the line that opened
      // it. An empty dictionary stays {} on one line.
      if (humanReadable_ && !dictionary.empty()) appendIndent(out);
      out.push_back('}');
      return true;
    }
    case Value::Type::Array: {
      const Array& array = *value.asArray();
      out.push_back('[');
      ++depth_;
      bool first = true;
      for (const Value& element : array) {
        if (!first) out.push_back(',');
        first = false;
        if (humanReadable_) appendIndent(out);
        // Unlike a dictionary, an array passes its element's error on unchanged, so an unsupported
        // value in a bare array reports the general message without a position.
        if (!appendValue(element, out, error)) return false;
      }
      --depth_;
      if (humanReadable_ && !array.empty()) appendIndent(out);
      out.push_back(']');
      return true;
    }
    case Value::Type::String:
      appendString(*value.asString(), out);
      return true;
    case Value::Type::Bool:
      out += value.boolValue() ? "true" : "false";
      return true;
    case Value::Type::Int:
    case Value::Type::UInt:
    case Value::Type::Real:
    case Value::Type::Decimal:
      out += value.stringValue();
      return true;
    case Value::Type::Null:
      out += "null";
      return true;
    default:
      if (error) *error = makeJSONError(1, "JSON serialisation not supported");
      return false;
  }
}

std::optional<Error> KWJSON::underlyingError(const Error& error) {
  const Value* inner = error.userInfo.get(platform::foundation::kUnderlyingErrorKey);
  // Only the dictionary form built by makeJSONErrorWithUnderlier is unpacked; an error without one
  // is the root cause.
  if (!inner || !inner->isDictionary()) return std::nullopt;
  Error result;
  result.domain = (*inner)["domain"].stringValue();
  result.code = (*inner)["code"].longLongValue();
  // Keeping userInfo preserves the next inner error, so calling this on each result in turn walks
  // from the outermost container down to the first failure.
  if (const Dictionary* userInfo = (*inner)["userInfo"].asDictionary()) result.userInfo = *userInfo;
  return result;
}

}  // namespace veltrin
