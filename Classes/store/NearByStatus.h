#pragma once
// One result of the search around a place, as the nearby map holds it: a search result without text
// layout, whose position may also come from its "location" text, and whose page is built once. Its row is
// measured by the rule of the row that draws it (FirstLastExampleTableViewCell::rowHeight).
#include <string>
#include <string_view>

#include "Classes/store/SearchResultRecord.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class NearByStatus : public SearchResultRecord {
 public:
  explicit NearByStatus(const platform::foundation::Value& result);

  // The page built at construction.
  const std::string& webText() const { return webText_; }
  std::string parseWebContent(std::string_view text, std::string_view source, std::string_view time);
  // "5 minutes ago" and the like, from the search reply's time format.
  static std::string getPostedTime(std::string_view time);
};

}  // namespace veltrin
