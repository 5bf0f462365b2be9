/*
 * Fills a search result's fields from one element of a search reply and derives the row's text
 * offset from the flags set on the way. Reading also resets the contacts, the page and the
 * position, so nothing of an earlier result shows through in them.
 */
#include "Classes/store/SearchResultRecord.h"

#include "Classes/store/AvatarURL.h"
#include "Classes/store/NumberText.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/store/StatusFlags.h"

namespace veltrin {

using platform::foundation::Value;

int SearchResultRecord::compare(const SearchResultRecord& other) const {
  if (ID_ < other.ID_) return -1;
  return ID_ == other.ID_ ? 0 : 1;
}

void SearchResultRecord::readResult(const Value& result, bool exact) {
  contactsInTweet_.clear();
  ID_ = StatusFlags::statusID(result["id_str"]);
  tweetText_ = StatusFlags::decodedTweetText(result, "text");
  screenname_ = DecodedText::fromMember(result, "from_user");
  to_user_ = DecodedText::fromMember(result, "to_user");
  pImageURL_ = biggerAvatarURL(DecodedText::fromMember(result, "profile_image_url"));
  sinceTime_ = DecodedText::fromMember(result, "created_at");
  statSource_ = DecodedText::fromMember(result, "source");
  // The helpers take "ignore case", the opposite of `exact`, hence the negation here and in the
  // mention test.
  isMyPost_ = StatusFlags::isOwnPost(screenname_, !exact);
  webText_.clear();
  hasAttachments_ = tweetText_.hasText() && PhotoHosts::textLinksPhoto(tweetText_.text(), false);
  isMentioned_ = StatusFlags::mentionsActiveAccount(tweetText_, !exact);

  geoEnabled_ = false;
  lat_ = DecodedText();
  longt_ = DecodedText();
  // Anything but an array of at least two elements leaves both texts missing and the flag false;
  // latitude comes first.
  const Value& coordinates = result["geo"]["coordinates"];
  if (coordinates.isArray() && coordinates.count() >= 2) {
    lat_ = DecodedText(numberText(coordinates[std::size_t{0}]));
    longt_ = DecodedText(numberText(coordinates[std::size_t{1}]));
    geoEnabled_ = lat_.text() != "0" && longt_.text() != "0";
  }
}

// Call it after readResult, which sets both flags: a result with photo and position gets 56 + 25 +
// 20 = 101, a plain one 56.
void SearchResultRecord::setTextOffSet() {
  textOffSet_ = 56 + (hasAttachments_ ? 25 : 0) + (geoEnabled_ ? 20 : 0);
}

}  // namespace veltrin
