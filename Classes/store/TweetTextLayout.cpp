#include "Classes/store/TweetTextLayout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/store/TweetPatterns.h"
#include "Classes/store/TweetTextScanner.h"
#include "platform/foundation/Text.h"

namespace veltrin {

using platform::graphics::AttributedString;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Framesetter;

Color TweetTextLayout::linkColour() {
  return Color(0.43530f, 0.50196f, 0.65882f, 1.0f);
}

namespace {

// What of a tag reads as one isolated run: from its number sign.
platform::foundation::Range tagFromItsSign(const TweetSpan& span) {
  const std::size_t sign = TweetTextScanner::tagSignOffset(span.text);
  if (sign == 0) return span.utf16;
  const std::size_t prefix = platform::foundation::text::utf16Length(span.text.substr(0, sign));
  return {span.utf16.location + prefix, span.utf16.length - prefix};
}

}  // namespace

AttributedString TweetTextLayout::markedText(std::string_view text, int fontSize, const Color& textColour) {
  AttributedString marked{std::string(text)};
  const platform::foundation::Range whole{0, marked.length()};
  marked.setFont(whole, Font("Helvetica", static_cast<double>(fontSize)));
  marked.setForegroundColor(whole, textColour);
  struct Kind {
    const char* pattern;
    const char* marker;
    Color colour;
  };
  const Kind kinds[] = {{tweet_patterns::kLink, kIsLink, linkColour()},
                        {tweet_patterns::kName, kIsUsername, linkColour()},
                        {tweet_patterns::kTag, kIsHashtag, Color::gray()}};
  std::vector<platform::foundation::Range> entities;
  for (const Kind& kind : kinds) {
    for (const TweetSpan& span : TweetTextScanner::matches(text, kind.pattern, TweetSpan::Kind::Link)) {
      entities.push_back(std::string_view(kind.marker) == kIsHashtag ? tagFromItsSign(span) : span.utf16);
      marked.setAttribute(span.utf16, kind.marker, span.text);
      marked.setForegroundColor(span.utf16, kind.colour);
      // A line never parts a tag from its "#" (scripts such as CJK would allow a break right after it).
      if (std::string_view(kind.marker) == kIsHashtag)
        marked.setAttribute(span.utf16, platform::graphics::TextAttributes::kKeepTogether, "1");
    }
  }
  // Each link, name and tag (overlapping ones together) reads as a run of its own, in its own direction,
  // whatever the status around it, as the status page isolates them.
  std::sort(entities.begin(), entities.end(),
            [](const auto& a, const auto& b) { return a.location < b.location; });
  std::vector<platform::foundation::Range> isolated;
  for (const auto& entity : entities) {
    if (entity.length == 0) continue;
    if (!isolated.empty() && entity.location < isolated.back().end())
      isolated.back().length = std::max(isolated.back().end(), entity.end()) - isolated.back().location;
    else
      isolated.push_back(entity);
  }
  for (std::size_t i = 0; i < isolated.size(); ++i)
    marked.setAttribute(isolated[i], platform::graphics::TextAttributes::kIsolate, std::to_string(i));
  return marked;
}

std::shared_ptr<const Framesetter> TweetTextLayout::framesetter(std::string_view text, int fontSize,
                                                                const Color& textColour) {
  return std::make_shared<const Framesetter>(markedText(text, fontSize, textColour));
}

float TweetTextLayout::heightForWidth(const Framesetter& framesetter, double width) {
  auto frame = framesetter.createFrame({0, 0}, platform::graphics::Rect(0, 0, width, 1000));
  float total = 0;
  for (const auto& line : frame->lines()) {
    double ascent = 0, descent = 0, leading = 0;
    line.typographicBounds(&ascent, &descent, &leading);
    total += static_cast<float>(ascent) + static_cast<float>(descent) + static_cast<float>(leading) + 4.0f;
  }
  return total;
}

int TweetTextLayout::rowHeight(float textHeight, bool retweet, int shortRetweetBonus) {
  const int whole = static_cast<int>(textHeight);
  if (whole < 57) return 102 + (retweet ? shortRetweetBonus : 0);
  return whole + 55 + (retweet ? 20 : 0);
}

}  // namespace veltrin
