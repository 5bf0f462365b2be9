// Number views of text with the platform's string semantics: leading white space is skipped, an
// optional sign is read, reading stops at the first other character, and integers saturate.
#include <unicode/uchar.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "platform/foundation/Text.h"
#include "platform/foundation/Utf8.h"

namespace platform::foundation::text {
namespace {

// Returns the byte offset of the first character that is not white space, or s.size() when there
// is none. Decoding is needed because Unicode white space, such as the no-break space, can take
// several bytes.
std::size_t skipWhitespace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    std::size_t n = utf8::decode(s, i, cp);
    if (!u_isUWhiteSpace(static_cast<UChar32>(cp))) break;
    i += n;
  }
  return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [sign] digits, saturating at the bounds of long long.
long long readSaturated(std::string_view s) {
  std::size_t i = skipWhitespace(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned long long magnitude = 0;
  // The negative side reaches one further, since LLONG_MIN is -LLONG_MAX - 1.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  bool saturated = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    unsigned digit = static_cast<unsigned>(s[i] - '0');
    // Tests before multiplying, so magnitude never passes limit. For a positive number at
    // 922337203685477580, a next digit 7 still fits (LLONG_MAX ends in 5807), and an 8 saturates.
    if (saturated || magnitude > (limit - digit) / 10) {
      saturated = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
  // The magnitude of LLONG_MIN does not fit a long long, so it cannot be converted and then
  // negated like the others.
  if (negative) return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

// Made once, at the first call, and kept for the life of the process. It is null if newlocale
// fails, and the callers check for that.
locale_t cLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// The calling thread reads and writes in the "C" locale while this lives (uselocale is per thread).
class InCLocale {
 public:
  InCLocale() : previous_(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(nullptr)) {}
  ~InCLocale() {
    if (previous_) uselocale(previous_);
  }
  // A copy would restore the earlier locale a second time, when it is destroyed.
  InCLocale(const InCLocale&) = delete;
  InCLocale& operator=(const InCLocale&) = delete;

 private:
  // The locale to put back; null when the "C" locale could not be made and nothing was switched.
  locale_t previous_;
};

}  // namespace

int intValue(std::string_view s) {
  long long v = readSaturated(s);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

long long longLongValue(std::string_view s) { return readSaturated(s); }

double doubleValue(std::string_view s) {
  // Only decimal notation counts: no hexadecimal, no "inf" or "nan".
  std::size_t i = skipWhitespace(s);
  // Only characters of the accepted notation are collected, so strtod never sees the rest: "0x10"
  // is cut to "0".
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  std::size_t digits = 0;
  for (; i < s.size() && isDigit(s[i]); ++i, ++digits) number += s[i];
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) number += s[i];
  }
  // Digits on either side of the point count, so ".5" and "5." are numbers, while "-", "." and an
  // empty text give 0.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // Looks ahead with j, since an exponent counts only if a digit follows: "1e+" reads as 1,
    // "1e+2" as 100.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      number.append(s.substr(i, j - i));
      for (; j < s.size() && isDigit(s[j]); ++j) number += s[j];
    }
  }
  return strtodC(number.c_str(), nullptr);
}

double strtodC(const char* s, char** end) {
  locale_t c = cLocale();
  if (c == static_cast<locale_t>(nullptr)) return std::strtod(s, end);
  return strtod_l(s, end, c);
}

std::optional<double> finiteNumber(std::string_view s) {
  const std::string number(s);
  if (number.empty()) return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would look like a failure.
  errno = 0;
  char* end = nullptr;
  const double value = strtodC(number.c_str(), &end);
  // end must reach the end of the text, which refuses "1.5x", trailing white space and an embedded
  // NUL. Leading white space passes, because strtod skips it.
  if (errno != 0 || end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

char* strptimeC(const char* s, const char* fmt, std::tm* fields) {
  InCLocale c;
  return strptime(s, fmt, fields);
}

float floatValue(std::string_view s) { return static_cast<float>(doubleValue(s)); }

// Zeros after the sign are skipped and the next character decides: "-007" and "+yes" are true,
// "000" and "0.5" are false.
bool boolValue(std::string_view s) {
  std::size_t i = skipWhitespace(s);
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

unsigned long long strtoullBase0(std::string_view s) {
  std::string text(s.substr(0, s.find('\0')));
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(begin, &end, 0);
  // Nothing was read, as in an empty text or one that starts with a letter.
  if (end == begin) return 0;
  if (errno == ERANGE) return ULLONG_MAX;
  return v;
}

std::string format(const char* fmt, ...) {
  InCLocale c;
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // The first vsnprintf uses up args, so a second pass for a long result needs its own copy.
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(copy);
    return out;
  }
  // n does not count the closing NUL: 255 characters still fit the small buffer, 256 do not.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    // One byte more, because vsnprintf also writes the NUL; the resize after it cuts that off
    // again.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, copy);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(copy);
  return out;
}

std::string fromLongLong(long long v) { return std::to_string(v); }

std::string fromUnsignedLongLong(unsigned long long v) { return std::to_string(v); }

std::string fromDouble(double v) {
  if (v != v) return "nan";
  if (v == HUGE_VAL) return "inf";
  if (v == -HUGE_VAL) return "-inf";
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so to_chars cannot run out of room. It ignores the locale, so no InCLocale is needed.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

}  // namespace platform::foundation::text
