/*
 * Copies a status dictionary into the record's fields and then decides the flags that depend on
 * them. For a retweet it reads from two levels: the outer status gives the id, the reply id and
 * the retweeter, the inner one the text, the author and the time. The flags come last because they
 * need the decoded text, the author's name and the retweet mark. The read mark is not touched, so
 * it survives a second read.
 */
#include "Classes/store/StatusRecord.h"

#include "Classes/store/AvatarURL.h"
#include "Classes/store/NumberText.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/store/StatusFlags.h"

namespace veltrin {

using platform::foundation::Value;

void StatusRecord::readStatus(const Value& status, Rules rules) {
  r_c_ = 0;
  contactsInTweet_.clear();
  ID_ = StatusFlags::statusID(status["id_str"]);

  const Value* retweeted = status.asDictionary() ? status.asDictionary()->get("retweeted_status") : nullptr;
  isRT_ = retweeted != nullptr;
  // Picks the level once for everything below: if status 9 retweets status 5, ID_ is 9 but the
  // text, author and time are those of 5.
  const Value& source = isRT_ ? *retweeted : status;
  const Value& user = source["user"];
  if (isRT_) {
    const Value& retweeter = status["user"];
    retweetedBy_ = DecodedText::fromMember(retweeter, "screen_name");
    rtImageUrl_ = biggerAvatarURL(DecodedText::fromMember(retweeter, "profile_image_url"));
  } else {
    retweetedBy_ = DecodedText("");
    rtImageUrl_ = DecodedText("");
  }

  tweetText_ = StatusFlags::decodedTweetText(source, "text");
  screenname_ = DecodedText::fromMember(user, "screen_name");
  name_ = DecodedText::fromMember(user, "name");
  pImageURL_ = biggerAvatarURL(DecodedText::fromMember(user, "profile_image_url"));
  sinceTime_ = DecodedText::fromMember(source, "created_at");
  userUrl_ = DecodedText::fromMember(user, "url");
  userLocation_ = DecodedText::fromMember(user, "location");
  user_bio_ = DecodedText::fromMember(user, "description");
  followingNumber_ = user["friends_count"].intValue();
  followerNumber_ = user["followers_count"].intValue();
  statusNumber_ = user["statuses_count"].intValue();
  isVerified_ = user["verified"].intValue();
  favesCount_ = user["favourites_count"].intValue();
  statSource_ = DecodedText::fromMember(source, "source");
  inreplyToUser_ = DecodedText::fromMember(source, "in_reply_to_screen_name");
  userCreatedAt_ = DecodedText::fromMember(user, "created_at");
  // A retweet is a reply only when the retweet itself answers something.
  inreplyToID_ = StatusFlags::statusID(status["in_reply_to_status_id_str"]);

  // A retweet gets neither favourite mark nor position, whatever its inner status says.
  if (isRT_) {
    isFave_ = 0;
    geoEnabled_ = 0;
    lat_ = DecodedText("");
    longt_ = DecodedText("");
  } else {
    isFave_ = status["favorited"].intValue();
    geoEnabled_ = user["geo_enabled"].intValue();
    const auto* members = status.asDictionary();
    const Value* geo = members ? members->get("geo") : nullptr;
    if (geoEnabled_ == 0) {
      lat_ = DecodedText("");
      longt_ = DecodedText("");
    } else if (geo != nullptr && geo->isNull()) {
      // A "geo" of JSON null overrides the user's setting and leaves the texts missing, where the
      // other cases without a position make them empty.
      geoEnabled_ = 0;
      lat_ = DecodedText();
      longt_ = DecodedText();
    } else {
      // Static, so the reference bound on the next line stays valid when there is no "geo" member;
      // a null value is no array and takes the branch without a position.
      static const Value kNoCoordinates;
      const Value& coordinates = geo ? (*geo)["coordinates"] : kNoCoordinates;
      if (coordinates.count() < 2 || !coordinates.isArray()) {
        lat_ = DecodedText("");
        longt_ = DecodedText("");
        geoEnabled_ = 0;
      } else {
        lat_ = DecodedText(numberText(coordinates[std::size_t{0}]));
        longt_ = DecodedText(numberText(coordinates[std::size_t{1}]));
        // A coordinate of 0 counts as no position, yet both texts stay: 0 and 13.4 leave "0" and
        // "13.4" with the flag at 0.
        if (lat_.text() == "0" || longt_.text() == "0") geoEnabled_ = 0;
      }
    }
  }

  // One flag serves two purposes: it makes the name tests ignore case and, for statuses that are
  // not retweets, widens the list of photo hosts.
  const bool timelineRules = rules == Rules::Timeline;
  isMyPost_ = StatusFlags::isOwnPost(screenname_, timelineRules);
  isReply_ = inreplyToID_ != 0;
  // Drops the page of the previous status.
  webText_.clear();
  hasAttachments_ = false;
  isMentioned_ = false;
  if (tweetText_.hasText()) {
    hasAttachments_ = PhotoHosts::textLinksPhoto(tweetText_.text(), timelineRules && !isRT_);
    isMentioned_ = StatusFlags::mentionsActiveAccount(tweetText_, timelineRules);
  }
}

}  // namespace veltrin
