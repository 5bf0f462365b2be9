#pragma once
// One stored row of the timeline tables (storedtweets, storedmentions, storedfaves): what is written for a
// tweet object or a gap row, and the status dictionary in the service's shape that a row restores to.
#include <cstdint>
#include <string>

#include "Classes/store/StatusRecord.h"
#include "platform/foundation/Value.h"

namespace veltrin {

struct StatusColumns {
  std::uint64_t id = 0;
  std::string status_date;
  std::string profile_image_url;
  std::string status_text;
  std::string screen_name;
  std::string user_name;
  std::string user_url;
  int favorited = 0;
  std::string user_location;
  int followers_count = 0;
  int friends_count = 0;
  std::string created_at;
  int statuses_count = 0;
  int verified = 0;
  int favorites_count = 0;
  int geo_enabled = 0;
  std::string status_source;
  std::string in_reply_to_screen_name;
  std::uint64_t in_reply_to_status_id = 0;
  std::string bio;
  std::string rt_screen_name;
  int isRT = 0;
  std::string rtImageUrl;
  std::string lat;
  std::string longt;
  int isread = 0;

  // The row of a gap: its id, favorited -1, empty texts and zero counts.
  static StatusColumns gap(std::uint64_t id, int isread);
  // The row of a tweet object (a gap row when its isFave is -1). Absent and null texts are stored empty;
  // isread is 1 when the status is read or counted as seen.
  static StatusColumns of(const StatusRecord& status);

  // favorited -1 or no text.
  bool isGapRow() const { return favorited == -1 || status_text.empty(); }
  // The status dictionary with the service's member names, in the retweet shape when `retweetShape` and
  // isRT is 1. The text is escaped once so that the initialiser's entity decoding gives back the stored
  // (already decoded) text instead of decoding it a second time.
  platform::foundation::Value attributes(bool retweetShape) const;
};

}  // namespace veltrin
