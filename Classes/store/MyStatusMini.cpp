/*
 * Holds a tweet for the compact lists, reading it by the Compact rules and keeping no layout or
 * cached heights. Each height request measures the text again and adds the row's fixed space, and
 * each getWebText() call rebuilds the page along with contactsInTweet_.
 */
#include "Classes/store/MyStatusMini.h"

#include "Classes/store/ModelAppServices.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/store/TweetTextLayout.h"
#include "platform/graphics/Font.h"

namespace veltrin {
namespace {

using platform::graphics::Font;

// A tweet without text measures 0, which the row functions turn into their minimum height.
double measuredHeight(const DecodedText& text, double fontSize, double width) {
  if (!text.hasText()) return 0;
  return TweetTextLayout::heightInRow(text.text(), Font::systemFont(fontSize), width);
}

}  // namespace

MyStatusMini::MyStatusMini(const platform::foundation::Value& status) { readStatus(status, Rules::Compact); }

MyStatusMini MyStatusMini::initForGap(std::int64_t ID) {
  MyStatusMini gap;
  gap.ID_ = static_cast<std::uint64_t>(ID);
  return gap;
}

const std::string& MyStatusMini::getWebText() {
  webText_ = parseWebContent(tweetText_.text(), statSource_.text(), sinceTime_.text(), isRT_, retweetedBy_.text());
  return webText_;
}

std::string MyStatusMini::parseWebContent(std::string_view text, std::string_view source, std::string_view time,
                                          bool rt, std::string_view rtBy) {
  const ModelAppServices& app = ModelAppServices::current();
  const std::string age = getPostedTime(time);
  StatusPageBuilder::Page page = StatusPageBuilder::build(
      StatusPageBuilder::Style::Compact, {text, source, age, rt, rtBy, app.theTheme(), app.getCurrentOrientation()});
  // A direct call replaces the contacts too, whatever text it was given.
  contactsInTweet_ = std::move(page.contactsInTweet);
  return std::move(page.html);
}

std::string MyStatusMini::getPostedTime(std::string_view time) { return RelativeAge::wordsForCreatedAt(time); }

// Short texts share a minimum row. A height of 40 gives 92, or 112 for a retweet; a height of 60
// gives 60 + 50 = 110, or 130 for a retweet.
float MyStatusMini::portraitRowHeight(double h, bool retweet) {
  if (h < 58) return retweet ? 112 : 92;
  return static_cast<float>(h + 50 + (retweet ? 20 : 0));
}

// At the limit of 52 both branches meet: 52 + 50 = 102, the same as the minimum.
float MyStatusMini::landscapeRowHeight(double h, bool retweet) {
  if (h < 52) return retweet ? 122 : 102;
  return static_cast<float>(h + 50 + (retweet ? 20 : 0));
}

float MyStatusMini::portraitHeight() const {
  return portraitRowHeight(measuredHeight(tweetText_, kPortraitFontSize, kPortraitWidth), isRT_);
}

// This height follows the current font size setting, while the portrait one is measured at the
// fixed kPortraitFontSize.
float MyStatusMini::landscapeHeight() const {
  return landscapeRowHeight(measuredHeight(tweetText_, ModelAppServices::current().fontSize(), kLandscapeWidth),
                            isRT_);
}

}  // namespace veltrin
