#pragma once
// What the search results keep of an element of a search reply's "results": the author's screen name and
// avatar, the addressee, the text, the posting client, the creation time and a position. SearchItem and
// NearByStatus share it.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/store/DecodedText.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class SearchResultRecord {
 public:
  const DecodedText& tweetText() const { return tweetText_; }
  const DecodedText& screenname() const { return screenname_; }
  const DecodedText& sinceTime() const { return sinceTime_; }
  const DecodedText& pImageURL() const { return pImageURL_; }
  const DecodedText& to_user() const { return to_user_; }
  const DecodedText& statSource() const { return statSource_; }
  bool isMyPost() const { return isMyPost_; }
  bool isMentioned() const { return isMentioned_; }
  std::uint64_t ID() const { return ID_; }
  const std::vector<std::string>& contactsInTweet() const { return contactsInTweet_; }
  bool hasAttachments() const { return hasAttachments_; }
  int textOffSet() const { return textOffSet_; }
  bool geoEnabled() const { return geoEnabled_; }
  const DecodedText& lat() const { return lat_; }
  const DecodedText& longt() const { return longt_; }
  bool isFave() const { return isFave_; }
  void setIsFave(bool fave) { isFave_ = fave; }

  // Ordering by ID: −1 when this one is smaller, 0 when equal, 1 when larger.
  int compare(const SearchResultRecord& other) const;

 protected:
  SearchResultRecord() = default;
  // Steps shared by both results: id, texts, own-post, attachment and mention tests and the position
  // from "geo". `exact` compares screen names and mentions case-sensitively.
  void readResult(const platform::foundation::Value& result, bool exact);
  void setTextOffSet();

  DecodedText tweetText_;
  DecodedText screenname_;
  DecodedText sinceTime_;
  DecodedText pImageURL_;
  std::string webText_;
  DecodedText to_user_;
  DecodedText statSource_;
  bool isMyPost_ = false;
  bool isMentioned_ = false;
  std::uint64_t ID_ = 0;
  std::vector<std::string> contactsInTweet_;
  bool hasAttachments_ = false;
  int textOffSet_ = 56;
  bool geoEnabled_ = false;
  DecodedText lat_;
  DecodedText longt_;
  bool isFave_ = false;
};

}  // namespace veltrin
