#pragma once
// Where a conversation row puts its bubble, text and avatar for a text measured w × h in a table T wide,
// and how tall the row is. Own messages sit on the right, the correspondent's on the left.
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/GraphicsTypes.h"

namespace veltrin {

struct ConversationLayout {
  using Rect = platform::ui::Rect;
  using Size = platform::ui::Size;

  static constexpr double kBubbleTop = 19;
  static constexpr double kTextTop = 27;
  static constexpr double kMinimumBubbleWidth = 139;
  static constexpr double kAvatarSide = 72;

  Rect bubble;
  Rect text;
  double avatarX = 0;

  static ConversationLayout forRow(double tableWidth, Size textSize, bool own);
  // The message text as the row measures it: the tweet font less 2 points, wrapped to T − 150, at most 1000
  // high, its links, names and tags isolated as the bubble draws them.
  static Size measure(const std::string& text, double tableWidth, int fontSize);
  static double rowHeight(Size textSize) { return textSize.height < 70 ? 112 : textSize.height + 40; }
  // "59 seconds ago", "1 minute ago", …, "8 weeks ago": no months.
  static std::string ageWords(long long seconds);
};

}  // namespace veltrin
