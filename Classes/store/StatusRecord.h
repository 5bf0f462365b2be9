#pragma once
// What every tweet object copies out of a status dictionary of a decoded reply: texts, author record,
// retweet and reply fields, flags and position. MyStatus and MyStatusMini share it and differ only in the
// rules noted below, their layout and their pages.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/store/DecodedText.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class StatusRecord {
 public:
  // The rules by which the two tweet objects decide their flags.
  enum class Rules {
    Timeline,  // own post and mention ignore case; plain statuses count the short-link photo hosts too
    Compact,   // own post and mention compare exactly; only the four photo hosts count
  };

  const DecodedText& tweetText() const { return tweetText_; }
  const DecodedText& screenname() const { return screenname_; }
  const DecodedText& sinceTime() const { return sinceTime_; }
  const DecodedText& name() const { return name_; }
  const DecodedText& pImageURL() const { return pImageURL_; }
  const std::string& webText() const { return webText_; }
  int isFave() const { return isFave_; }
  bool isRT() const { return isRT_; }
  bool isRead() const { return isRead_; }
  bool isMyPost() const { return isMyPost_; }
  bool isMentioned() const { return isMentioned_; }
  const DecodedText& retweetedBy() const { return retweetedBy_; }
  std::uint64_t ID() const { return ID_; }
  std::uint64_t inreplyToID() const { return inreplyToID_; }
  const DecodedText& userUrl() const { return userUrl_; }
  const DecodedText& userLocation() const { return userLocation_; }
  const DecodedText& user_bio() const { return user_bio_; }
  const DecodedText& statSource() const { return statSource_; }
  const DecodedText& inreplyToUser() const { return inreplyToUser_; }
  const DecodedText& userCreatedAt() const { return userCreatedAt_; }
  int isVerified() const { return isVerified_; }
  int followingNumber() const { return followingNumber_; }
  int followerNumber() const { return followerNumber_; }
  int statusNumber() const { return statusNumber_; }
  int favesCount() const { return favesCount_; }
  int geoEnabled() const { return geoEnabled_; }
  const std::vector<std::string>& contactsInTweet() const { return contactsInTweet_; }
  bool isReply() const { return isReply_; }
  bool hasAttachments() const { return hasAttachments_; }
  const DecodedText& rtImageUrl() const { return rtImageUrl_; }
  const DecodedText& lat() const { return lat_; }
  const DecodedText& longt() const { return longt_; }
  int r_c() const { return r_c_; }

  virtual ~StatusRecord() = default;
  // The status's page, built again by each kind of status in its own way.
  virtual const std::string& getWebText() { return webText_; }

  void setToRead(bool read) { isRead_ = read; }
  void setisFave(int fave) { isFave_ = fave; }
  void setR_c(int seen) { r_c_ = seen; }

 protected:
  StatusRecord() = default;
  StatusRecord(const StatusRecord&) = default;
  StatusRecord(StatusRecord&&) = default;
  StatusRecord& operator=(const StatusRecord&) = default;
  StatusRecord& operator=(StatusRecord&&) = default;
  // Reads a status dictionary (a retweet's fields from its inner status) and decides the flags.
  void readStatus(const platform::foundation::Value& status, Rules rules);

  DecodedText tweetText_;
  DecodedText screenname_;
  DecodedText sinceTime_;
  DecodedText name_;
  DecodedText pImageURL_;
  std::string webText_;
  int isFave_ = 0;
  bool isRT_ = false;
  bool isRead_ = false;
  bool isMyPost_ = false;
  bool isMentioned_ = false;
  DecodedText retweetedBy_;
  std::uint64_t ID_ = 0;
  std::uint64_t inreplyToID_ = 0;
  DecodedText userUrl_;
  DecodedText userLocation_;
  DecodedText user_bio_;
  DecodedText statSource_;
  DecodedText inreplyToUser_;
  DecodedText userCreatedAt_;
  int isVerified_ = 0;
  int followingNumber_ = 0;
  int followerNumber_ = 0;
  int statusNumber_ = 0;
  int favesCount_ = 0;
  int geoEnabled_ = 0;
  std::vector<std::string> contactsInTweet_;
  bool isReply_ = false;
  bool hasAttachments_ = false;
  DecodedText rtImageUrl_;
  DecodedText lat_;
  DecodedText longt_;
  int r_c_ = 0;
};

}  // namespace veltrin
