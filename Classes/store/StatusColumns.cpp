/*
 * Flattens a tweet object into one table row and nests a row back into a status dictionary. The
 * dictionary uses the member names and nesting that StatusRecord::readStatus looks up, so a stored
 * row can be read by the same code as a service reply. A name changed on one side must therefore
 * change on the other. Gap rows travel in the same struct, marked by -1 in favorited.
 */
#include "Classes/store/StatusColumns.h"

#include "Classes/api/StringUtils.h"
#include "platform/foundation/Text.h"

namespace veltrin {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
namespace text = platform::foundation::text;

StatusColumns StatusColumns::gap(std::uint64_t id, int isread) {
  StatusColumns row;
  row.id = id;
  row.favorited = -1;
  row.isread = isread;
  return row;
}

StatusColumns StatusColumns::of(const StatusRecord& status) {
  // Worked out before the gap test because a gap row keeps its read mark too.
  int isread = (status.isRead() || status.r_c() == 1) ? 1 : 0;
  if (status.isFave() == -1) return gap(status.ID(), isread);

  StatusColumns row;
  row.id = status.ID();
  row.status_date = status.sinceTime().text();
  row.profile_image_url = status.pImageURL().text();
  row.status_text = status.tweetText().text();
  row.screen_name = status.screenname().text();
  row.user_name = status.name().text();
  row.user_url = status.userUrl().text();
  row.favorited = status.isFave();
  row.user_location = status.userLocation().text();
  row.followers_count = status.followerNumber();
  row.friends_count = status.followingNumber();
  // This is the date of the author's account; the tweet's own time is in status_date. In the
  // dictionary both are called "created_at", one inside "user" and one beside it.
  row.created_at = status.userCreatedAt().text();
  row.statuses_count = status.statusNumber();
  row.verified = status.isVerified();
  row.favorites_count = status.favesCount();
  row.geo_enabled = status.geoEnabled();
  row.status_source = status.statSource().text();
  row.in_reply_to_screen_name = status.inreplyToUser().text();
  row.in_reply_to_status_id = status.inreplyToID();
  row.bio = status.user_bio().text();
  row.rt_screen_name = status.retweetedBy().text();
  row.isRT = status.isRT() ? 1 : 0;
  row.rtImageUrl = status.rtImageUrl().text();
  row.lat = status.lat().text();
  row.longt = status.longt().text();
  row.isread = isread;
  return row;
}

Value StatusColumns::attributes(bool retweetShape) const {
  Dictionary user;
  user.reserve(13);
  user.append("screen_name", screen_name);
  user.append("name", user_name);
  user.append("profile_image_url", profile_image_url);
  user.append("url", user_url);
  user.append("location", user_location);
  user.append("followers_count", followers_count);
  user.append("friends_count", friends_count);
  user.append("description", bio);
  user.append("statuses_count", statuses_count);
  user.append("verified", verified);
  user.append("favourites_count", favorites_count);
  user.append("created_at", created_at);
  user.append("geo_enabled", geo_enabled);

  Dictionary geo;
  // The array is written even when the row has no position. That does no harm on reading, since
  // readStatus ignores "geo" while the user's "geo_enabled" is 0.
  geo.append("coordinates", Array{Value(text::strtodC(lat.c_str(), nullptr)), Value(text::strtodC(longt.c_str(), nullptr))});

  std::string idText = std::to_string(id);
  Dictionary status;
  status.reserve(9);
  // With a stored text of "&lt;", escaping gives "&amp;lt;" and the single decoding in
  // decodedTweetText returns "&lt;"; unescaped, it would come back as "<".
  status.append("text", escapeHTML(status_text));
  status.append("user", std::move(user));
  status.append("created_at", status_date);
  status.append("id_str", idText);
  status.append("favorited", favorited);
  status.append("geo", std::move(geo));
  status.append("source", status_source);
  status.append("in_reply_to_status_id_str", std::to_string(in_reply_to_status_id));
  status.append("in_reply_to_screen_name", in_reply_to_screen_name);
  if (!retweetShape || isRT != 1) return Value(std::move(status));

  // A row keeps only the retweeter's name and avatar, and these are the two members readStatus
  // takes from the outer user. The outer and inner status carry the same id, because the row holds
  // just one.
  Dictionary retweeter;
  retweeter.append("screen_name", rt_screen_name);
  retweeter.append("profile_image_url", rtImageUrl);
  Dictionary retweet;
  retweet.append("retweeted_status", std::move(status));
  retweet.append("user", std::move(retweeter));
  retweet.append("id_str", std::move(idText));
  // A retweet's reply id is read from the outer status; without it the restored retweet would lose it.
  retweet.append("in_reply_to_status_id_str", std::to_string(in_reply_to_status_id));
  return Value(std::move(retweet));
}

}  // namespace veltrin
