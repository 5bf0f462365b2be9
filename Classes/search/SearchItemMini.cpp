/*
 * Turns one search result dictionary into texts, flags and a position when it is built, and into
 * an HTML page the first time one is asked for. The page and the names found in its text come from
 * a single build and are kept together, so whichever of the two is asked for first pays for both.
 */
#include "Classes/search/SearchItemMini.h"

#include <tuple>

#include "Classes/api/StringUtils.h"
#include "Classes/search/SearchAgeText.h"
#include "Classes/search/SearchPosition.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/StatusFlags.h"
#include "Classes/store/StatusPageBuilder.h"
#include "platform/foundation/Text.h"

namespace veltrin {

using platform::foundation::Value;

SearchItemMini::SearchItemMini(const Value& result) {
  readResult(result, /*exact=*/true);

  // A coordinate array of two or more wins over the location text, even when its numbers are then
  // refused: a latitude of 95 clears geoEnabled_ and the location is not tried.
  const Value& coordinates = result["geo"]["coordinates"];
  if (coordinates.isArray() && coordinates.count() >= 2) {
    // The texts stay as sent; only a pair that reads as a place on earth counts as a position.
    geoEnabled_ = geoEnabled_ && SearchPosition::read(lat_.text(), longt_.text()).has_value();
  } else if (const auto* location = result["location"].asString()) {
    // Parsed into locals, so a location text that holds no position leaves lat_ and longt_ as
    // readResult set them.
    std::string lat, longt;
    if (StatusFlags::positionFromLocationText(*location, lat, longt)) {
      lat_ = DecodedText(std::move(lat));
      longt_ = DecodedText(std::move(longt));
      geoEnabled_ = true;
    }
  }
  setTextOffSet();
}

std::string SearchItemMini::webText() const {
  if (!pageBuilt_) {
    // The page's age is the one at the first showing.
    std::tie(page_, pageContacts_) = page(tweetText_.text(), statSource_.text(), sinceTime_.text());
    pageBuilt_ = true;
  }
  return page_;
}

const std::vector<std::string>& SearchItemMini::contactsInTweet() const {
  // Called for its side effect: the first call builds the page and with it fills pageContacts_.
  webText();
  return pageContacts_;
}

std::pair<std::string, std::vector<std::string>> SearchItemMini::page(std::string_view text, std::string_view source,
                                                                     std::string_view time) {
  const std::string age = getPostedTime(time);
  StatusPageBuilder::Page built = StatusPageBuilder::build(
      StatusPageBuilder::Style::Nearby, {text, source, age, false, {}, ModelAppServices::current().theTheme(), 0});
  return {built.html + "</body></html>", std::move(built.contactsInTweet)};
}

std::string SearchItemMini::parseWebContent(std::string_view text, std::string_view source, std::string_view time) {
  // Replaces whatever was built before, so from here on webText and contactsInTweet answer for
  // these arguments and not for the item's own text.
  std::tie(page_, pageContacts_) = page(text, source, time);
  pageBuilt_ = true;
  return page_;
}

std::string SearchItemMini::getPostedTime(std::string_view time) { return SearchAgeText::wordsForSearchTime(time); }

}  // namespace veltrin
