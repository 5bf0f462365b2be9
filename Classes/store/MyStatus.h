#pragma once
// One tweet as the timelines hold it: built from a status dictionary of a decoded reply (or a stored row
// rebuilt into one), with its text laid out for the rows, cached row heights, its status page and its age.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/store/StatusRecord.h"
#include "Classes/store/FrameSetterSource.h"
#include "Classes/store/TweetLayoutCache.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Framesetter.h"

namespace veltrin {

class MyStatus : public StatusRecord, public FrameSetterSource {
 public:
  // A tweet by the construction rule; never fails for a well-formed status.
  explicit MyStatus(const platform::foundation::Value& status);
  // A gap row standing for the statuses not loaded before `ID`: isFave −1, no text, heights 0.
  static MyStatus initForGap(std::uint64_t ID);

  // --- text layout
  static std::vector<std::string> scanStringForLinks(std::string_view text);
  static std::vector<std::string> scanStringForUsernames(std::string_view text);
  static std::vector<std::string> scanStringForHashtags(std::string_view text);
  // Lays tweetText out with the current font size and theme colour; without text nothing changes.
  void parseAttributedString();
  // The laid-out text for the current font size and theme colour. It is laid out again only when one of
  // them changed since the last layout, so callers may keep it until then.
  std::shared_ptr<const platform::graphics::Framesetter> getFrameSetter() override;
  // Height of the laid-out text at `width` (0 without text).
  float heightForAttributedStringWithWidth(double width) const;
  // Row heights of the portrait, landscape and wide-list layouts, measured once.
  float portraitHeight();
  float landscapeHeight();
  float landscapeHeightList();

  // --- status page and age
  // Builds the page (and contactsInTweet) again, keeps it as webText and answers it.
  const std::string& getWebText() override;
  std::string parseWebContent(std::string_view text, std::string_view source, std::string_view time, bool rt,
                              std::string_view rtBy);
  static std::string getPostedTime(std::string_view time);

 private:
  MyStatus() = default;
  float rowHeight(int& cache, double width, int retweetBonus);

  TweetLayoutCache layout_;
  int h1_ = 0, h2_ = 0, h3_ = 0;
};

}  // namespace veltrin
