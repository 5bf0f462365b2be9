/*
 * Finds links, names and tags by running the tweet patterns over UTF-8 text. A cheap character
 * search comes first and spares the regex engine texts that cannot match. The scan methods return
 * the matched texts alone, while matches also converts the engine's UTF-16 ranges to byte offsets.
 * On top of it statusSpans settles overlaps, links taking precedence over names and names over
 * tags.
 */
#include "Classes/store/TweetTextScanner.h"

#include <algorithm>

#include "Classes/store/RegexLayer.h"
#include "Classes/store/TweetPatterns.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
using platform::foundation::Range;

bool mayMatch(std::string_view subject, std::string_view pattern);

std::vector<std::string> matchedTexts(std::string_view subject, const char* pattern) {
  // A default-constructed view has a null data pointer and gives an empty list, as does a search
  // that returns no value.
  if (subject.data() == nullptr || !mayMatch(subject, pattern)) return {};
  return rx::componentsMatchedByRegex(subject, pattern).value_or(std::vector<std::string>());
}

// Whether the text holds what every match of one of the tweet patterns needs (a link a ":" or "." of its
// scheme or domain, a name its "@", a tag its number sign); saves the regex scan of most texts.
bool mayMatch(std::string_view subject, std::string_view pattern) {
  if (pattern == tweet_patterns::kLink) return subject.find_first_of(":.") != std::string_view::npos;
  if (pattern == tweet_patterns::kName) return subject.find('@') != std::string_view::npos;
  if (pattern == tweet_patterns::kTag) {
    // The second search is for the full-width number sign, three bytes in UTF-8, which the tag
    // pattern accepts beside the ASCII one.
    return subject.find('#') != std::string_view::npos || subject.find("\xEF\xBC\x83") != std::string_view::npos;
  }
  return true;
}

bool overlapsAny(const TweetSpan& span, const std::vector<TweetSpan>& taken) {
  // Spans are half-open, so two that merely touch do not overlap: 0 to 4 and 4 to 7 can both stay.
  return std::any_of(taken.begin(), taken.end(), [&](const TweetSpan& other) {
    return span.byteBegin < other.byteEnd && other.byteBegin < span.byteEnd;
  });
}

}  // namespace

std::size_t TweetTextScanner::tagSignOffset(std::string_view tagMatch) {
  // npos is the largest size_t, so the minimum picks the sign that was found, or the earlier of
  // two. In "é#b" the é takes two bytes and the result is 2.
  const std::size_t sign = std::min(tagMatch.find('#'), tagMatch.find("\xEF\xBC\x83"));
  return sign == std::string_view::npos ? 0 : sign;
}

void TweetTextScanner::compilePatterns() {
  for (const char* pattern : {tweet_patterns::kLink, tweet_patterns::kName, tweet_patterns::kTag})
    rx::isRegexValidWithOptions(pattern, rx::RXNoOptions, nullptr);
}

std::vector<std::string> TweetTextScanner::scanStringForLinks(std::string_view subject) {
  return matchedTexts(subject, tweet_patterns::kLink);
}

std::vector<std::string> TweetTextScanner::scanStringForUsernames(std::string_view subject) {
  return matchedTexts(subject, tweet_patterns::kName);
}

std::vector<std::string> TweetTextScanner::scanStringForHashtags(std::string_view subject) {
  return matchedTexts(subject, tweet_patterns::kTag);
}

std::vector<TweetSpan> TweetTextScanner::matches(std::string_view subject, const char* pattern,
                                                 TweetSpan::Kind kind) {
  std::vector<TweetSpan> spans;
  if (subject.empty() || !mayMatch(subject, pattern)) return spans;
  std::vector<Range> ranges;
  rx::enumerateStringsMatchedByRegex(subject, pattern, rx::RXNoOptions, rx::RXWholeRange, nullptr,
                                     rx::RXEnumerationNoStrings,
                                     [&](long, const std::string_view*, const Range* captured, bool&) {
                                       // Element 0 is the whole match. The ranges are gathered
                                       // first and turned into bytes afterwards in a single pass.
                                       if (captured[0].length > 0) ranges.push_back(captured[0]);
                                     });
  // Matches come in text order, so one forward walk maps UTF-16 offsets to bytes.
  std::size_t byte = 0, unit = 0;
  // Targets must not decrease, because target - unit is unsigned and would wrap. In "é @ann" the
  // name has UTF-16 location 2 and length 4: the first step gives byte 3, the second goes on from
  // there to byte 7.
  auto advanceTo = [&](std::size_t target) {
    const std::size_t step = text::utf8Offset(subject.substr(byte), target - unit);
    byte += step;
    unit = target;
    return byte;
  };
  spans.reserve(ranges.size());
  for (const Range& range : ranges) {
    TweetSpan span;
    span.kind = kind;
    span.utf16 = range;
    span.byteBegin = advanceTo(range.location);
    span.byteEnd = advanceTo(range.end());
    span.text.assign(subject.substr(span.byteBegin, span.byteEnd - span.byteBegin));
    spans.push_back(std::move(span));
  }
  return spans;
}

std::vector<TweetSpan> TweetTextScanner::statusSpans(std::string_view subject) {
  std::vector<TweetSpan> spans = matches(subject, tweet_patterns::kLink, TweetSpan::Kind::Link);
  for (auto [pattern, kind] : {std::pair{tweet_patterns::kName, TweetSpan::Kind::Name},
                               std::pair{tweet_patterns::kTag, TweetSpan::Kind::Tag}}) {
    // An index rather than an iterator, since push_back may reallocate the vector.
    const std::size_t takenBefore = spans.size();
    for (TweetSpan& span : matches(subject, pattern, kind)) {
      if (!overlapsAny(span, spans)) spans.push_back(std::move(span));
    }
    // Both halves are already in text order, the earlier spans from the last merge and the new
    // ones from matches, which is what inplace_merge requires.
    std::inplace_merge(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(takenBefore), spans.end(),
                       [](const TweetSpan& a, const TweetSpan& b) { return a.byteBegin < b.byteBegin; });
  }
  return spans;
}

}  // namespace veltrin
