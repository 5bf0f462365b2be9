#pragma once
// A timeline as plain text for the terminal: one block per status with the author's screen name, the
// time (relative while recent, else the UTC date) and the text with its HTML escapes undone. A retweet
// shows the original with the retweeter's name. Control characters in service text never reach the
// terminal; entries that are not statuses are left out.
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veltrin {

class TimelineText {
 public:
  static std::string format(const platform::foundation::Array& statuses, double now);
  // One status's block, or "" when the value is not a status.
  static std::string formatStatus(const platform::foundation::Value& status, double now);
  // "12s ago", "5m ago", "3h ago", "2d ago"; a week or more (or a time well in the future) as
  // "2026-01-05 13:08 UTC"; "unknown time" for a time stamp that does not read.
  static std::string timeText(std::string_view createdAt, double now);
  // The text with C0 and C1 control characters (line breaks aside) replaced by spaces.
  static std::string printable(std::string_view text);
};

}  // namespace veltrin
