#include "Classes/store/NearByStatus.h"

#include "Classes/store/ModelAppServices.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusFlags.h"
#include "Classes/store/StatusPageBuilder.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {
namespace {

using platform::foundation::Value;
using platform::graphics::Font;
using platform::graphics::Size;
using platform::graphics::StringDrawing;

}  // namespace

NearByStatus::NearByStatus(const Value& result) {
  readResult(result, /*exact=*/true);
  webText_ = parseWebContent(tweetText_.text(), statSource_.text(), sinceTime_.text());

  const Value& coordinates = result["geo"]["coordinates"];
  const bool hasCoordinates = coordinates.isArray() && coordinates.count() >= 2;
  const auto* location = result["location"].asString();
  if (!hasCoordinates && location != nullptr) {
    std::string lat, longt;
    if (StatusFlags::positionFromLocationText(*location, lat, longt)) {
      lat_ = DecodedText(std::move(lat));
      longt_ = DecodedText(std::move(longt));
      geoEnabled_ = true;
    }
  }
  setTextOffSet();
}

std::string NearByStatus::parseWebContent(std::string_view text, std::string_view source, std::string_view time) {
  const std::string age = getPostedTime(time);
  StatusPageBuilder::Page page = StatusPageBuilder::build(
      StatusPageBuilder::Style::Nearby, {text, source, age, false, {}, ModelAppServices::current().theTheme(), 0});
  contactsInTweet_ = std::move(page.contactsInTweet);
  return std::move(page.html);
}

std::string NearByStatus::getPostedTime(std::string_view time) { return RelativeAge::wordsForSearchTime(time); }

float NearByStatus::rowHeight(double h) { return h < 52 ? 102.0f : static_cast<float>(h + 50); }

float NearByStatus::portraitHeight() const {
  if (!tweetText_.hasText()) return rowHeight(0);
  const Font font = Font::systemFont(ModelAppServices::current().fontSize());
  return rowHeight(StringDrawing::sizeWithFont(tweetText_.text(), font, Size{kPortraitWidth, 1000}).height);
}

float NearByStatus::landscapeHeight() const {
  if (!tweetText_.hasText()) return rowHeight(0);
  const Font font = Font::systemFont(ModelAppServices::current().fontSize());
  return rowHeight(StringDrawing::sizeWithFont(tweetText_.text(), font, Size{kLandscapeWidth, 1000}).height);
}

}  // namespace veltrin
