/*
 * Rewrites decimal text without exponent or surplus zeros by working on the digits as characters,
 * so no precision is lost to a floating-point type. The digits are gathered without their point,
 * the exponent moves the point's position, and the text is put together again.
 */
#include "Classes/store/NumberText.h"

#include <cctype>
#include <climits>

namespace veltrin {

// "-12.50e-3" gives digits "1250" with the point at 2, which the exponent moves to -1. One zero in
// front makes "01250" with the point at 0, and trimming leaves "-0.0125".
std::string canonicalDecimalText(const std::string& decimal) {
  std::size_t i = 0;
  bool negative = false;
  if (i < decimal.size() && (decimal[i] == '-' || decimal[i] == '+')) negative = decimal[i++] == '-';
  std::string digits;
  long long pointAt = -1;  // digits before the point
  for (; i < decimal.size(); ++i) {
    const char c = decimal[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == '.' && pointAt < 0) {
      pointAt = static_cast<long long>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return decimal;
  if (pointAt < 0) pointAt = static_cast<long long>(digits.size());
  if (i < decimal.size()) {
    // Anything but an exponent after the digits, as in "1.2.3", means this is no number.
    if (decimal[i] != 'e' && decimal[i] != 'E') return decimal;
    ++i;
    bool negativeExponent = false;
    if (i < decimal.size() && (decimal[i] == '-' || decimal[i] == '+')) negativeExponent = decimal[i++] == '-';
    long long exponent = 0;
    bool any = false;
    for (; i < decimal.size() && std::isdigit(static_cast<unsigned char>(decimal[i])); ++i) {
      any = true;
      // Growth stops at six digits, so a long exponent cannot overflow. The limit below also
      // bounds how many zeros are added.
      if (exponent < 100000) exponent = exponent * 10 + (decimal[i] - '0');
    }
    if (!any || i != decimal.size() || exponent >= 100000) return decimal;
    pointAt += negativeExponent ? -exponent : exponent;
  }
  // Bring the point inside the digits, then trim zeros on both sides.
  if (pointAt < 0) {
    digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
    pointAt = 0;
  }
  if (pointAt > static_cast<long long>(digits.size())) digits.append(pointAt - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<std::size_t>(pointAt));
  std::string fraction = digits.substr(static_cast<std::size_t>(pointAt));
  // With zeros only, the search gives npos and min() turns that into erasing the whole part.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  // With nothing but zeros, npos + 1 wraps to 0 and the fraction is emptied.
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (whole.empty()) whole = "0";
  std::string result = whole;
  if (!fraction.empty()) result += "." + fraction;
  // Zero loses its sign: "-0.0" becomes "0".
  if (negative && result != "0") result.insert(0, "-");
  return result;
}

std::string numberText(const platform::foundation::Value& value) {
  if (const auto* decimal = value.asDecimal()) return canonicalDecimalText(std::string(decimal->text()));
  return value.stringValue();
}

}  // namespace veltrin
