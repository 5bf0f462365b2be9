#pragma once
// One search result as the narrow results list and the tweet detail screen hold it: texts, flags, the
// @names of its text, a position and its page, all worked out once when it is built. No text layout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/detail/SearchResultItem.h"
#include "Classes/store/SearchResultRecord.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class SearchItemMini : public SearchResultRecord, public SearchResultItem {
 public:
  explicit SearchItemMini(const platform::foundation::Value& result);

  // Row height in the results list: 92 below 58 points of text (18 pt, 440 wide), else the text + 45.
  float portraitHeight() const;
  // Row height for a full-width row (kept; no screen reads it).
  float height() const { return height_; }

  // --- what the detail screen reads
  std::uint64_t ID() const override { return SearchResultRecord::ID(); }
  std::string screenname() const override { return SearchResultRecord::screenname().text(); }
  std::string pImageURL() const override { return SearchResultRecord::pImageURL().text(); }
  std::string tweetText() const override { return SearchResultRecord::tweetText().text(); }
  std::string webText() const override { return webText_; }

  // The page of a text with its posting client and creation time; refills contactsInTweet.
  std::string parseWebContent(std::string_view text, std::string_view source, std::string_view time);
  // "1 second ago", "59 seconds ago", …, "3 weeks ago", "months".
  static std::string getPostedTime(std::string_view time);
  // -1, 0 or 1 by ID, as unsigned numbers.
  int compare(const SearchItemMini& other) const { return SearchResultRecord::compare(other); }

 private:
  float height_ = 57;
};

}  // namespace veltrin
