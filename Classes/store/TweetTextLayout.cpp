#include "Classes/store/TweetTextLayout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/store/TweetTextScanner.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {

using platform::graphics::AttributedString;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Framesetter;

Color TweetTextLayout::linkColour() {
  return Color(0.43530f, 0.50196f, 0.65882f, 1.0f);
}

namespace {

using platform::foundation::Range;

// A link, name or tag found in a text, and what of it reads as one isolated run: a tag from its number
// sign, the others whole.
struct Entity {
  const char* marker;
  TweetSpan span;
  Range isolated;
  std::size_t isolatedBegin;  // in bytes; it ends where the span does
};

const char* markerOf(TweetSpan::Kind kind) {
  switch (kind) {
    case TweetSpan::Kind::Link: return TweetTextLayout::kIsLink;
    case TweetSpan::Kind::Name: return TweetTextLayout::kIsUsername;
    case TweetSpan::Kind::Tag: return TweetTextLayout::kIsHashtag;
  }
  return TweetTextLayout::kIsLink;
}

// What the text links, as its pages link it, in text order.
std::vector<Entity> entitiesOf(std::string_view text) {
  std::vector<Entity> found;
  for (TweetSpan& span : TweetTextScanner::statusSpans(text)) {
    const std::size_t sign = span.kind == TweetSpan::Kind::Tag ? TweetTextScanner::tagSignOffset(span.text) : 0;
    Entity entity{markerOf(span.kind), std::move(span), {}, 0};
    entity.isolated = entity.span.utf16;
    entity.isolatedBegin = entity.span.byteBegin;
    if (sign > 0) {
      const std::size_t prefix = platform::foundation::text::utf16Length(entity.span.text.substr(0, sign));
      entity.isolated = {entity.span.utf16.location + prefix, entity.span.utf16.length - prefix};
      entity.isolatedBegin += sign;
    }
    found.push_back(std::move(entity));
  }
  return found;
}

// The isolated runs: each entity's, in text order (entities never overlap).
struct IsolatedRun {
  Range utf16;
  std::size_t begin, end;  // bytes
};
std::vector<IsolatedRun> isolatedRunsOf(const std::vector<Entity>& entities) {
  std::vector<IsolatedRun> runs;
  for (const Entity& entity : entities)
    if (entity.isolated.length > 0) runs.push_back({entity.isolated, entity.isolatedBegin, entity.span.byteEnd});
  return runs;
}

}  // namespace

AttributedString TweetTextLayout::markedText(std::string_view text, int fontSize, const Color& textColour) {
  AttributedString marked{std::string(text)};
  const Range whole{0, marked.length()};
  marked.setFont(whole, Font("Helvetica", static_cast<double>(fontSize)));
  marked.setForegroundColor(whole, textColour);
  const std::vector<Entity> entities = entitiesOf(text);
  for (const Entity& entity : entities) {
    const bool tag = std::string_view(entity.marker) == kIsHashtag;
    marked.setAttribute(entity.span.utf16, entity.marker, entity.span.text);
    marked.setForegroundColor(entity.span.utf16, tag ? Color::gray() : linkColour());
    // A line never parts a tag from its "#" (scripts such as CJK would allow a break right after it).
    if (tag) marked.setAttribute(entity.span.utf16, platform::graphics::TextAttributes::kKeepTogether, "1");
  }
  // Each link, name and tag (overlapping ones together) reads as a run of its own, in its own direction,
  // whatever the status around it, as the status page isolates them.
  const std::vector<IsolatedRun> isolated = isolatedRunsOf(entities);
  for (std::size_t i = 0; i < isolated.size(); ++i)
    marked.setAttribute(isolated[i].utf16, platform::graphics::TextAttributes::kIsolate, std::to_string(i));
  return marked;
}

platform::graphics::IsolatedStretches TweetTextLayout::isolatedStretches(std::string_view text) {
  platform::graphics::IsolatedStretches stretches;
  for (const IsolatedRun& run : isolatedRunsOf(entitiesOf(text))) stretches.push_back({run.begin, run.end});
  return stretches;
}

platform::graphics::IsolatedStretches TweetTextLayout::stretchesToIsolate(std::string_view text) {
  // A text with nothing that reads right to left lays out alike with its entities isolated or not, so most
  // texts skip the search for them.
  if (!platform::foundation::text::holdsRightToLeft(text)) return {};
  return isolatedStretches(text);
}

double TweetTextLayout::heightInRow(std::string_view text, const Font& font, double width) {
  if (text.empty()) return 0;
  return platform::graphics::StringDrawing::sizeWithFont(text, font, platform::graphics::Size{width, 1000},
                                                         platform::graphics::LineBreakMode::WordWrap,
                                                         stretchesToIsolate(text))
      .height;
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
