/*
 * Turns one search result into what a list row and a detail page need: laid-out text with row
 * heights, an HTML page, and text with its names and tags rewritten as links. Construction reads
 * the result and builds the layout; heights are then measured on first use and kept, while the
 * page is built anew on each request.
 */
#include "Classes/store/SearchItem.h"

#include <algorithm>

#include "Classes/api/StringUtils.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/store/TweetTextScanner.h"
#include "platform/foundation/Text.h"

namespace veltrin {

SearchItem::SearchItem(const platform::foundation::Value& result) {
  readResult(result, /*exact=*/false);
  // The layout is built last because it takes tweetText_ as the earlier steps leave it.
  setTextOffSet();
  parseAttributedString();
}

std::vector<std::string> SearchItem::scanStringForLinks(std::string_view text) {
  return TweetTextScanner::scanStringForLinks(text);
}

std::vector<std::string> SearchItem::scanStringForUsernames(std::string_view text) {
  return TweetTextScanner::scanStringForUsernames(text);
}

std::vector<std::string> SearchItem::scanStringForHashtags(std::string_view text) {
  return TweetTextScanner::scanStringForHashtags(text);
}

void SearchItem::parseAttributedString() { layout_.build(tweetText_); }

std::shared_ptr<const platform::graphics::Framesetter> SearchItem::getFrameSetter() { return layout_.current(tweetText_); }

float SearchItem::heightForAttributedStringWithWidth(double width) const { return layout_.heightForWidth(width); }

float SearchItem::rowHeight(int& cache, double width) {
  // -1 marks a height not yet measured. A filled cache is returned whatever the width, so each
  // cache must stay paired with one width, and it must go back to -1 before a changed layout can
  // be measured.
  if (cache == -1) cache = TweetTextLayout::rowHeight(heightForAttributedStringWithWidth(width), false, 0);
  return static_cast<float>(cache);
}

float SearchItem::portraitHeight() { return rowHeight(h1_, TweetTextLayout::kPortraitWidth); }
float SearchItem::landscapeHeight() { return rowHeight(h2_, TweetTextLayout::kLandscapeWidth); }
float SearchItem::landscapeHeightList() { return rowHeight(h3_, TweetTextLayout::kLandscapeListWidth); }

const std::string& SearchItem::webText() {
  // Rebuilt on every call because the page contains the post's age; this also replaces
  // contactsInTweet_, and a reference returned earlier sees the new text.
  webText_ = parseWebContent(tweetText_.text(), statSource_.text(), sinceTime_.text());
  return webText_;
}

std::string SearchItem::parseWebContent(std::string_view text, std::string_view source, std::string_view time) {
  const std::string age = getPostedTime(time);
  StatusPageBuilder::Page page = StatusPageBuilder::build(
      StatusPageBuilder::Style::Search, {text, source, age, false, {}, ModelAppServices::current().theTheme(), 0});
  contactsInTweet_ = std::move(page.contactsInTweet);
  return std::move(page.html);
}

std::string SearchItem::getPostedTime(std::string_view time) { return RelativeAge::lettersForSearchTime(time); }

std::string SearchItem::getXHTML(std::string_view text) {
  // Names, then tags outside them, each replaced where it stands.
  std::vector<TweetSpan> spans = TweetTextScanner::matches(text, "(@[\\w]+)", TweetSpan::Kind::Name);
  for (TweetSpan& tag : TweetTextScanner::matches(text, "(#[\\w]+)", TweetSpan::Kind::Tag)) {
    bool inName = false;
    for (const TweetSpan& name : spans) inName = inName || (tag.byteBegin < name.byteEnd && name.byteBegin < tag.byteEnd);
    if (!inName) spans.push_back(std::move(tag));
  }
  // Tags were appended after the names, but the copy below only moves forward: out of order,
  // byteBegin - written would wrap around.
  std::sort(spans.begin(), spans.end(), [](const TweetSpan& a, const TweetSpan& b) { return a.byteBegin < b.byteBegin; });
  std::string result;
  std::size_t written = 0;
  for (const TweetSpan& span : spans) {
    result.append(text.substr(written, span.byteBegin - written));
    result.append(span.kind == TweetSpan::Kind::Name ? "profile://" + span.text.substr(1) : "hash://" + span.text);
    written = span.byteEnd;
  }
  result.append(text.substr(written));
  namespace text_ops = platform::foundation::text;
  result = unescapeHTML(result);
  // The ampersand goes first; otherwise the "&lt;" made from "<" would turn into "&amp;lt;".
  result = text_ops::replaceAll(result, "&", "&amp;");
  result = text_ops::replaceAll(result, "<", "&lt;");
  return text_ops::replaceAll(result, ">", "&gt;");
}

}  // namespace veltrin
