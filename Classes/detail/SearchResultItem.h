#pragma once
// One search result as the search screens hand it to the tweet detail screen; the search folder's
// compact result implements it.
#include <cstdint>
#include <string>

namespace veltrin {

class SearchResultItem {
 public:
  virtual ~SearchResultItem() = default;
  virtual std::uint64_t ID() const = 0;
  virtual std::string screenname() const = 0;
  virtual std::string pImageURL() const = 0;
  virtual std::string tweetText() const = 0;
  virtual std::string webText() const = 0;
};

}  // namespace veltrin
