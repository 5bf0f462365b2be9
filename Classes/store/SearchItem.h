#pragma once
// One result of the service's search as the search tab holds it: laid out and measured like a timeline
// tweet, with its own page (no thumbnails, left open for the screen's map paragraph) and short age text.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/store/SearchResultRecord.h"
#include "Classes/store/FrameSetterSource.h"
#include "Classes/store/TweetLayoutCache.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Framesetter.h"

namespace veltrin {

class SearchItem : public SearchResultRecord, public FrameSetterSource {
 public:
  explicit SearchItem(const platform::foundation::Value& result);

  static std::vector<std::string> scanStringForLinks(std::string_view text);
  static std::vector<std::string> scanStringForUsernames(std::string_view text);
  static std::vector<std::string> scanStringForHashtags(std::string_view text);
  void parseAttributedString();
  // Laid out again only when the font size or the theme colour changed since the last layout.
  std::shared_ptr<const platform::graphics::Framesetter> getFrameSetter() override;
  float heightForAttributedStringWithWidth(double width) const;
  // Row heights measured once: 102 below 57 points of text, else the text height + 55.
  float portraitHeight();
  float landscapeHeight();
  float landscapeHeightList();

  // The page, built again (with contactsInTweet) on every call.
  const std::string& webText();
  std::string parseWebContent(std::string_view text, std::string_view source, std::string_view time);
  // "5 m " and the like; "months ago" from 28 days on.
  static std::string getPostedTime(std::string_view time);
  // The text with names and tags as bare addresses ("profile://ab", "hash://#cd"), escaped for markup.
  static std::string getXHTML(std::string_view text);

 private:
  float rowHeight(int& cache, double width);

  TweetLayoutCache layout_;
  int h1_ = -1, h2_ = -1, h3_ = -1;
};

}  // namespace veltrin
