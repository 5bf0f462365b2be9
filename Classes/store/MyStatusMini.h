#pragma once
// A tweet as the narrow lists and the detail screen hold it: MyStatus without text layout or cached
// heights, with exact (case-sensitive) own-post and mention tests and its own page and row heights.
#include <cstdint>
#include <string>
#include <string_view>

#include "Classes/store/StatusRecord.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class MyStatusMini : public StatusRecord {
 public:
  static constexpr double kPortraitWidth = 540 - 100;
  static constexpr double kLandscapeWidth = 1024 - 100;
  static constexpr double kPortraitFontSize = 18;

  explicit MyStatusMini(const platform::foundation::Value& status);
  // Only ID set; unlike the timeline's gap rows isFave stays 0.
  static MyStatusMini initForGap(std::int64_t ID);

  // Builds the page (and contactsInTweet) again, keeps it as webText and answers it.
  const std::string& getWebText() override;
  std::string parseWebContent(std::string_view text, std::string_view source, std::string_view time, bool rt,
                              std::string_view rtBy);
  static std::string getPostedTime(std::string_view time);

  // Row heights, measured on every call with the plain string measurement.
  float portraitHeight() const;
  float landscapeHeight() const;
  // The row heights for a measured text height `h`.
  static float portraitRowHeight(double h, bool retweet);
  static float landscapeRowHeight(double h, bool retweet);

 private:
  MyStatusMini() = default;
};

}  // namespace veltrin
