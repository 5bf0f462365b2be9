/*
 * Builds terminal text from an array of service statuses, block by block. The formatter picks the
 * status to show, then the header line takes its relative or absolute time, and the body is
 * unescaped, cleaned and indented, in that order. Nothing is kept between calls, and the caller
 * supplies the current time, so equal input gives equal output.
 */
#include "TimelineText.h"

#include <cmath>
#include <cstdio>

#include "Classes/api/StringUtils.h"
#include "platform/foundation/ServiceTime.h"

namespace veltrin {

using platform::foundation::Value;

namespace {

std::string withUnit(double amount, const char* unit) {
  // Rounds down, so 359 seconds, passed in as 5.98 minutes, reads "5m ago" and not 6.
  return std::to_string(static_cast<long long>(std::floor(amount))) + unit + " ago";
}

std::string indented(const std::string& text) {
  std::string out = "  ";
  for (char c : text) {
    out.push_back(c);
    // Indents after every line break too, so "a\nb" becomes "  a\n  b" and no body line can pass
    // for a header.
    if (c == '\n') out += "  ";
  }
  return out;
}

}  // namespace

std::string TimelineText::format(const platform::foundation::Array& statuses, double now) {
  std::string out;
  for (const Value& status : statuses) {
    std::string block = formatStatus(status, now);
    if (block.empty()) continue;
    // Each block already ends in a line break, so this one leaves an empty line between two blocks
    // and none before the first.
    if (!out.empty()) out += "\n";
    out += block;
  }
  return out;
}

std::string TimelineText::formatStatus(const Value& status, double now) {
  if (!status.isDictionary() || !status["text"].isString()) return {};
  const Value& retweeted = status["retweeted_status"];
  // Both choices are references to existing values, so nothing is copied and the address
  // comparison below can tell a retweet from a plain status. Either way the text is known to be a
  // string.
  const Value& shown = retweeted.isDictionary() && retweeted["text"].isString() ? retweeted : status;
  const auto* screenName = shown["user"]["screen_name"].asString();
  const auto* createdAt = shown["created_at"].asString();

  std::string out = "@" + printable(screenName ? screenName->view() : "?") + " · " +
                    timeText(createdAt ? createdAt->view() : std::string_view(), now);
  if (&shown != &status) {
    const auto* retweeter = status["user"]["screen_name"].asString();
    out += " · retweeted by @" + printable(retweeter ? retweeter->view() : "?");
  }
  // Unescaping comes before the cleaning, so a control character that an escape yields is replaced
  // as well.
  out += "\n" + indented(printable(unescapeHTML(*shown["text"].asString()))) + "\n";
  return out;
}

std::string TimelineText::timeText(std::string_view createdAt, double now) {
  std::optional<double> time = platform::foundation::ServiceTime::parseCreatedAt(createdAt);
  if (!time) return "unknown time";
  double age = now - *time;
  // A little clock skew between us and the service reads as "just now".
  if (age < 0 && age > -60) return "just now";
  // The lower bound keeps future times out of the relative forms: an age of -60 or less falls
  // through to the date. An age of 7200 gives "2h ago", while exactly 604800 gives the date.
  if (age >= 0 && age < 60) return withUnit(age, "s");
  if (age >= 0 && age < 3600) return withUnit(age / 60, "m");
  if (age >= 0 && age < 86400) return withUnit(age / 3600, "h");
  if (age >= 0 && age < 7 * 86400) return withUnit(age / 86400, "d");
  auto fields = platform::foundation::DateValue{*time}.utcFields();
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d UTC", fields.year, fields.month, fields.day, fields.hour,
                fields.minute);
  return text;
}

std::string TimelineText::printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20, which
    // would blank out all non-ASCII text.
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      out.push_back('\n');
    } else if (byte < 0x20 || byte == 0x7f) {
      out.push_back(' ');
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out.push_back(' ');  // U+0080..U+009F, the C1 controls
      // Skips the second byte, so the pair C2 85 becomes one space and leaves no stray
      // continuation byte.
      ++i;
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

}  // namespace veltrin
