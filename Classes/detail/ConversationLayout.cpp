/*
 * Works out the geometry and wording of a conversation row without touching a view. measure gives
 * the wrapped size of the text, forRow turns that size into bubble, text and avatar positions, and
 * ageWords phrases the message's age. The table width given to measure and forRow has to be the
 * same, or the bubble may not fit beside the avatar.
 */
#include "Classes/detail/ConversationLayout.h"

#include <algorithm>
#include <cstdio>

#include "Classes/store/TweetTextLayout.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {

ConversationLayout ConversationLayout::forRow(double T, Size size, bool own) {
  ConversationLayout layout;
  double w = size.width;
  double h = size.height;
  if (own) {
    // With T = 320 and w = 150 the bubble is 185 wide and spans 43 to 228, the text 58 to 208, and
    // the avatar starts at 238. With w = 100 the minimum of 139 applies.
    double width = w + 30 < kMinimumBubbleWidth ? kMinimumBubbleWidth : w + 35;
    layout.text = Rect(T - (w + 20 + 92), kTextTop, w, h);
    layout.bubble = Rect(T - (width + 92), kBubbleTop, width, h + 20);
    layout.avatarX = T - 82;
  } else {
    double width = w + 30 < kMinimumBubbleWidth ? kMinimumBubbleWidth : w + 25;
    layout.text = Rect(102, kTextTop, w, h);
    layout.bubble = Rect(85, kBubbleTop, width, h + 20);
    layout.avatarX = 10;
  }
  return layout;
}

ConversationLayout::Size ConversationLayout::measure(const std::string& text, double tableWidth, int fontSize) {
  if (text.empty()) return Size(0, 0);
  platform::graphics::Font font("Helvetica", fontSize - 2);
  auto measured = platform::graphics::StringDrawing::sizeWithFont(
      text, font, platform::graphics::Size(tableWidth - 150, 1000), platform::graphics::LineBreakMode::WordWrap,
      TweetTextLayout::isolatedStretches(text));
  return Size(measured.width, measured.height);
}

std::string ConversationLayout::ageWords(long long seconds) {
  seconds = std::max(0LL, seconds);
  struct Unit {
    long long below;
    long long length;
    const char* one;
    const char* many;
  } static constexpr units[] = {
      {60, 1, "second ago", "seconds ago"},      {3600, 60, "minute ago", "minutes ago"},
      {86400, 3600, "hour ago", "hours ago"},    {604800, 86400, "day ago", "days ago"},
      {-1, 604800, "week ago", "weeks ago"},
  };
  // The first unit whose limit lies above the age wins: 3599 seconds give "59 minutes ago", 3600
  // give "1 hour ago". The limit of -1 lets weeks take whatever is left.
  for (const Unit& unit : units) {
    if (unit.below >= 0 && seconds >= unit.below) continue;
    long long count = seconds / unit.length;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lld %s", count, count == 1 ? unit.one : unit.many);
    return buffer;
  }
  return {};
}

}  // namespace veltrin
