/*
 * Builds a nearby search result in one pass: the base class reads the fields, the page is made
 * from them, and the position is completed from the location text if need be. The page is kept
 * from construction, so its age wording and theme are those of that moment.
 */
#include "Classes/store/NearByStatus.h"

#include "Classes/store/ModelAppServices.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusFlags.h"
#include "Classes/store/StatusPageBuilder.h"

namespace veltrin {
namespace {

using platform::foundation::Value;

}  // namespace

NearByStatus::NearByStatus(const Value& result) {
  readResult(result, /*exact=*/true);
  webText_ = parseWebContent(tweetText_.text(), statSource_.text(), sinceTime_.text());

  const Value& coordinates = result["geo"]["coordinates"];
  const bool hasCoordinates = coordinates.isArray() && coordinates.count() >= 2;
  const auto* location = result["location"].asString();
  // The location text is consulted only when the reply has no array of at least two coordinates,
  // so real coordinates are not overwritten. If no position can be read from it, the position
  // fields stay as readResult() left them.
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

}  // namespace veltrin
