/*
 * Builds a timeline tweet from a status dictionary, lays out its text, and answers row heights and
 * a status page from the fields the base class read. Layout is delegated to layout_, page building
 * to StatusPageBuilder and age wording to RelativeAge. Row heights are measured on first request
 * and then kept, while the page is built anew on each getWebText() call.
 */
#include "Classes/store/MyStatus.h"

#include "Classes/store/ModelAppServices.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/store/TweetTextScanner.h"

namespace veltrin {

MyStatus::MyStatus(const platform::foundation::Value& status) {
  // -1 means not measured yet. A gap row keeps the 0 of the member initialisers, so rowHeight()
  // returns 0 for it without measuring.
  h1_ = h2_ = h3_ = -1;
  readStatus(status, Rules::Timeline);
  // Must follow readStatus(), which supplies the text that is laid out.
  parseAttributedString();
}

MyStatus MyStatus::initForGap(std::uint64_t ID) {
  MyStatus gap;
  gap.ID_ = ID;
  gap.isFave_ = -1;
  return gap;
}

std::vector<std::string> MyStatus::scanStringForLinks(std::string_view text) {
  return TweetTextScanner::scanStringForLinks(text);
}

std::vector<std::string> MyStatus::scanStringForUsernames(std::string_view text) {
  return TweetTextScanner::scanStringForUsernames(text);
}

std::vector<std::string> MyStatus::scanStringForHashtags(std::string_view text) {
  return TweetTextScanner::scanStringForHashtags(text);
}

void MyStatus::parseAttributedString() { layout_.build(tweetText_); }

std::shared_ptr<const platform::graphics::Framesetter> MyStatus::getFrameSetter() { return layout_.current(tweetText_); }

float MyStatus::heightForAttributedStringWithWidth(double width) const { return layout_.heightForWidth(width); }

// Each cache belongs to one width and is filled once. Nothing here sets it back to -1, so a later
// change of font size leaves a measured height as it is.
float MyStatus::rowHeight(int& cache, double width, int retweetBonus) {
  if (cache == -1) {
    cache = TweetTextLayout::rowHeight(heightForAttributedStringWithWidth(width), isRT_, retweetBonus);
  }
  return static_cast<float>(cache);
}

float MyStatus::portraitHeight() {
  return rowHeight(h1_, TweetTextLayout::kPortraitWidth, TweetTextLayout::kPortraitRetweetBonus);
}

float MyStatus::landscapeHeight() {
  return rowHeight(h2_, TweetTextLayout::kLandscapeWidth, TweetTextLayout::kLandscapeRetweetBonus);
}

float MyStatus::landscapeHeightList() {
  return rowHeight(h3_, TweetTextLayout::kLandscapeListWidth, TweetTextLayout::kLandscapeRetweetBonus);
}

const std::string& MyStatus::getWebText() {
  // The stored time is turned into words on each call, so the page shows the age as of now.
  webText_ = parseWebContent(tweetText_.text(), statSource_.text(), sinceTime_.text(), isRT_, retweetedBy_.text());
  return webText_;
}

std::string MyStatus::parseWebContent(std::string_view text, std::string_view source, std::string_view time,
                                      bool rt, std::string_view rtBy) {
  const ModelAppServices& app = ModelAppServices::current();
  // The page input takes views, so this string has to live until build() returns.
  const std::string age = getPostedTime(time);
  StatusPageBuilder::Page page = StatusPageBuilder::build(
      StatusPageBuilder::Style::Timeline,
      {text, source, age, rt, rtBy, app.theTheme(), app.getCurrentOrientation()});
  contactsInTweet_ = std::move(page.contactsInTweet);
  return std::move(page.html);
}

std::string MyStatus::getPostedTime(std::string_view time) { return RelativeAge::wordsForCreatedAt(time); }

}  // namespace veltrin
